/*
 * Keeps conversation sessions as objects in one Json array, with the active one remembered by id,
 * and answers the session methods through handle(). install() connects handle() to a peer, and
 * recordExchange() updates the active session as messages go by. New sessions go to the front and
 * samples to the back, and the list is sent in that order without sorting by time. Ids come from
 * one shared counter, so samples and new sessions do not collide.
 */
#include "session_store.h"

#include "support/daemon_peer.h"

#include <QDateTime>

namespace {
const QString kUnknown = QStringLiteral("Session introuvable");
const QString kNoId = QStringLiteral("Paramètre \"id\" manquant");
} // namespace

SessionStore::SessionStore(std::function<qint64()> now) : m_now(std::move(now))
{
    // An empty function would throw when called, so the system clock stands in before m_now is
    // first used just below.
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_sessions.push_back(Json{{"id", "default"},
                              {"title", "Conversation"},
                              {"updated_at", m_now()},
                              {"message_count", 0}});
}

void SessionStore::addSamples()
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(m_now());
    // Builds a local wall-clock time on an earlier calendar day: at(1, 17, 40) is yesterday at
    // 17:40, whatever the current hour.
    const auto at = [&](int daysAgo, int hour, int minute) {
        return QDateTime(now.date().addDays(-daysAgo), QTime(hour, minute)).toSecsSinceEpoch();
    };
    const struct {
        const char* title;
        qint64 updatedAt;
        int messages;
    } samples[] = {
        {"Devis rénovation cuisine – Mme Durand", at(0, 9, 12), 14},
        {"Relance facture F2025-014 (SARL Bâtisol)", at(1, 17, 40), 6},
        {"Planning du chantier rue Garibaldi, Lyon", at(3, 8, 5), 22},
        {"Point trésorerie de mars", at(14, 18, 30), 9},
    };
    for (const auto& sample : samples) {
        // On a fresh store the four samples become session_1 to session_4, and the next
        // session.new gets session_5.
        m_sessions.push_back(Json{{"id", "session_" + std::to_string(m_nextId++)},
                                  {"title", sample.title},
                                  {"updated_at", sample.updatedAt},
                                  {"message_count", sample.messages}});
    }
}

void SessionStore::install(DaemonPeer& peer)
{
    installStore(
        peer,
        {"session.list", "session.switch", "session.new", "session.rename", "session.delete",
         "conversation.clear"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

// The pointer leads into the array and is not valid after a session is inserted or erased.
Json* SessionStore::find(const std::string& id)
{
    for (Json& session : m_sessions) {
        if (session["id"] == id)
            return &session;
    }
    return nullptr;
}

void SessionStore::recordExchange()
{
    // Does nothing when the active id matches no session, as after the last one has been deleted.
    if (Json* session = find(m_activeId)) {
        (*session)["message_count"] = (*session)["message_count"].get<int>() + 2;
        (*session)["updated_at"] = m_now();
    }
}

SessionStore::Outcome SessionStore::handle(const QString& method, const Json& params)
{
    if (method == QLatin1String("session.list"))
        return {Json{{"sessions", m_sessions}, {"active_id", m_activeId}}, {}};
    if (method == QLatin1String("session.new")) {
        const std::string id = "session_" + std::to_string(m_nextId++);
        Json session{{"id", id},
                     {"title", "Nouvelle conversation"},
                     {"updated_at", m_now()},
                     {"message_count", 0}};
        m_sessions.insert(m_sessions.begin(), session);
        m_activeId = id;
        // insert() copied the object, so it is still whole for the reply.
        return {session, {}};
    }

    QString id = JsonUtil::textOr(params, "id");
    // Only this method falls back to the active session; the others need an explicit id.
    if (id.isEmpty() && method == QLatin1String("conversation.clear"))
        id = fromStd(m_activeId);
    if (id.isEmpty())
        return {Json::object(), kNoId};
    Json* session = find(toStd(id));
    if (!session)
        return {Json::object(), kUnknown};

    if (method == QLatin1String("session.switch")) {
        m_activeId = toStd(id);
    } else if (method == QLatin1String("session.rename")) {
        (*session)["title"] = toStd(JsonUtil::textOr(params, "title"));
        (*session)["updated_at"] = m_now();
    } else if (method == QLatin1String("session.delete")) {
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if ((*it)["id"] == toStd(id)) {
                m_sessions.erase(it);
                break;
            }
        }
        // Deleting another session leaves the active one alone. Otherwise the first remaining
        // session takes over; front() needs a non-empty array, hence the test.
        if (m_activeId == toStd(id))
            m_activeId =
                m_sessions.empty() ? "default" : m_sessions.front()["id"].get<std::string>();
    } else if (method == QLatin1String("conversation.clear")) {
        (*session)["message_count"] = 0;
        (*session)["updated_at"] = m_now();
    }
    return {Json::object(), {}};
}
