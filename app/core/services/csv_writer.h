#pragma once
// Writing CSV text (RFC 4180 quoting, the partner of CsvTable's reader): the
// application's exports build their files with it. A text field is written
// between double quotes with each quote inside doubled; a bare field (a date,
// a number) as it is, unless it holds the separator, a quote or a line break,
// which puts it in quotes too, so that every row reads back as written.
// Lines end with a single line feed, the last one included; line breaks
// inside a quoted field stay as they are.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>

class CsvWriter {
public:
    struct Field {
        QString value;
        bool quoted = true;
    };
    // Always in quotes.
    static Field text(const QString& value) { return {value, true}; }
    // In quotes only when it must be.
    static Field bare(const QString& value) { return {value, false}; }

    explicit CsvWriter(QChar separator = u';') : m_separator(separator) {}

    // A header or data row.
    void addRow(const QList<Field>& fields);
    // A row of bare fields (a header of plain names).
    void addBareRow(const QStringList& names);

    const QString& text() const { return m_text; }
    // UTF-8 without a byte-order mark.
    QByteArray toUtf8() const { return m_text.toUtf8(); }

private:
    void append(const Field& field);

    QChar m_separator;
    QString m_text;
};
