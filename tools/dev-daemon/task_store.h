#pragma once
// The development daemon's scheduled tasks, kept in memory and seeded with a
// few French samples: the replies of "scheduler.list", "scheduler.create",
// "scheduler.update", "scheduler.delete" and "scheduler.toggle". Each task
// carries the wording of its schedule and its next run; nothing is run here.

#include "core/json.h"
#include "store_handlers.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class DaemonPeer;

class TaskStore {
public:
    // `now` gives the local date and time (replaceable in tests).
    explicit TaskStore(std::function<QDateTime()> now = {});

    using Outcome = StoreOutcome;

    Outcome handle(const QString& method, const Json& params);
    // Answers the five methods on `peer`; the store must outlive the peer's use.
    void install(DaemonPeer& peer);

    // The daemon's side of a schedule string: whether it accepts it, how it
    // words it ("Tous les jours à 08:00") and when it runs next after `now`.
    static bool isValidSchedule(const QString& schedule);
    static QString labelOf(const QString& schedule);
    static QDateTime nextRunAfter(const QString& schedule, const QDateTime& now);

private:
    Json* find(const std::string& id);
    Json withTimes(const Json& task) const;
    void add(const char* name, const char* prompt, const char* schedule, bool enabled,
             std::optional<qint64> lastRunAgoSeconds);

    std::function<QDateTime()> m_now;
    Json m_tasks = Json::array();
    int m_nextId = 1;
};
