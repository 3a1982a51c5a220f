#include "text_cut.h"

#include <QTextBoundaryFinder>

namespace {

// The position after the first `n` characters (the text's end when shorter).
qsizetype endOfCharacters(const QString& text, qsizetype n)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype position = 0;
    while (count < n) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            return text.size();
        position = next;
        ++count;
    }
    return position;
}

} // namespace

qsizetype TextCut::characterCount(const QString& text)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (graphemes.toNextBoundary() >= 0)
        ++count;
    return count;
}

QString TextCut::shorten(const QString& text, qsizetype max, qsizetype keep)
{
    // Never more characters than UTF-16 units: short texts need no counting.
    if (text.size() <= max || characterCount(text) <= max)
        return text;
    return text.left(endOfCharacters(text, keep)) + u'…';
}
