/*
 * Answers a chat request in three timed steps without blocking the caller. start() builds the
 * whole reply text at once with replyFor(), then sets three timers: tool running, tool finished,
 * reply sent. The request is copied into the last timer, because the peer needs it to address the
 * late answer. The session store is held by reference and used when that timer fires, so it must
 * outlive the agent.
 */
#include "chat_agent.h"

#include "session_store.h"

#include "support/daemon_peer.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

const QString kBriefingStart = QStringLiteral("Fais-moi un briefing");

// Arguments go only with the "executing" status; the "done" payload has just the name and the
// status.
Json toolUse(const char* status)
{
    Json payload = Json::object();
    payload["name"] = ChatAgent::kTool;
    payload["status"] = status;
    if (std::string(status) == "executing")
        payload["args"] = Json{{"path", "/sandbox/devis"}};
    return payload;
}

} // namespace

ChatAgent::ChatAgent(DaemonPeer& peer, SessionStore& sessions, std::chrono::milliseconds step)
    : m_peer(peer), m_sessions(sessions), m_step(step)
{
    m_peer.setHandler(QStringLiteral("agent.chat"),
                      [this](const Json& request) -> std::optional<Json> {
                          start(request);
                          return std::nullopt; // answered later, by start()
                      });
}

QString ChatAgent::replyFor(const QString& message, int imageCount)
{
    // A prefix test, so the prompt may go on after these words and still get the briefing.
    if (message.startsWith(kBriefingStart)) {
        return QStringLiteral(
            "Bonjour ! Ici le daemon de développement : pas de vrais chiffres, mais voici à quoi "
            "ressemble le briefing.\n\n- 2 devis en attente de réponse\n- 1 facture en retard de "
            "12 "
            "jours\n- CA du mois : 4 250 €\n\n👉 Voulez-vous que je prépare la relance de la "
            "facture "
            "en retard ?");
    }
    // Each line gets its own quote mark: "a\nb" becomes "> a\n> b". An empty message still gives
    // one quoted line.
    QStringList quoted;
    for (const QString& line : message.split(u'\n'))
        quoted << QStringLiteral("> ") + line;
    QString reply =
        QStringLiteral("Ici le daemon de développement de QUORVAL : aucun agent ne tourne ici, je "
                       "vous renvoie simplement votre message.\n\n") +
        quoted.join(u'\n');
    if (imageCount > 0)
        reply += QStringLiteral("\n\n(%1 image(s) reçue(s))").arg(imageCount);
    return reply;
}

void ChatAgent::start(const Json& request)
{
    const Json params = request.value("params", Json::object());
    const QString message = JsonUtil::textOr(params, "message");
    const auto images = params.find("images");
    // Anything but an array counts as no images, and the reply then leaves out the image note.
    const int imageCount = images != params.end() && images->is_array() ? int(images->size()) : 0;
    const QString reply = replyFor(message, imageCount);

    // The peer may be destroyed while the timers run; the guarded pointer then reads as null and
    // the step does nothing. Passing `this` as context cancels the timers if the agent goes first.
    QPointer<DaemonPeer> peer(&m_peer);
    const int step = int(m_step.count());
    // All three timers start now, so their delays add up from here: with the default step they
    // fire at 700, 1400 and 2100 ms.
    QTimer::singleShot(step, this, [peer] {
        if (peer)
            peer->pushEvent(QStringLiteral("tool.use"), toolUse("executing"));
    });
    QTimer::singleShot(2 * step, this, [peer] {
        if (!peer)
            return;
        peer->pushEvent(QStringLiteral("tool.use"), toolUse("done"));
        peer->pushEvent(QStringLiteral("tool.done"), Json{{"tool", ChatAgent::kTool}});
    });
    QTimer::singleShot(3 * step, this, [this, peer, request, reply] {
        if (!peer)
            return;
        // Recorded only when the reply can still be delivered, and just before it is sent.
        m_sessions.recordExchange();
        Json result = Json::object();
        result["reply"] = toStd(reply);
        peer->answer(request, DaemonPeer::okReply(request, std::move(result)));
    });
}
