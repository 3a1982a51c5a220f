/*
 * Forwards calls from QML to the static Formats and FrenchText functions and keeps no state. Only
 * the date and time arguments are adapted on the way: to local time, or from a double to whole
 * seconds.
 */
#include "formats_qml.h"

#include "core/french_text.h"
#include "core/services/formats.h"

#include <cmath>

QString FormatsQml::moneyPlain(double euros) const
{
    return Formats::moneyPlain(euros);
}

QString FormatsQml::moneyFr(double euros) const
{
    return Formats::moneyFr(euros);
}

QString FormatsQml::numberFr(double x, int decimals) const
{
    return Formats::numberFr(x, decimals);
}

QString FormatsQml::fixed(double x, int decimals) const
{
    return Formats::fixed(x, decimals);
}

QString FormatsQml::quantity(double q) const
{
    return Formats::quantity(q);
}

QString FormatsQml::rate(double percent) const
{
    return Formats::rate(percent);
}

QString FormatsQml::shortestDecimal(double x) const
{
    return Formats::shortestDecimal(x);
}

QString FormatsQml::date(const QDateTime& when) const
{
    // The day depends on the zone: 23:30 UTC is already tomorrow at UTC+2.
    return Formats::date(when.toLocalTime());
}

QString FormatsQml::dateOfUnix(double seconds) const
{
    // A JavaScript number; anything that is not a whole second in range
    // shows as no date.
    constexpr double kLimit = 9.0e15;
    // Tested before the cast, since converting NaN or a value beyond qint64 is undefined.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kLimit)
        return Formats::dateOfUnix(0);
    // Drops the fraction toward zero: 1.9 gives 1, -0.5 gives 0.
    return Formats::dateOfUnix(qint64(std::trunc(seconds)));
}

QString FormatsQml::dateTime(const QDateTime& when) const
{
    return Formats::dateTime(when.toLocalTime());
}

QString FormatsQml::frenchQuotes(const QString& text) const
{
    return FrenchText::withNonBreakingQuotes(text);
}
