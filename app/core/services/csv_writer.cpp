/*
 * Builds CSV text in memory, row by row: addBareRow wraps its names as fields for addRow, which
 * sends each field through append for quoting.
 */
#include "csv_writer.h"

#include <QStringList>

void CsvWriter::append(const Field& field)
{
    // The bare flag is only a wish: a value that would break the row's structure is quoted all the
    // same.
    const bool quoted = field.quoted || field.value.contains(m_separator) ||
                        field.value.contains(u'"') || field.value.contains(u'\n') ||
                        field.value.contains(u'\r');
    if (!quoted) {
        m_text += field.value;
        return;
    }
    m_text += u'"';
    for (const QChar c : field.value) {
        // Doubles the quote: a"b is written as "a""b".
        if (c == u'"')
            m_text += u'"';
        m_text += c;
    }
    m_text += u'"';
}

void CsvWriter::addRow(const QList<Field>& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_text += m_separator;
        append(fields[i]);
    }
    m_text += u'\n';
}

void CsvWriter::addBareRow(const QStringList& names)
{
    QList<Field> fields;
    fields.reserve(names.size());
    for (const QString& name : names)
        fields.append(bare(name));
    addRow(fields);
}
