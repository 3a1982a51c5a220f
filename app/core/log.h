#pragma once
// Diagnostic lines: one line per event on standard error, prefixed with the
// class that reports it ("[DaemonProvider] ..."). Never pass a password, a
// token or a key in the text.

#include <QString>
#include <functional>

namespace Log {

void line(QStringView className, const QString& text);

// Tests capture lines through a sink; nullptr restores standard error.
using Sink = std::function<void(const QString& fullLine)>;
void setSink(Sink sink);

} // namespace Log
