#include "emoji_font.h"

#include <QFont>
#include <QFontDatabase>

namespace EmojiFont {

const QStringList& knownFamilies()
{
    static const QStringList families{
        QStringLiteral("Noto Color Emoji"), QStringLiteral("Apple Color Emoji"),
        QStringLiteral("Segoe UI Emoji"),   QStringLiteral("Twemoji"),
        QStringLiteral("EmojiOne Color"),   QStringLiteral("JoyPixels")};
    return families;
}

QString colourFamily(const QStringList& installed)
{
    for (const QString& family : knownFamilies())
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    return {};
}

QString colourFamily()
{
    static const QString family = colourFamily(QFontDatabase::families());
    return family;
}

void fallBackOnColour(const QString& family)
{
    // Names only: a family that is not installed is passed over, and the
    // font database is not read at start-up for it.
    const QStringList present = QFont::substitutes(family);
    QStringList missing;
    for (const QString& emoji : knownFamilies())
        if (!present.contains(emoji, Qt::CaseInsensitive))
            missing << emoji;
    if (!missing.isEmpty())
        QFont::insertSubstitutions(family, missing);
}

} // namespace EmojiFont
