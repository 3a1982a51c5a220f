#pragma once
// Small valid files of the formats the development daemon's sandbox holds
// that are not plain text, built at start: a PNG picture, a one-page PDF,
// and word-processor and spreadsheet documents (uncompressed ZIP packages).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace SampleFiles {

QByteArray png(int width, int height);
QByteArray pdf(const QStringList& lines);
QByteArray docx(const QStringList& paragraphs);
// Rows of cells; the first row is the header.
QByteArray xlsx(const std::vector<QStringList>& rows);
// A ZIP package of the members stored uncompressed (names in UTF-8), as office
// documents and the personal-data archive are.
QByteArray zip(const std::vector<std::pair<QString, QByteArray>>& members);

} // namespace SampleFiles
