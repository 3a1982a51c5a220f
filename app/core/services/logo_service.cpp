#include "logo_service.h"

#include "core/platform/preferences.h"

namespace {
const QString kKey = QString::fromLatin1(LogoService::kPreferenceKey);

// Strict standard base64: its alphabet only, a length that is a multiple of 4
// and at most two "=" fill characters, at the end. Qt's own decoder accepts a
// missing fill and stray "=", so the shape is checked here first.
bool isStandardBase64(QStringView text)
{
    if (text.size() % 4 != 0)
        return false;
    qsizetype fill = 0;
    while (fill < 2 && fill < text.size() && text[text.size() - 1 - fill] == u'=')
        ++fill;
    for (qsizetype i = 0; i < text.size() - fill; ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        if (!ok)
            return false;
    }
    return true;
}

std::optional<QByteArray> decodeBase64(const QString& text)
{
    if (!isStandardBase64(text))
        return std::nullopt;
    auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

std::optional<QByteArray> LogoService::getLogo()
{
    const std::optional<QString> text = Preferences::instance().getString(kKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    return decodeBase64(*text);
}

void LogoService::setLogo(const QByteArray& bytes)
{
    Preferences::instance().setString(kKey, QString::fromLatin1(bytes.toBase64()));
}

void LogoService::clearLogo()
{
    Preferences::instance().remove(kKey);
}
