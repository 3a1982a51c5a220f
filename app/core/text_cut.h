#pragma once
// Shortening a text for a title, a chip or a message: counted and cut in
// characters as the user sees them (grapheme clusters), so that an emoji or
// an accented letter is never split in half.

#include <QString>

namespace TextCut {

// The number of characters of `text`.
qsizetype characterCount(const QString& text);

// `text` itself when it has at most `max` characters; otherwise its first
// `keep` characters followed by "…".
QString shorten(const QString& text, qsizetype max, qsizetype keep);

} // namespace TextCut
