#pragma once
// Reading CSV text into rows of cells (RFC 4180: fields in double quotes may
// hold the separator, line breaks and doubled quotes). The separator is the
// one of ";", "," and tab that occurs most often outside quotes on the first
// line, so that French exports (";") and others read alike.

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace CsvTable {

QChar detectSeparator(const QString& text);

struct Table {
    QList<QStringList> rows;
    bool truncated = false; // more rows than asked for
};

// At most `maxRows` rows; a field left open at the end of the text ends there.
// Rows are records: a quoted field may span lines (LF, CR or CRLF).
Table read(const QString& text, qsizetype maxRows);
// The same with a separator given by the caller.
Table read(const QString& text, qsizetype maxRows, QChar separator);

// The first of the first `within` rows that holds one of `names` as a cell
// (cells and names compared trimmed and case-blind): the header of a file
// that a preamble precedes. -1 when none does.
qsizetype headerRow(const QList<QStringList>& rows, const QStringList& names, qsizetype within);

// The position of the first of `names`, in their order, among the header's
// cells (compared trimmed and case-blind); -1 when none is there.
qsizetype column(const QStringList& header, const QStringList& names);

} // namespace CsvTable
