/*
 * Builds a task from the daemon's record and words its next and last run relative to a moment. The
 * overloads without an argument pass the current time to those that take one, so both share one
 * set of rules. Durations are computed in milliseconds since the epoch, and local time matters
 * only where a label names a day or an hour.
 */
#include "scheduled_task.h"

#include "core/clock.h"
#include "core/models/schedule_string.h"
#include "core/models/reply_shape.h"
#include "core/services/formats.h"

ScheduledTask ScheduledTask::fromJson(const Json& object)
{
    if (!object.is_object())
        throw ReplyShape::Error(std::string("a task is ") + object.type_name() +
                                ", expected object");
    ScheduledTask task;
    task.m_id = ReplyShape::requiredText(object, "id");
    task.m_name = ReplyShape::requiredText(object, "name");
    task.m_prompt = ReplyShape::text(object, "prompt");
    task.m_schedule = ReplyShape::requiredText(object, "schedule");
    // Must follow the read of "schedule", whose value is the fallback here.
    task.m_scheduleLabel = ReplyShape::text(object, "schedule_label", task.m_schedule);
    task.m_enabled = ReplyShape::boolean(object, "enabled", true);
    task.m_lastRunUnix = ReplyShape::integer(object, "last_run_unix");
    task.m_nextRunUnix = ReplyShape::integer(object, "next_run_unix");
    return task;
}

QString ScheduledTask::nextRunLabel() const
{
    return nextRunLabel(Clock::now());
}

QString ScheduledTask::nextRunLabel(const QDateTime& now) const
{
    if (!m_enabled || !m_nextRunUnix || !Formats::isShowableUnix(*m_nextRunUnix))
        return {};
    const QDateTime next = QDateTime::fromSecsSinceEpoch(*m_nextRunUnix).toLocalTime();
    // Whole minutes, truncated toward zero: 30 s ahead is 0.
    const qint64 minutes = (next.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) / 60000;
    // Also catches a next run already past: 90 s ago gives -1.
    if (minutes < 1)
        return QStringLiteral("Prochaine : imminent");
    if (minutes < 60)
        return QStringLiteral("Prochaine : dans %1 min").arg(minutes);
    const QString time = Formats::hourMinute(next.time());
    const QDate today = now.toLocalTime().date();
    // Calendar days are compared, not 24-hour spans: at 23:00, a run due at 01:00 is "demain"
    // though only 120 minutes away.
    if (next.date() == today)
        return QStringLiteral("Prochaine : aujourd'hui à ") + time;
    if (next.date() == today.addDays(1))
        return QStringLiteral("Prochaine : demain à ") + time;
    return QStringLiteral("Prochaine : %1 à %2")
        .arg(Schedule::dayName(next.date().dayOfWeek()), time);
}

QString ScheduledTask::lastRunLabel() const
{
    return lastRunLabel(Clock::now());
}

QString ScheduledTask::lastRunLabel(const QDateTime& now) const
{
    if (!m_lastRunUnix || !Formats::isShowableUnix(*m_lastRunUnix))
        return QStringLiteral("Jamais exécutée");
    const qint64 elapsedMs = now.toMSecsSinceEpoch() - *m_lastRunUnix * 1000;
    // Tested before the division, which truncates toward zero: 30 s in the future would otherwise
    // read as 0 minutes ago.
    if (elapsedMs < 0)
        return QStringLiteral("À l'instant");
    const qint64 minutes = elapsedMs / 60000;
    if (minutes < 60)
        return QStringLiteral("Il y a %1 min").arg(minutes);
    const qint64 hours = minutes / 60;
    // Whole days, cut down: 47 hours is "1j". From 24 hours on, the quotient is at least 1.
    if (hours > 23)
        return QStringLiteral("Il y a %1j").arg(elapsedMs / 86400000);
    return QStringLiteral("Il y a %1h").arg(hours);
}
