#pragma once
// Diagnostic lines: one line per event on standard error, prefixed with the
// class that reports it ("[DaemonProvider] ..."). Never pass a password, a
// token or a key in the text.

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace Log {

void line(QStringView className, const QString& text);

// Outside text quoted in a line: cut after `max` characters, with its length
// (a hostile message may be megabytes long).
QString excerpt(const QString& text, qsizetype max = 300);
// The same excerpt of UTF-8 text, converting only the part shown (its
// length still counted in UTF-16 characters, as excerpt() counts them).
QString excerptUtf8(QByteArrayView utf8, qsizetype max = 300);

// Tests capture lines through a sink; nullptr restores standard error.
using Sink = std::function<void(const QString& fullLine)>;
void setSink(Sink sink);

} // namespace Log
