#include "log.h"

#include <cstdio>

namespace {
Log::Sink& sink()
{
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

void Log::setSink(Sink s)
{
    sink() = std::move(s);
}
