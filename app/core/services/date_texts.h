#pragma once
// The date and time texts of the procedures and scheduled tasks, in one
// place so that they follow the application's formats module once there is
// one.

#include <QDate>
#include <QString>
#include <QTime>

namespace DateTexts {

// Unix seconds between years 1 and 9999: a time outside is no date to show
// (and would overflow the arithmetic of the labels).
inline bool isShowable(qint64 unixSeconds)
{
    return unixSeconds >= -62135596800LL && unixSeconds <= 253402300799LL;
}

// "7/3/2025": day, month and year, without leading zeros.
QString dayMonthYear(const QDate& date);
// "09:05": hours and minutes on two digits.
QString hourMinute(const QTime& time);

} // namespace DateTexts
