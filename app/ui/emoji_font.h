#pragma once
// The colour emoji font of the desktop, for the emoji in the screens' texts.
// Qt 6.4 picks a fallback font for a character not in Roboto without looking
// at a variation selector after it, so "✉️" (U+2709 U+FE0F, asking for the
// emoji presentation) would come out of the first text font that has U+2709,
// in black and white, beside emoji drawn in colour. The colour emoji families
// are therefore made the first fallbacks of the screens' text family.

#include <QString>
#include <QStringList>

namespace EmojiFont {

// The colour emoji families of the desktop systems, preferred first.
const QStringList& knownFamilies();

// The first of `knownFamilies` among `installed`, "" when none is there.
QString colourFamily(const QStringList& installed);
// The same among the families of the font database (read once).
QString colourFamily();

// Makes the known colour emoji families the first fallbacks of `family`:
// a character that `family` lacks is looked for there before anywhere else.
void fallBackOnColour(const QString& family);

} // namespace EmojiFont
