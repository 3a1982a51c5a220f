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
Table read(const QString& text, qsizetype maxRows);

} // namespace CsvTable
