#pragma once
// One scheduled task ("automatisation"): an instruction that the daemon
// gives the agent on a schedule, as "scheduler.list" reports it. Tasks are
// never written back as records: changes travel as names, prompts, schedule
// strings, ids and the enabled flag.

#include "core/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ScheduledTask {
public:
    ScheduledTask() = default;

    // "id", "name" and "schedule" are required; a member of another JSON
    // type than its own (a whole number given as a decimal included)
    // throws ReplyShape::Error. Null counts as absent.
    static ScheduledTask fromJson(const Json& object);

    const QString& id() const { return m_id; }
    const QString& name() const { return m_name; }
    const QString& prompt() const { return m_prompt; }
    const QString& schedule() const { return m_schedule; } // a schedule string
    // The daemon's wording of the schedule; the schedule string without one.
    const QString& scheduleLabel() const { return m_scheduleLabel; }
    bool enabled() const { return m_enabled; }
    std::optional<qint64> lastRunUnix() const { return m_lastRunUnix; } // none: never run
    std::optional<qint64> nextRunUnix() const { return m_nextRunUnix; }

    // "" when switched off or without a next run; else "Prochaine :
    // imminent", "… dans 12 min", "… aujourd'hui à 18:00", "… demain à
    // 08:00" or "… jeudi à 08:00".
    QString nextRunLabel(const QDateTime& now) const;
    QString nextRunLabel() const;
    // "Jamais exécutée", "À l'instant" (a last run in the future),
    // "Il y a 5 min", "Il y a 3h", "Il y a 2j".
    QString lastRunLabel(const QDateTime& now) const;
    QString lastRunLabel() const;

    bool operator==(const ScheduledTask&) const = default;

private:
    QString m_id;
    QString m_name;
    QString m_prompt;
    QString m_schedule;
    QString m_scheduleLabel;
    bool m_enabled = true;
    std::optional<qint64> m_lastRunUnix;
    std::optional<qint64> m_nextRunUnix;
};
