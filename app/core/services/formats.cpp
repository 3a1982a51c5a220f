/*
 * Turns numbers, amounts and dates into display text, and typed text back into numbers. Numbers
 * are cut into decimal digit strings by shortestOf, rounded on those digits by rounded, and put
 * together by joined with the sign, point and grouping wanted; the public functions differ mostly
 * in these choices and in the unit they append. Number functions answer a dash for NaN and
 * infinities. readNumber goes the other way, rebuilding the typed text in a plain form before
 * parsing it.
 */
#include "formats.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Also shown for a zero time in dateOfUnix and for an invalid date in the month labels.
const QString kNotANumber = QStringLiteral("—");

// The shortest decimal form of |x| that reads back as x, in fixed notation
// (no exponent): its integer digits and its fraction digits.
struct Decimal {
    std::string integer;
    // Empty for a whole number, so joined then writes no decimal point.
    std::string fraction;
};

// Expects a finite value that is not negative: a minus sign or "inf" would end up among the
// digits. Callers test isfinite and pass the absolute value; joined puts the sign back.
Decimal shortestOf(double magnitude)
{
    // A double's fixed form holds at most 309 integer digits or 1074
    // fraction digits... of which at most 17 are significant; the longest
    // shortest form is "0." followed by 323 zeros and 2 digits.
    char buffer[400];
    // to_chars ignores the locale, so the decimal point searched for below is always '.'.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    const std::string text = ec == std::errc() ? std::string(buffer, end) : std::string("0");
    const size_t dot = text.find('.');
    if (dot == std::string::npos)
        return {text, {}};
    return {text.substr(0, dot), text.substr(dot + 1)};
}

// Adds one unit of the last digit to a string of decimal digits.
void incrementDigits(std::string& digits)
{
    // Carries leftwards through the nines: "199" becomes "200". When all digits are nines the
    // string grows, "99" becoming "100".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |x| rounded half away from zero to `decimals` places: integer and fraction
// digits (the fraction exactly `decimals` long).
Decimal rounded(double x, int decimals)
{
    // Rounding works on the shortest decimal digits and not on the binary value. 1.005 is stored
    // slightly below 1.005, yet its digits read "1.005", so two places give 1.01.
    Decimal d = shortestOf(std::fabs(x));
    const size_t places = size_t(std::max(decimals, 0));
    if (d.fraction.size() <= places) {
        d.fraction.append(places - d.fraction.size(), '0');
        return d;
    }
    // The first dropped digit settles it: 2.449 to one place looks at the first 4 and gives 2.4.
    const bool up = d.fraction[places] >= '5';
    d.fraction.resize(places);
    if (up) {
        // Both parts are joined so that a carry can cross the point: 9.995 to two places gives
        // "999", then "1000", split again into "10" and "00". The fraction keeps its length, and
        // any extra digit goes to the integer part.
        std::string all = d.integer + d.fraction;
        incrementDigits(all);
        d.integer = all.substr(0, all.size() - places);
        d.fraction = all.substr(all.size() - places);
    }
    return d;
}

// True when no digit other than 0 is left, which after rounding can hold for a value that was not
// zero.
bool isZero(const Decimal& d)
{
    const auto zero = [](const std::string& s) {
        return s.find_first_not_of('0') == std::string::npos;
    };
    return zero(d.integer) && zero(d.fraction);
}

QString joined(const Decimal& d, bool negative, QChar point, const QString& groupSeparator)
{
    QString out;
    out.reserve(int(d.integer.size() * 2 + d.fraction.size() + 2));
    // The sign depends on the rounded digits, so -0.001 at two places reads "0.00" and not
    // "-0.00".
    if (negative && !isZero(d))
        out += QLatin1Char('-');
    const size_t n = d.integer.size();
    for (size_t i = 0; i < n; ++i) {
        // A separator goes wherever a multiple of three digits remains: in 1234567, before the 2
        // (six left) and before the 5 (three left).
        if (!groupSeparator.isEmpty() && i > 0 && (n - i) % 3 == 0)
            out += groupSeparator;
        out += QLatin1Char(d.integer[i]);
    }
    if (!d.fraction.empty()) {
        out += point;
        out += QLatin1String(d.fraction.data(), qsizetype(d.fraction.size()));
    }
    return out;
}

// The fr_FR digit grouping (U+202F in Qt's locale data).
const QString& frenchGroupSeparator()
{
    // Built once on the first call and kept; it names the French locale, so the system's settings
    // do not change it.
    static const QString separator = QLocale(QLocale::French, QLocale::France).groupSeparator();
    return separator;
}

bool isWhole(double x)
{
    return std::trunc(x) == x;
}

} // namespace

QString Formats::fixed(double x, int decimals)
{
    if (!std::isfinite(x))
        return kNotANumber;
    return joined(rounded(x, decimals), x < 0, QLatin1Char('.'), {});
}

QString Formats::moneyPlain(double euros)
{
    // Tested here as well as in fixed, since otherwise the dash would come back with a euro sign
    // after it. The other functions that append a unit do the same.
    if (!std::isfinite(euros))
        return kNotANumber;
    return fixed(euros, 2) + QStringLiteral(" €");
}

QString Formats::numberFr(double x, int decimals)
{
    if (!std::isfinite(x))
        return kNotANumber;
    return joined(rounded(x, decimals), x < 0, QLatin1Char(','), frenchGroupSeparator());
}

QString Formats::moneyFr(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    // The no-break space keeps the amount and its sign on one line when text wraps.
    return numberFr(euros, 2) + QStringLiteral("\u00A0€");
}

QString Formats::quantity(double q)
{
    if (!std::isfinite(q))
        return kNotANumber;
    // Whether decimals show depends on the exact value, not the rounded one: 2 gives "2", 2.5
    // gives "2.50" and 2.001 gives "2.00".
    return fixed(q, isWhole(q) ? 0 : 2);
}

QString Formats::shortestDecimal(double x)
{
    if (!std::isfinite(x))
        return kNotANumber;
    Decimal d = shortestOf(std::fabs(x));
    // A whole number keeps one decimal: 3 gives "3.0".
    if (d.fraction.empty())
        d.fraction = "0";
    return joined(d, x < 0, QLatin1Char('.'), {});
}

QString Formats::rate(double percent)
{
    if (!std::isfinite(percent))
        return kNotANumber;
    // No rounding: the rate shows the digits it has, 20 as "20" and 5.5 as "5,5".
    const Decimal d = shortestOf(std::fabs(percent));
    return joined(d, percent < 0, QLatin1Char(','), {}) + QStringLiteral(" %");
}

QString Formats::date(const QDateTime& when)
{
    // An invalid date gives an empty text here, not the dash.
    return when.toString(QStringLiteral("dd/MM/yyyy"));
}

QString Formats::dateOfUnix(qint64 seconds)
{
    // Zero stands for "no date", so the epoch itself cannot be shown through this function; a
    // caller that needs it uses date.
    if (seconds == 0)
        return kNotANumber;
    return date(QDateTime::fromSecsSinceEpoch(seconds));
}

QString Formats::dateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString Formats::shortDate(const QDate& date)
{
    return date.toString(QStringLiteral("d/M/yyyy"));
}

QString Formats::hourMinute(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

bool Formats::isShowableUnix(qint64 seconds)
{
    return seconds >= -62135596800LL && seconds <= 253402300799LL;
}

QString Formats::moneySigned(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    const QString digits = fixed(euros, 2);
    // The sign is read from the rounded text: zero and amounts that round to it, such as -0.001,
    // come out as "+0.00 €".
    return (digits.startsWith(u'-') ? digits : QLatin1Char('+') + digits) + QStringLiteral(" €");
}

QString Formats::wholeEuros(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    // Halves move away from zero: 0.5 gives "1 €" and -0.5 gives "-1 €".
    return fixed(euros, 0) + QStringLiteral(" €");
}

QString Formats::wholePercent(double percent)
{
    if (!std::isfinite(percent))
        return kNotANumber;
    return fixed(percent, 0) + QLatin1Char('%');
}

QString Formats::compactMoneyFr(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    static const char* const kUnits[] = {"", "\u00A0k", "\u00A0M", "\u00A0Md"};
    const double magnitude = std::fabs(euros);
    Decimal d;
    int unit = 0;
    // Moves up a unit while the rounded number has four digits. 999.7 rounds to "1000", so it is
    // tried again as 0.9997 thousand and ends as "1" with the k unit. The last unit takes whatever
    // is left, however long.
    for (;; ++unit) {
        const double scaled = magnitude / std::pow(1000.0, unit);
        // Two significant digits below 10, whole numbers from 10 on.
        const int decimals =
            scaled >= 10 || scaled == 0 ? 0 : std::max(0, 1 - int(std::floor(std::log10(scaled))));
        d = rounded(scaled, decimals);
        if (d.integer.size() < 4 || unit == 3)
            break;
    }
    // Only the fraction is trimmed, so "1.0" becomes "1" while the zeros of "100" stay.
    while (!d.fraction.empty() && d.fraction.back() == '0')
        d.fraction.pop_back();
    return joined(d, euros < 0, QLatin1Char(','), {}) + QString::fromUtf8(kUnits[unit]) +
           QStringLiteral("\u00A0€");
}

namespace {

// Month tables are indexed by month minus one, so callers check the month or the date's validity
// first.
const char16_t* const kMonthNames[12] = {u"janvier", u"février", u"mars",      u"avril",
                                         u"mai",     u"juin",    u"juillet",   u"août",
                                         u"septembre", u"octobre", u"novembre", u"décembre"};
const char16_t* const kMonthAbbreviations[12] = {u"janv.", u"févr.", u"mars", u"avr.",
                                                 u"mai",   u"juin",  u"juil.", u"août",
                                                 u"sept.", u"oct.",  u"nov.",  u"déc."};
// These short forms differ from the ones above ("fév." against "févr.", "mar." against "mars"), so
// the tables are not interchangeable.
const char16_t* const kTreasuryShortMonths[12] = {u"jan.", u"fév.", u"mar.", u"avr.",
                                                  u"mai",  u"juin", u"juil.", u"août",
                                                  u"sep.", u"oct.", u"nov.",  u"déc."};
const char16_t* const kChartMonths[12] = {u"Jan", u"Fév", u"Mar", u"Avr", u"Mai", u"Jun",
                                          u"Jul", u"Aoû", u"Sep", u"Oct", u"Nov", u"Déc"};

} // namespace

QString Formats::monthLabel(const QDate& month)
{
    if (!month.isValid())
        return kNotANumber;
    QString name = QString::fromUtf16(kMonthNames[month.month() - 1]);
    // The capital is the only difference from monthYearFr: "Février 2025" against "février 2025".
    name[0] = name[0].toUpper();
    return name + QLatin1Char(' ') + QString::number(month.year());
}

QString Formats::monthYearFr(const QDate& month)
{
    if (!month.isValid())
        return kNotANumber;
    return QString::fromUtf16(kMonthNames[month.month() - 1]) + QLatin1Char(' ') +
           QString::number(month.year());
}

QString Formats::monthAbbrevFr(int month)
{
    // A month outside 1 to 12 gives an empty text, not the dash.
    return month >= 1 && month <= 12 ? QString::fromUtf16(kMonthAbbreviations[month - 1])
                                     : QString();
}

QString Formats::monthChartFr(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kChartMonths[month - 1]) : QString();
}

QString Formats::dayShortMonthYear(const QDate& date)
{
    if (!date.isValid())
        return kNotANumber;
    return QString::number(date.day()) + QLatin1Char(' ') +
           QString::fromUtf16(kTreasuryShortMonths[date.month() - 1]) + QLatin1Char(' ') +
           QString::number(date.year());
}

namespace {

bool isGroupSpace(QChar c)
{
    // Includes U+202F, the separator numberFr writes, so that its grouped numbers can be read
    // back.
    return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'\u2009';
}

bool isAsciiDigit(QChar c)
{
    // Narrower than QChar::isDigit, which accepts digits of other scripts that would not survive
    // the conversion to char.
    return c >= u'0' && c <= u'9';
}

// Longer than any number a form field holds: refused before any work.
constexpr qsizetype kMaxTypedLength = 64;

} // namespace

// Reads sign, whole digits, fraction and exponent in that order, and accepts the text only if
// nothing is left over. "1 234,56" is rebuilt as "1234.56".
std::optional<double> Formats::readNumber(QStringView typed)
{
    const QStringView text = typed.trimmed();
    if (text.isEmpty() || text.size() > kMaxTypedLength)
        return std::nullopt;

    // Rebuilt in the C locale's form: sign, digits, '.', exponent.
    std::string plain;
    plain.reserve(size_t(text.size()));
    qsizetype i = 0;
    if (text[i] == u'+' || text[i] == u'-')
        plain += char(text[i++].unicode());
    bool wholeDigits = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isAsciiDigit(c)) {
            plain += char(c.unicode());
            wholeDigits = true;
        } else if (isGroupSpace(c) && wholeDigits && i + 1 < text.size() &&
                   isAsciiDigit(text[i + 1])) {
            continue; // a group separator between two digits
        } else {
            break;
        }
    }
    bool fractionDigits = false;
    // Comma and point both mark decimals, never groups: "1,234" is 1.234, and "1.234,5" is refused
    // because its comma is left over.
    if (i < text.size() && (text[i] == u',' || text[i] == u'.')) {
        plain += '.';
        for (++i; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain += char(text[i].unicode());
            fractionDigits = true;
        }
    }
    // Digits on one side of the point are enough, so ",5" passes, but a lone sign or comma does
    // not.
    if (!wholeDigits && !fractionDigits)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        plain += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            plain += char(text[i++].unicode());
        bool exponentDigits = false;
        for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
            plain += char(text[i].unicode());
            exponentDigits = true;
        }
        if (!exponentDigits)
            return std::nullopt;
    }
    // Trailing text such as a currency sign makes the whole input invalid.
    if (i != text.size())
        return std::nullopt;

    double value = 0;
    const char* begin = plain.data();
    const char* end = begin + plain.size();
    if (*begin == '+')
        ++begin; // from_chars takes no plus sign
    const auto [stop, ec] = std::from_chars(begin, end, value);
    // Refuses numbers beyond a double's range, such as "1e999".
    if (ec != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString Formats::shortMoney(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    // fixed would write an ASCII hyphen, so it gets the magnitude and the true minus sign goes in
    // front: -1234 gives "−1.2k €".
    const QString sign = euros < 0 ? QStringLiteral("\u2212") : QString();
    const double magnitude = std::fabs(euros);
    if (magnitude >= 1000)
        return sign + fixed(magnitude / 1000, 1) + QStringLiteral("k €");
    return sign + fixed(magnitude, 0) + QStringLiteral(" €");
}

QString Formats::compactWholeMoneyFr(double euros)
{
    if (!std::isfinite(euros))
        return kNotANumber;
    static const char* const kUnits[] = {"", "\u00A0k", "\u00A0M", "\u00A0Md"};
    const double magnitude = std::fabs(euros);
    Decimal d;
    int unit = 0;
    // The unit is chosen after rounding, as in compactMoneyFr but without decimals: 1499 gives 1
    // with the k unit, 1500 gives 2, and 999.5 rounds to "1000" and so moves up to 1 k.
    for (;; ++unit) {
        d = rounded(magnitude / std::pow(1000.0, unit), 0);
        if (d.integer.size() < 4 || unit == 3)
            break;
    }
    return joined(d, euros < 0, QLatin1Char(','), {}) + QString::fromUtf8(kUnits[unit]) +
           QStringLiteral("\u00A0€");
}
