/*
 * Takes a token apart in strict stages, base64url, UTF-8, then JSON, and gives none as soon as one
 * of them fails.
 */
#include "jwt.h"

#include <QByteArray>
#include <QStringList>
#include <QStringDecoder>

std::optional<Json> Jwt::payload(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;

    QByteArray middle = parts.at(1).toLatin1();
    if (parts.at(1).size() != middle.size())
        return std::nullopt;
    // Tokens leave out base64 padding: a part of 6 characters gets two '='.
    while (middle.size() % 4 != 0)
        middle.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        middle, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;

    // Stateless makes a sequence cut off at the end an error instead of holding it for a further
    // call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return std::nullopt;

    try {
        Json value = JsonUtil::parse(text);
        if (!value.is_object())
            return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
