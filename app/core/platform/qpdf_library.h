#pragma once
// qpdf's C interface, loaded on first use rather than linked: the library
// and the ones it brings (TLS, compression) cost every start-up several
// megabytes, and only a document's PDF needs them.

#include <QByteArray>
#include <QString>

namespace QpdfLibrary {

// The PDF with its Info dictionary's /Author set to `author` (a Unicode
// text string), its streams copied as they are. Throws std::runtime_error
// with the library's message when it cannot be loaded or refuses the file.
QByteArray withAuthor(const QByteArray& pdf, const QString& author);

} // namespace QpdfLibrary
