/*
 * Reads a stored schedule string into the editor's value and writes such a value back. Reading
 * tries one prefix after another and fills a value that already holds the defaults, so a part that
 * does not read keeps or takes a default instead of failing. Writing uses three forms, so the
 * older ones change on a round trip: "weekly@Lundi@9:3" reads as lundi, 9 h, minute 5, and is
 * written "days@lundi@09:05". The weekday table gives the order and the spelling to both the day
 * lists and the written string.
 */
#include "schedule_string.h"

#include <cstdlib>
#include <optional>

namespace {

const QString kDaily = QStringLiteral("daily@");
const QString kDays = QStringLiteral("days@");
const QString kWeekly = QStringLiteral("weekly@");
const QString kInterval = QStringLiteral("interval@");

QString twoDigits(int value)
{
    // Two is a minimum width: 7 gives "07", while an hour of 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Blanks around the number are accepted; an empty text, a stray letter or a number too large for
// int gives nullopt, and each caller supplies its own default.
std::optional<int> decimal(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// `steps` must be in ascending order: that is what makes the later step of a tie the larger one.
// Values beyond either end stop at that end, so minute 58 becomes 55 and never carries into the
// next hour.
template <std::size_t N> int snap(const std::array<int, N>& steps, qint64 value)
{
    int best = steps.front();
    for (std::size_t i = 1; i < N; ++i) {
        // The current best stays only if it is strictly nearer. For an interval of 45, both 30 and
        // 60 are 15 away, so 60 wins.
        if (!(std::llabs(best - value) < std::llabs(steps[i] - value)))
            best = steps[i];
    }
    return best;
}

// "H:M" after the form's prefix: the hour (8 when it does not read) and the
// minute (0 when absent or unreadable), snapped.
void readTime(const QString& text, ParsedSchedule& out)
{
    // Splitting an empty text still gives one empty piece, hence 08:00. Pieces after the second
    // are ignored: "9:30:15" is 9:30.
    const QStringList pieces = text.split(QLatin1Char(':'));
    out.hour = decimal(pieces.value(0)).value_or(8);
    out.minute = Schedule::_snapMinute(pieces.size() > 1 ? decimal(pieces[1]).value_or(0) : 0);
}

void addDay(QStringList& days, const QString& piece)
{
    // Normalised before the duplicate test, so "Lundi, lundi" adds one day. An unknown name is
    // kept here and dropped only by write().
    const QString name = piece.trimmed().toLower();
    if (!name.isEmpty() && !days.contains(name))
        days << name;
}

} // namespace

ParsedSchedule::ParsedSchedule() : days(Schedule::workingDays()) {}

const std::array<Schedule::WeekDay, 7>& Schedule::week()
{
    // The order is relied on elsewhere: dayName() indexes by Qt's day number less one, and the
    // working and weekend lists are cut after the fifth row.
    static const std::array<WeekDay, 7> table{{
        {QStringLiteral("lundi"), QStringLiteral("Lun")},
        {QStringLiteral("mardi"), QStringLiteral("Mar")},
        {QStringLiteral("mercredi"), QStringLiteral("Mer")},
        {QStringLiteral("jeudi"), QStringLiteral("Jeu")},
        {QStringLiteral("vendredi"), QStringLiteral("Ven")},
        {QStringLiteral("samedi"), QStringLiteral("Sam")},
        {QStringLiteral("dimanche"), QStringLiteral("Dim")},
    }};
    return table;
}

QString Schedule::dayName(int qtDayOfWeek)
{
    // An invalid QDate reports day 0, which must not reach the index below.
    if (qtDayOfWeek < 1 || qtDayOfWeek > 7)
        return {};
    return week()[std::size_t(qtDayOfWeek - 1)].fullName;
}

bool Schedule::isKnownDay(const QString& name)
{
    for (const WeekDay& day : week()) {
        if (day.fullName == name)
            return true;
    }
    return false;
}

QStringList Schedule::workingDays()
{
    return allDays().mid(0, 5);
}

QStringList Schedule::weekendDays()
{
    return allDays().mid(5);
}

QStringList Schedule::allDays()
{
    QStringList names;
    for (const WeekDay& day : week())
        names << day.fullName;
    return names;
}

int Schedule::_snapMinute(qint64 value)
{
    return snap(kMinuteSteps, value);
}

int Schedule::_snapInterval(qint64 value)
{
    return snap(kIntervalSteps, value);
}

ParsedSchedule Schedule::_parseScheduleString(const QString& schedule)
{
    ParsedSchedule out;
    if (schedule.startsWith(kDaily)) {
        readTime(schedule.mid(kDaily.size()), out);
        return out;
    }
    if (schedule.startsWith(kDays)) {
        const QString rest = schedule.mid(kDays.size());
        // The last "@" parts the days from the time. It must have something before it:
        // "days@lundi" (no second "@") and "days@@09:00" (position 0) both give the plain default.
        const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
        if (at >= 1) {
            out.type = ScheduleType::specificDays;
            // The constructor put Monday to Friday here; without the clear, the days read would be
            // added to them.
            out.days.clear();
            for (const QString& piece : rest.left(at).split(QLatin1Char(',')))
                addDay(out.days, piece);
            readTime(rest.mid(at + 1), out);
            return out;
        }
        return ParsedSchedule();
    }
    if (schedule.startsWith(kWeekly)) {
        const QString rest = schedule.mid(kWeekly.size());
        const qsizetype at = rest.indexOf(QLatin1Char('@'));
        if (at >= 1) {
            out.type = ScheduleType::specificDays;
            out.days.clear();
            addDay(out.days, rest.left(at));
            readTime(rest.mid(at + 1), out);
            return out;
        }
        return ParsedSchedule();
    }
    if (schedule.startsWith(kInterval)) {
        out.type = ScheduleType::interval;
        // An unreadable number gives 30; a readable one is snapped, so 45 becomes 60 and -5
        // becomes 15.
        out.intervalMin = _snapInterval(decimal(schedule.mid(kInterval.size())).value_or(30));
        return out;
    }
    if (schedule == QLatin1String("hourly")) {
        out.type = ScheduleType::interval;
        out.intervalMin = 60;
        return out;
    }
    return out;
}

QString Schedule::write(const ParsedSchedule& s)
{
    const QString time = twoDigits(s.hour) + QLatin1Char(':') + twoDigits(s.minute);
    switch (s.type) {
    case ScheduleType::daily:
        return kDaily + time;
    case ScheduleType::specificDays: {
        QStringList chosen;
        // Walking the week rather than the chosen days gives the week order, and writes a day once
        // even if the list holds it twice.
        for (const WeekDay& day : week()) {
            if (s.days.contains(day.fullName))
                chosen << day.fullName;
        }
        return kDays + chosen.join(QLatin1Char(',')) + QLatin1Char('@') + time;
    }
    case ScheduleType::interval:
        return kInterval + QString::number(s.intervalMin);
    }
    return kDaily + time;
}
