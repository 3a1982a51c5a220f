/*
 * Splits CSV text into rows with a single pass over its characters, and finds the header row and
 * its columns by name. A read without a separator first asks detectSeparator for one. Lookups
 * return -1 when nothing matches, which callers must test before indexing.
 */
#include "csv_table.h"

#include <algorithm>
#include <array>

QChar CsvTable::detectSeparator(const QString& text)
{
    const std::array<QChar, 3> candidates{u';', u',', u'\t'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice, so it leaves the count of what follows unchanged.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (size_t i = 0; i < candidates.size(); ++i)
                counts[i] += c == candidates[i] ? 1 : 0;
    }
    size_t best = 1; // "," when nothing tells
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Only a strictly higher count wins: two ";" and two "," give ",".
        if (counts[i] > counts[best])
            best = i;
    }
    return candidates[best];
}

CsvTable::Table CsvTable::read(const QString& text, qsizetype maxRows)
{
    return read(text, maxRows, detectSeparator(text));
}

qsizetype CsvTable::column(const QStringList& header, const QStringList& names)
{
    // Names are the outer loop, so an earlier name wins over a later one that stands further left
    // in the header.
    for (const QString& name : names) {
        const QString wanted = name.trimmed().toLower();
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].trimmed().toLower() == wanted)
                return i;
        }
    }
    return -1;
}

qsizetype CsvTable::headerRow(const QList<QStringList>& rows, const QStringList& names,
                              qsizetype within)
{
    for (qsizetype i = 0; i < std::min(within, rows.size()); ++i) {
        if (column(rows[i], names) >= 0)
            return i;
    }
    return -1;
}

CsvTable::Table CsvTable::read(const QString& text, qsizetype maxRows, QChar separator)
{
    Table table;
    QStringList row;
    QString field;
    bool quoted = false;
    bool rowHasContent = false;
    const auto endRow = [&] {
        row << field;
        field.clear();
        // A blank line is dropped, while "," gives two empty cells and a lone pair of quotes one
        // empty cell.
        if (rowHasContent || row.size() > 1)
            table.rows << row;
        row.clear();
        rowHasContent = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Tested with characters still to read, so a text that ends right after its last wanted
        // row is not marked truncated.
        if (table.rows.size() >= maxRows) {
            table.truncated = true;
            return table;
        }
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
            rowHasContent = true;
        } else if (c == separator) {
            row << field;
            field.clear();
        } else if (c == u'\n' || c == u'\r') {
            // The LF of a CRLF is consumed here. Left over, it would mark "a\r\n" read with
            // maxRows 1 as truncated.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            rowHasContent = true;
        }
    }
    // Ends a last record that has no line break; "a," still gives its second, empty cell.
    if (!field.isEmpty() || !row.isEmpty() || rowHasContent)
        endRow();
    if (table.rows.size() > maxRows) {
        table.rows.resize(maxRows);
        table.truncated = true;
    }
    return table;
}
