#pragma once
// The daemon link's table of requests awaiting their reply: the request ids,
// one completion slot per request, the deadlines on one timer (a timer each
// would cost a linear search per reply with thousands in flight), and the
// failing of everything when the link goes down. It knows nothing of the
// socket, so tests drive it on its own.

#include "core/completion.h"
#include "core/json.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

class PendingRequests {
public:
    struct Entry {
        std::string id;
        Completion<Json> reply; // completed by the reply map, failed by a time-out or the link
    };

    PendingRequests();

    // Records a request of `method` under a fresh id: the method, "_" and
    // the wall-clock time in microseconds, never the same twice. After
    // `timeout` (nominal; waited for scaled) the entry fails with the
    // time-out error and is removed.
    Entry add(const QString& method, std::chrono::milliseconds timeout);
    bool contains(std::string_view id) const { return m_entries.find(id) != m_entries.end(); }
    // Removes the entry of `id` and completes it with `reply` (moved from
    // only then); false when no such request is pending.
    bool complete(std::string_view id, Json&& reply);
    // Fails every entry with `error` and empties the table.
    void failAll(const std::exception_ptr& error);
    size_t size() const { return m_entries.size(); }

    // "Timeout sur <method> après <S>s", S in whole nominal seconds.
    static QString timeoutMessage(const QString& method, std::chrono::milliseconds timeout);

private:
    // steady ms → the request id, as the key of its entry (nodes of an
    // unordered_map stay in place)
    using Deadlines = std::multimap<qint64, const std::string*>;
    struct Pending {
        Completion<Json> reply;
        Deadlines::iterator deadline;
        QString method;
        std::chrono::milliseconds timeout; // nominal, for the failure text
    };
    struct IdHash {
        using is_transparent = void; // found by a view into the reply, not a copy
        size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    using Entries = std::unordered_map<std::string, Pending, IdHash, std::equal_to<>>;

    std::string nextId(const QString& method);
    void erase(Entries::iterator it);
    void armTimer();
    void onDeadline();

    Entries m_entries;
    Deadlines m_deadlines;
    QTimer m_timer;
    qint64 m_armedFor = 0; // the deadline the running timer fires for
    qint64 m_lastMicros = 0;
};
