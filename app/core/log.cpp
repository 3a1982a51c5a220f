/*
 * Composes each diagnostic line and hands it to the sink if one is set, else writes it to standard
 * error and flushes at once.
 */
#include "log.h"

#include <cstdio>

namespace {
Log::Sink& sink()
{
    // A local static is built on first use, so logging works even during static initialisation.
    static Log::Sink s;
    return s;
}
} // namespace

void Log::line(QStringView className, const QString& text)
{
    const QString full = QLatin1Char('[') + className.toString() + QStringLiteral("] ") + text;
    if (sink()) {
        sink()(full);
        return;
    }
    const QByteArray bytes = full.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QString Log::excerpt(const QString& text, qsizetype max)
{
    if (text.size() <= max)
        return text;
    return text.left(max) + QStringLiteral("… (%1 caractères)").arg(text.size());
}

QString Log::excerptUtf8(QByteArrayView utf8, qsizetype max)
{
    // One UTF-16 character per lead byte, two for a four-byte sequence.
    qsizetype length = 0;
    qsizetype shownBytes = -1;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto byte = quint8(utf8[i]);
        // Continuation bytes add no character.
        if ((byte & 0xC0) == 0x80)
            continue;
        if (length >= max + 1 && shownBytes < 0)
            shownBytes = i; // whole characters, one past what is shown
        length += byte >= 0xF0 ? 2 : 1;
    }
    if (length <= max)
        return QString::fromUtf8(utf8);
    // With max 2, "abcd" is cut at byte 3 and "abc" is converted, then trimmed to "ab". For "abc"
    // no cut was recorded, so the whole text is converted.
    const QString head = QString::fromUtf8(utf8.first(shownBytes < 0 ? utf8.size() : shownBytes));
    return head.left(max) + QStringLiteral("… (%1 caractères)").arg(length);
}

void Log::setSink(Sink s)
{
    sink() = std::move(s);
}
