/*
 * Rebuilds the text in one left-to-right pass, looking ahead in the input after an opening
 * guillemet and trimming the output already written before a closing one.
 */
#include "french_text.h"

namespace FrenchText {

namespace {
constexpr char16_t kOpen = u'«';
constexpr char16_t kClose = u'»';
constexpr char16_t kNoBreak = u'\u00A0';

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == kNoBreak || c == u'\u202F';
}
} // namespace

QString withNonBreakingQuotes(const QString& text)
{
    if (!text.contains(kOpen) && !text.contains(kClose))
        return text;
    QString out;
    out.reserve(text.size() + 4);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == kOpen) {
            out += c;
            qsizetype next = i + 1;
            while (next < text.size() && isBlank(text.at(next)))
                ++next;
            // Not at the end of the text or of a line.
            if (next < text.size() && text.at(next) != u'\n')
                out += kNoBreak;
            // The loop's own increment then lands on the first non-blank: in "«  a", next is 3 and
            // i becomes 2.
            i = next - 1;
        } else if (c == kClose) {
            // These blanks were already copied, or added by an opening guillemet just before: "«
            // »" thus ends with one no-break space, not two.
            while (!out.isEmpty() && isBlank(out.back()))
                out.chop(1);
            if (!out.isEmpty() && out.back() != u'\n')
                out += kNoBreak;
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace FrenchText
