#pragma once
// The development daemon's conversation sessions, kept in memory: the
// replies of "session.list", "session.switch", "session.new",
// "session.rename", "session.delete" and "conversation.clear" (which, without
// an id, clears the active session).

#include "core/json.h"
#include "store_handlers.h"

#include <QString>
#include <functional>
#include <optional>

class DaemonPeer;

class SessionStore {
public:
    // `now` gives Unix seconds (replaceable in tests).
    explicit SessionStore(std::function<qint64()> now = {});

    using Outcome = StoreOutcome;

    Outcome handle(const QString& method, const Json& params);
    // A few earlier conversations of a craftsman's week (today, yesterday,
    // three days and two weeks ago), after "default".
    void addSamples();
    // One exchange with the agent in the active session: two more messages.
    void recordExchange();
    // Answers the six methods on `peer`; the store must outlive the peer's use.
    void install(DaemonPeer& peer);

private:
    Json* find(const std::string& id);

    std::function<qint64()> m_now;
    Json m_sessions = Json::array();
    std::string m_activeId = "default";
    int m_nextId = 1;
};
