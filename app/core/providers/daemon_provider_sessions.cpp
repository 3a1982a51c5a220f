// DaemonProvider: the daemon's conversation sessions ("session.*") and the
// active one.

#include "daemon_provider.h"

#include "core/models/reply_shape.h"

#include "core/log.h"
#include "core/request_error.h"

namespace {
void log(const QString& text)
{
    Log::line(u"DaemonProvider", text);
}
} // namespace

// Never throws for a failed request or a malformed reply: it logs and returns. Callers that reload
// after a successful change therefore still report success.
QCoro::Task<> DaemonProvider::loadSessions()
{
    if (!m_connected)
        co_return;
    QPointer<DaemonProvider> self(this);
    try {
        const Json reply = co_await sendMcpRequest(QStringLiteral("session.list"), Json::object());
        if (!self)
            co_return;
        const Json& result = ReplyShape::result(reply);

        // The list is replaced once read whole; the active id only after it.
        std::vector<Json> sessions;
        for (const Json& s : ReplyShape::list(result, "sessions")) {
            // One bad entry rejects the whole reply, leaving the earlier list and active id in
            // place rather than a partial list.
            if (!s.is_object())
                throw ReplyShape::Error("une session n'est pas un objet");
            sessions.push_back(s);
        }
        m_sessions = std::move(sessions);
        m_activeSessionId = ReplyShape::text(result, "active_id", QStringLiteral("default"));
        Q_EMIT changed();
    } catch (const std::exception& e) {
        if (self)
            log(QStringLiteral("loadSessions error: ") + RequestError::textOf(e));
    }
}

// The active id moves only once the daemon has answered. A refusal or time-out throws to the
// caller with the former session still active.
QCoro::Task<> DaemonProvider::switchToSession(const QString& id)
{
    QPointer<DaemonProvider> self(this);
    Json params{{"id", id.toStdString()}};
    co_await sendMcpRequest(QStringLiteral("session.switch"), std::move(params));
    if (!self)
        co_return;
    m_activeSessionId = id;
    Q_EMIT changed();
}

// Throws when the request fails or the reply has no result object with a string id. Past that
// check, the session is returned even if the provider is gone or the reload fails.
QCoro::Task<Json> DaemonProvider::createNewSession()
{
    QPointer<DaemonProvider> self(this);
    const Json reply = co_await sendMcpRequest(QStringLiteral("session.new"), Json::object());
    const auto result = reply.find("result");
    if (result == reply.end() || !result->is_object() || !result->contains("id") ||
        !(*result)["id"].is_string())
        throw RequestError::general(QStringLiteral("Réponse invalide du daemon à session.new"));
    Json session = *result;
    if (!self)
        co_return session;
    // Set before the reload so that the new session stays active if the reload fails; a successful
    // one replaces it with the daemon's own active_id.
    m_activeSessionId = fromStd(session["id"].get<std::string>());
    co_await loadSessions();
    co_return session;
}

// The title is not edited locally: the reload brings it from the daemon, and a failed rename
// throws before it.
QCoro::Task<> DaemonProvider::renameSession(const QString& id, const QString& title)
{
    QPointer<DaemonProvider> self(this);
    Json params{{"id", id.toStdString()}, {"title", title.toStdString()}};
    co_await sendMcpRequest(QStringLiteral("session.rename"), std::move(params));
    if (self)
        co_await loadSessions();
}

QCoro::Task<> DaemonProvider::deleteSession(const QString& id)
{
    QPointer<DaemonProvider> self(this);
    Json params{{"id", id.toStdString()}};
    co_await sendMcpRequest(QStringLiteral("session.delete"), std::move(params));
    if (!self)
        co_return;
    // The deleted session must not stay active, even if the reload fails, so the id falls back to
    // "default" first.
    if (m_activeSessionId == id)
        m_activeSessionId = QStringLiteral("default");
    co_await loadSessions();
}

// Changes nothing held here: the session stays in the list and remains active if it was. Failures
// go to the caller.
QCoro::Task<> DaemonProvider::clearSession(const QString& id)
{
    Json params{{"id", id.toStdString()}};
    co_await sendMcpRequest(QStringLiteral("conversation.clear"), std::move(params));
}

QVariantList DaemonProvider::sessionsForQml() const
{
    return ReplyShape::objects(Json(m_sessions));
}

QString DaemonProvider::currentSessionTitle() const
{
    for (const Json& s : m_sessions) {
        // The contains() test must come before s["id"], because a const Json may not be indexed
        // with an absent key. An entry without a string id never matches.
        if (JsonUtil::textOr(s, "id") == m_activeSessionId && s.contains("id") &&
            s["id"].is_string())
            return JsonUtil::textOr(s, "title", QStringLiteral("Conversation"));
    }
    // Also the answer while the list is empty or the active id is not in it.
    return QStringLiteral("Conversation");
}
