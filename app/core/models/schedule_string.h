#pragma once
// The text form of a scheduled task's schedule, as the daemon stores it:
//   "daily@HH:MM"                     every day at that local time
//   "days@lundi,mercredi@HH:MM"       on the named weekdays at that time
//   "interval@N"                      every N minutes
// and, read but never written, "weekly@<day>@H:M" and "hourly".
// The scheduler's editor reads a string into a ParsedSchedule and writes
// one back; the CRM's daily reminder writes the daily form itself.

#include <QString>
#include <QStringList>

#include <array>

enum class ScheduleType { daily, specificDays, interval };

// The editor's form of a schedule. Every field has a value whatever the
// type, so that switching the type keeps what the user set for the others.
struct ParsedSchedule {
    ScheduleType type = ScheduleType::daily;
    int hour = 8; // as read: a stored hour may lie outside 0–23
    int minute = 0;
    QStringList days; // a set in insertion order; the default: Monday to Friday
    int intervalMin = 30;

    ParsedSchedule();
    bool operator==(const ParsedSchedule&) const = default;
};

namespace Schedule {

struct WeekDay {
    QString fullName;   // "lundi", in schedule strings and labels
    QString shortLabel; // "Lun", on the editor's day chips
};

// Monday first.
const std::array<WeekDay, 7>& week();
// The full name of a weekday, Qt's numbering (1 = Monday); "" outside 1–7.
QString dayName(int qtDayOfWeek);
bool isKnownDay(const QString& name);
QStringList workingDays(); // lundi … vendredi
QStringList weekendDays(); // samedi, dimanche
QStringList allDays();

inline constexpr std::array<int, 12> kMinuteSteps{0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55};
inline constexpr std::array<int, 7> kIntervalSteps{15, 30, 60, 120, 240, 360, 720};

// The nearest step; at equal distance the larger one.
int _snapMinute(qint64 value);
int _snapInterval(qint64 value);

// Reads any stored string; what does not read falls back to daily 08:00.
// Day names are trimmed and lower-cased ("Lundi " is "lundi").
ParsedSchedule _parseScheduleString(const QString& schedule);

// The string of `schedule`'s type. Chosen days are written in week order;
// names that are no weekday are dropped.
QString write(const ParsedSchedule& schedule);

} // namespace Schedule
