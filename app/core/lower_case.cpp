/*
 * Lowers ASCII text by adding 32 to each capital, and leaves a text holding any other character to
 * Qt.
 */
#include "lower_case.h"

QString LowerCase::of(QString text)
{
    const QChar* const begin = text.constData();
    const qsizetype size = text.size();
    qsizetype firstUpper = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = begin[i].unicode();
        // Nothing has been changed yet, so toLower() receives the original text.
        if (c >= 0x80)
            return std::move(text).toLower();
        if (firstUpper < 0 && c >= u'A' && c <= u'Z')
            firstUpper = i;
    }
    // A text without capitals returns before data() is called, which avoids a copy of shared
    // characters.
    if (firstUpper < 0)
        return text;
    QChar* const letters = text.data(); // detaches a shared text
    for (qsizetype i = firstUpper; i < size; ++i) {
        const char16_t c = letters[i].unicode();
        if (c >= u'A' && c <= u'Z')
            letters[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
    return text;
}

void LowerCase::appendTo(QString& out, QStringView part)
{
    // The whole part is checked before anything is appended, so `out` never holds a half-lowered
    // part.
    for (const QChar c : part) {
        if (c.unicode() >= 0x80) {
            out.append(part.toString().toLower());
            return;
        }
    }
    const qsizetype start = out.size();
    out.append(part);
    // Taken after the append, which may have moved the buffer.
    QChar* const letters = out.data() + start;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = letters[i].unicode();
        if (c >= u'A' && c <= u'Z')
            letters[i] = QChar(char16_t(c + (u'a' - u'A')));
    }
}
