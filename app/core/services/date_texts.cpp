/*
 * Formats dates and times from their numeric parts with fixed patterns, so the user's locale plays
 * no part.
 */
#include "date_texts.h"

QString DateTexts::dayMonthYear(const QDate& date)
{
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString DateTexts::hourMinute(const QTime& time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}
