/*
 * Runs the conversation with the agent: it sends messages and the daily briefing request to the
 * daemon, puts replies and readable errors into m_model, and stores the messages under a key made
 * of account and session. Each request has an Exchange that remembers the uid and session it began
 * in, and isCurrent decides from them whether its reply may still be shown. The guard timer,
 * stopGeneration, a session switch or an account change ends the waiting, while the request itself
 * runs on. Clearing or deleting a chosen session changes the local side only after the daemon step
 * succeeded.
 */
#include "chat_provider.h"

#include "daemon_provider.h"
#include "core/models/reply_shape.h"

#include "core/clock.h"
#include "core/json_variant.h"
#include "core/log.h"
#include "core/models/chat_history.h"
#include "core/platform/identity_service.h"
#include "core/platform/link_policy.h"
#include "core/platform/preferences.h"
#include "core/request_error.h"
#include "core/services/notification_service.h"
#include "core/text_cut.h"
#include "core/timing.h"

#include <QTimer>

#include <algorithm>

namespace {

constexpr QStringView kClass = u"ChatProvider";

void log(const QString& text)
{
    Log::line(kClass, text);
}

const QString kNotConnected = QStringLiteral(
    "Le daemon n'est pas connecté. Revenez à l'accueil et cliquez sur \"Connecter le Daemon\".");
const QString kImagesOnlyBubble = QStringLiteral("(image jointe)");
const QString kImagesOnlyPrompt = QStringLiteral("(analyse ces images)");
const QString kEmptyReply = QStringLiteral("Réponse vide reçue de l'agent.");
const QString kGuardExpired =
    QStringLiteral("La réponse a pris trop de temps. Essaie de renvoyer ton message.");
const QString kStopped = QStringLiteral("⏹ Génération interrompue.");
const QString kBriefingDateKey = QStringLiteral("briefing_last_date");
const QString kNoticeKeyPrefix = QStringLiteral("oauth_migration_notice_v1_");

// Reply "result"."reply": a text, or nullopt when the reply is of another
// shape (logged).
std::optional<QString> replyText(const Json& reply)
{
    // A reply of the wrong shape becomes nullopt, so sendMessage shows it as kEmptyReply and the
    // briefing shows nothing, and no exception leaves their coroutines.
    try {
        return ReplyShape::text(ReplyShape::result(reply), "reply");
    } catch (const ReplyShape::Error& e) {
        log(QStringLiteral("Réponse inattendue de agent.chat : ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

QString todayText()
{
    // The text, such as "2026-07-09", is stored and later compared for equality with the current
    // day's, so a change of format would let a second briefing run on the day of the change.
    return Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QString ChatProvider::kBriefingPrompt = QStringLiteral(
    "Fais-moi un briefing ultra-court de ma situation du jour : devis en attente, factures "
    "impayées ou en retard, CA du mois, et si tu vois une action urgente à faire. Sois direct et "
    "chaleureux, 3-4 lignes max. Commence par \"Bonjour !\" et termine par une action concrète à "
    "proposer.");

const QString ChatProvider::kOauthNotice = QStringLiteral(
    "🔐 **Mise à jour de sécurité** : tes connexions Google Workspace et Microsoft 365 sont "
    "désormais liées à ton compte QUORVAL, et non plus au serveur. Si tu utilisais Gmail, Google "
    "Agenda ou Outlook, il faudra les autoriser à nouveau (une seule fois).\n\nRien d'urgent : je "
    "te "
    "proposerai l'autorisation automatiquement à la prochaine utilisation, ou tu peux le faire dès "
    "maintenant dans **Réglages → Intégrations**.");

QDateTime ChatProvider::_oauthMigrationDate()
{
    // Midnight in the machine's own time zone. An account created on 8 July 2026 at 23:00 gets the
    // notice, as does one created exactly at midnight; one created a second later does not.
    return QDateTime(QDate(2026, 7, 9), QTime(0, 0), Qt::LocalTime);
}

ChatProvider::ChatProvider(DaemonProvider& daemon, IdentityService* identity, QObject* parent)
    : QObject(parent), m_daemon(daemon),
      m_identity(identity ? identity : IdentityService::instance())
{
    QPointer<ChatProvider> self(this);
    // The slot holds a single handler, so assigning it replaces any earlier one. The QPointer
    // turns an event that comes after this holder's end into a no-op.
    m_daemon.onPushEvent = [self](const Json& event) {
        if (self)
            self->_handlePushEvent(event);
    };
    // Both signals may report the same change. onIdentityChanged compares uids, so the second
    // report does nothing.
    if (m_identity) {
        connect(m_identity, &IdentityService::idTokenChanged, this,
                &ChatProvider::onIdentityChanged);
        connect(m_identity, &IdentityService::accountStateChanged, this,
                &ChatProvider::onIdentityChanged);
    }
    // The baseline for onIdentityChanged. Without it, the first token report of an account already
    // signed in would look like a new account and reset the conversation.
    m_account = currentUid();
    // Right after construction, ahead of the work already queued.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_identity && IdentityService::instance()) {
                m_identity = IdentityService::instance(); // set by main after this holder existed
                connect(m_identity, &IdentityService::idTokenChanged, this,
                        &ChatProvider::onIdentityChanged);
                connect(m_identity, &IdentityService::accountStateChanged, this,
                        &ChatProvider::onIdentityChanged);
                // The account may have signed in before these connections existed, in which case
                // no signal would tell; this call compares the uids at once.
                onIdentityChanged();
            }
            loadHistory();
        },
        Qt::QueuedConnection);
}

ChatProvider::~ChatProvider()
{
    // The link outlives this holder in tests; its slot must not call a dead one.
    m_daemon.onPushEvent = nullptr;
}

QString ChatProvider::currentUid() const
{
    return m_identity ? m_identity->currentUid() : QString();
}

// A token report for the same account (a renewal) changes nothing: the
// conversation and its session stay. Only another account, or none, resets.
void ChatProvider::onIdentityChanged()
{
    const QString uid = currentUid();
    if (uid == m_account)
        return;
    m_account = uid;
    // The exchanges stay in the map until their requests return. Only the waiting ends here;
    // isCurrent later refuses their replies because the uid differs.
    for (auto& [seq, exchange] : m_exchanges)
        stopAwaiting(*exchange);
    // The old messages are not saved at this point: _historyKey already uses the new uid, so they
    // would be stored under the wrong account.
    m_model.reset({});
    m_sessionId = QStringLiteral("default");
    notify();
    if (!uid.isEmpty())
        loadHistory();
}

// ---------------------------------------------------------------------------
// Exchanges

bool ChatProvider::isThinking() const
{
    // Being in flight is not enough: an exchange whose guard expired, or whose session was left,
    // is still in the map but no longer awaited.
    return std::any_of(m_exchanges.begin(), m_exchanges.end(),
                       [](const auto& entry) { return entry.second->awaited; });
}

ChatProvider::ExchangePtr ChatProvider::beginExchange(bool briefing)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->seq = m_nextSeq++;
    // The uid and session are fixed at the start, since both may change before the reply comes;
    // isCurrent compares them with the values of that later moment.
    exchange->uid = currentUid();
    exchange->sessionId = m_sessionId;
    exchange->briefing = briefing;
    // A briefing has no guard, so a slow one never puts kGuardExpired into the conversation.
    if (!briefing) {
        exchange->guard = std::make_unique<QTimer>();
        exchange->guard->setSingleShot(true);
        // The timer captures the number and not the shared pointer: the exchange owns the timer,
        // so holding the exchange in its own slot would keep both alive for ever.
        const quint64 seq = exchange->seq;
        connect(exchange->guard.get(), &QTimer::timeout, this, [this, seq] { onReplyGuard(seq); });
        exchange->guard->start(Timing::forReadiness(m_replyGuard));
    }
    m_exchanges.emplace(exchange->seq, exchange);
    return exchange;
}

void ChatProvider::endExchange(const ExchangePtr& exchange)
{
    // The caller keeps its own shared pointer, so the exchange can still be examined after it has
    // left the map.
    stopAwaiting(*exchange);
    m_exchanges.erase(exchange->seq);
}

void ChatProvider::stopAwaiting(Exchange& exchange)
{
    exchange.awaited = false;
    if (exchange.guard)
        exchange.guard->stop();
}

bool ChatProvider::isCurrent(const Exchange& exchange) const
{
    // Leaving session A makes its pending reply stale, but returning to A before the reply comes
    // makes it current again, and it is shown. An exchange stopped by the user stays refused even
    // then.
    return !exchange.stopped && exchange.uid == currentUid() && exchange.sessionId == m_sessionId;
}

bool ChatProvider::onlyStaleExchangesInFlight() const
{
    // False when nothing is in flight: the answer is true only if at least one exchange exists and
    // none of them is current.
    bool stale = false;
    for (const auto& [seq, exchange] : m_exchanges) {
        if (isCurrent(*exchange))
            return false;
        stale = true;
    }
    return stale;
}

ChatProvider::Exchange* ChatProvider::stepOwner() const
{
    // Walks from the highest number down, so with two current exchanges the one begun last is
    // chosen. Null means that no exchange in flight belongs to the shown conversation.
    for (auto it = m_exchanges.rbegin(); it != m_exchanges.rend(); ++it) {
        if (isCurrent(*it->second))
            return it->second.get();
    }
    return nullptr;
}

void ChatProvider::onReplyGuard(quint64 seq)
{
    // Once endExchange has run, the number is no longer found and nothing happens. Otherwise the
    // exchange stays in the map after the timeout, which lets sendMessage still show a late reply.
    const auto it = m_exchanges.find(seq);
    if (it == m_exchanges.end() || !it->second->awaited)
        return;
    // The exchange is no longer waited for; a reply that still comes is shown.
    log(QStringLiteral("Timeout — reset du state isThinking"));
    _finalizeToolMessages(*it->second, QStringLiteral("error"));
    stopAwaiting(*it->second);
    _append(ChatMessage::error(kGuardExpired));
    notify();
    _saveHistory();
}

QCoro::Task<> ChatProvider::sendMessage(const QString& textIn, const QVariantList& imagesIn)
{
    // Both arguments are copied before the first suspension, because send does not wait and its
    // caller's values may be gone when the coroutine resumes.
    const QString text = textIn.trimmed();
    const QVariantList images = imagesIn;
    if (text.isEmpty() && images.isEmpty())
        co_return;
    if (!m_daemon.isConnected()) {
        _append(ChatMessage::error(kNotConnected));
        notify();
        co_return;
    }

    // These texts serve the shown bubble only. An image without "data" is missing from the bubble
    // but is still sent to the agent below.
    QStringList imageData;
    for (const QVariant& image : images) {
        const QString data = image.toMap().value(QStringLiteral("data")).toString();
        if (!data.isEmpty())
            imageData << data;
    }
    _append(ChatMessage::user(text.isEmpty() ? kImagesOnlyBubble : text, imageData));
    const ExchangePtr exchange = beginExchange(false);
    notify();
    // The message just appended is counted, so 1 means the first user message of this
    // conversation, and only that one names the session. Error and agent bubbles do not count,
    // while user messages restored from the history do.
    if (userMessageCount() == 1)
        renameInBackground(m_sessionId, titleFor(text));

    Json params = Json::object();
    // With images alone the agent receives an instruction to analyse them, while the bubble above
    // shows kImagesOnlyBubble.
    params["message"] = toStd(text.isEmpty() ? kImagesOnlyPrompt : text);
    if (!images.isEmpty()) {
        Json list = Json::array();
        for (const QVariant& image : images)
            list.push_back(JsonVariant::fromVariant(image)); // as passed in
        params["images"] = std::move(list);
    }

    QPointer<ChatProvider> self(this);
    std::optional<Json> reply;
    QString failure;
    try {
        reply = co_await m_daemon.sendMcpRequest(QStringLiteral("agent.chat"), std::move(params),
                                                 m_requestTimeout);
    } catch (const std::exception& e) {
        failure = RequestError::messageOf(e);
    }
    if (!self)
        co_return;

    // Ended before the test below, so that a refused reply also leaves the map and no longer
    // counts as in flight. A reply that comes after the guard expired passes the test and is added
    // below the timeout message.
    endExchange(exchange);
    if (!isCurrent(*exchange)) {
        log(QStringLiteral("Réponse d'un échange qui n'est plus affiché (arrêté, autre compte ou "
                           "autre session) : ignorée"));
        notify();
        co_return;
    }

    std::optional<QString> answer;
    // There is no reply only when the request threw. A reply without usable text still marks the
    // tool steps as "done", because the request itself succeeded, and then shows kEmptyReply.
    if (reply) {
        _finalizeToolMessages(*exchange, QStringLiteral("done"));
        answer = replyText(*reply);
        if (answer && !answer->isEmpty())
            _append(ChatMessage::agent(*answer));
        else
            _append(ChatMessage::error(kEmptyReply));
    } else {
        _finalizeToolMessages(*exchange, QStringLiteral("error"));
        _append(_errorMessage(failure));
    }
    notify();
    _saveHistory();
    // Only a reply with text raises a notification; errors stay within the conversation.
    if (answer && !answer->isEmpty())
        NotificationService::showTaskDone(*answer);
}

void ChatProvider::stopGeneration()
{
    if (!isThinking())
        return;
    // Every exchange still awaited is stopped; its reply, when it comes, is
    // dropped. Nothing is sent to the daemon.
    for (auto& [seq, exchange] : m_exchanges) {
        // An exchange whose guard already expired is not awaited, so it is not marked as stopped
        // and its late reply may still appear.
        if (exchange->awaited) {
            exchange->stopped = true;
            stopAwaiting(*exchange);
            _finalizeToolMessages(*exchange, QStringLiteral("error"));
        }
    }
    // One message for the whole stop, however many exchanges were ended.
    _append(ChatMessage::agent(kStopped));
    notify();
    _saveHistory();
}

QString ChatProvider::titleFor(const QString& trimmedText)
{
    return TextCut::shorten(trimmedText, kTitleMax, kTitleKept);
}

// The arguments are taken by value because sendMessage starts this without waiting and passes a
// temporary title; the coroutine keeps its own copies. A failure is only logged, since the message
// itself does not depend on the title.
QCoro::Task<> ChatProvider::renameInBackground(QString id, QString title)
{
    try {
        co_await m_daemon.renameSession(id, title);
    } catch (const std::exception& e) {
        log(QStringLiteral("Renommage de la session ignoré : ") + RequestError::messageOf(e));
    }
}

// ---------------------------------------------------------------------------
// Messages

void ChatProvider::_append(ChatMessage message)
{
    m_model.append(std::move(message));
}

void ChatProvider::_finalizeToolMessages(const Exchange& exchange, const QString& status)
{
    if (exchange.toolIds.isEmpty())
        return;
    // Only steps still "executing" and owned by this exchange change, so parallel exchanges do not
    // close each other's steps. A step set to "error" by the guard therefore keeps that status
    // when a late reply finalizes with "done".
    for (int row = 0; row < m_model.count(); ++row) {
        const ChatMessage& m = m_model.at(row);
        if (m.type() == ChatMessageType::toolUse && m.toolStatus() == QStringLiteral("executing") &&
            exchange.toolIds.contains(m.id()))
            m_model.replace(row, m.withStatus(status));
    }
}

ChatMessage ChatProvider::_errorMessage(const QString& text) const
{
    return ChatMessage::error(_friendlyError(text));
}

QString ChatProvider::_friendlyError(const QString& text)
{
    // The rows are tried from top to bottom and the first needle found decides, so the order
    // matters: "Clé absente (401)" gives the missing-key text and not the invalid-key one. The
    // comparison respects case, which is why both "Timeout" and "timeout" are listed. A text that
    // matches no row is shown whole behind a cross.
    struct Row {
        std::initializer_list<const char*> needles;
        const char* message;
    };
    static const Row rows[] = {
        {{"manquante", "absente", "GEMINI_API_KEY"},
         "⚙️ Clé API Gemini non configurée dans le daemon.\nCréez .env depuis .env.example "
         "et "
         "relancez le daemon."},
        {{"401", "API_KEY_INVALID", "invalide"},
         "🔑 Clé API Gemini invalide ou expirée.\nVérifiez GEMINI_API_KEY dans votre fichier .env."},
        {{"429", "quota"},
         "⏳ Quota Gemini atteint. Attendez quelques instants avant de réessayer."},
        {{"Timeout", "timeout"},
         "⏱ L'agent a mis trop de temps à répondre (réseau ou trop d'outils ?)."},
        {{"Daemon non connecté", "connexion"},
         "🔌 Connexion au daemon perdue. Rechargez la page ou relancez le daemon."},
    };
    for (const Row& row : rows) {
        for (const char* needle : row.needles) {
            if (text.contains(QString::fromUtf8(needle), Qt::CaseSensitive))
                return QString::fromUtf8(row.message);
        }
    }
    return QStringLiteral("❌ ") + text;
}

int ChatProvider::userMessageCount() const
{
    return int(
        std::count_if(m_model.messages().begin(), m_model.messages().end(),
                      [](const ChatMessage& m) { return m.type() == ChatMessageType::user; }));
}

int ChatProvider::lastToolRow(const QString& name) const
{
    // Searches from the end, so the latest use of a tool is found when it ran several times; -1
    // means there is none.
    for (int row = m_model.count() - 1; row >= 0; --row) {
        if (m_model.at(row).isTool(name))
            return row;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Sessions and the local history

QString ChatProvider::_historyKey(const QString& sessionId) const
{
    // Session "default" gives "chat_history_guest_default" when signed out. The uid is read at
    // each call, so a save or load must run while the account it concerns is the current one.
    const QString uid = currentUid();
    return QStringLiteral("chat_history_") + (uid.isEmpty() ? QStringLiteral("guest") : uid) +
           u'_' + sessionId;
}

namespace {

void logUnsaved(const std::exception& e)
{
    Log::line(u"ChatProvider", QStringLiteral("Impossible de sauvegarder l'historique : ") +
                                   QString::fromUtf8(e.what()));
}

// Awaits the file write apart, so that a switch of session does not wait for
// it; it may end after the provider.
QCoro::Task<> logIfUnsaved(Completion<> written)
{
    try {
        co_await written.wait();
    } catch (const std::exception& e) {
        logUnsaved(e);
    }
}

} // namespace

// Saved at every change: the store writes its file once per burst of them.
QCoro::Task<> ChatProvider::_saveHistory()
{
    // This handler takes what is thrown while encoding or while handing over the text; a failure
    // of the write itself arrives later, in logIfUnsaved. That task is not awaited, so awaiting
    // _saveHistory does not mean the file is written.
    try {
        logIfUnsaved(Preferences::instance().setStringDeferred(
            _historyKey(m_sessionId), ChatHistory::encode(m_model.messages())));
    } catch (const std::exception& e) {
        logUnsaved(e);
    }
    co_return;
}

QCoro::Task<> ChatProvider::loadHistory()
{
    try {
        const std::optional<QString> stored =
            Preferences::instance().getString(_historyKey(m_sessionId));
        // With nothing stored, the shown messages stay as they are. onIdentityChanged and
        // switchSession therefore empty the model before they call this.
        if (!stored || stored->isEmpty())
            co_return;
        ChatHistory::Decoded decoded = ChatHistory::decode(*stored);
        // An entry that does not read is left out; the others are kept.
        for (const QString& problem : std::as_const(decoded.skipped))
            log(QStringLiteral("Impossible de charger l'historique : ") + problem);
        if (decoded.messages.empty())
            co_return;
        const size_t count = decoded.messages.size();
        m_model.reset(std::move(decoded.messages));
        notify();
        log(QStringLiteral("Historique rechargé : %1 messages").arg(count));
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible de charger l'historique : ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ChatProvider::switchToSession(const QString& id)
{
    co_await switchSession(id, true);
}

QCoro::Task<> ChatProvider::switchSession(const QString& idIn, bool saveCurrent)
{
    const QString id = idIn;
    // The save must come before m_sessionId changes, because the key is built from it; afterwards
    // the old messages would be stored under the new session.
    if (saveCurrent)
        co_await _saveHistory();
    m_sessionId = id;
    m_model.reset({});
    // The requests of the session being left run on, but they no longer make isThinking true in
    // the new one.
    for (auto& [seq, exchange] : m_exchanges)
        stopAwaiting(*exchange);
    notify();
    co_await loadHistory();
}

void ChatProvider::removeStoredHistory(const QString& sessionId)
{
    try {
        Preferences::instance().remove(_historyKey(sessionId));
    } catch (const std::exception& e) {
        log(QStringLiteral("Impossible d'effacer l'historique : ") + QString::fromUtf8(e.what()));
    }
}

void ChatProvider::clearHistory()
{
    m_model.reset({});
    notify();
    removeStoredHistory(m_sessionId);
    if (m_daemon.isConnected()) {
        // The lambda captures nothing and receives the link as a parameter: a coroutine's
        // parameters live in its frame, whereas captures would die with this temporary lambda at
        // the first suspension. It also uses nothing of the provider, which may be gone when the
        // reply comes.
        [](DaemonProvider& daemon) -> QCoro::Task<> {
            try {
                co_await daemon.sendMcpRequest(QStringLiteral("conversation.clear"),
                                               Json::object());
            } catch (const std::exception&) {
                // ignored: the shown conversation is already empty
            }
        }(m_daemon);
    }
}

void ChatProvider::failAction(const std::exception& e)
{
    // The text is stored before the two signals go out, so a slot that reads the last error finds
    // this one.
    m_lastError = RequestError::withoutExceptionPrefix(RequestError::messageOf(e));
    log(QStringLiteral("Action de session en échec : ") + m_lastError);
    notify();
    Q_EMIT actionFailed(m_lastError);
}

QCoro::Task<bool> ChatProvider::daemonStep(QCoro::Task<> step)
{
    // True means both that the step succeeded and that this holder still exists, so callers may
    // use their members after true and must return at once after false. The failure is reported
    // here, so they need not report it again.
    QPointer<ChatProvider> self(this);
    try {
        co_await std::move(step);
    } catch (const std::exception& e) {
        if (self)
            failAction(e);
        co_return false;
    }
    co_return !self.isNull();
}

QCoro::Task<bool> ChatProvider::_switchSession(const QString& idIn)
{
    const QString id = idIn;
    if (!m_daemon.isConnected())
        co_return false;
    m_lastError.clear();
    // Three cases: another session than the daemon's active one is switched there first; the
    // active one that is also shown needs nothing and gives false; the active one that is not
    // shown only changes the conversation below.
    if (id != m_daemon.activeSessionId()) {
        if (!co_await daemonStep(m_daemon.switchToSession(id)))
            co_return false;
    } else if (id == m_sessionId) {
        co_return false;
    }
    // Also when only the conversation shows another session than the daemon.
    co_await switchToSession(id);
    co_return true;
}

QCoro::Task<bool> ChatProvider::_newSession()
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<ChatProvider> self(this);
    m_lastError.clear();
    QString id;
    try {
        const Json session = co_await m_daemon.createNewSession();
        id = ReplyShape::text(session, "id");
        // An empty id is thrown so that it takes the same path as a missing one or a refused
        // request: failAction and false. The conversation stays on the old session in each case.
        if (id.isEmpty())
            throw RequestError::general(QStringLiteral("Réponse invalide du daemon à session.new"));
    } catch (const std::exception& e) {
        if (self)
            failAction(e);
        co_return false;
    }
    if (!self)
        co_return false;
    co_await switchToSession(id);
    co_return true;
}

QCoro::Task<bool> ChatProvider::_renameSession(const QString& id, const QString& title)
{
    const QString newId = id;
    // A title of spaces alone becomes empty and is refused without a request, and the last error
    // is left as it was.
    const QString newTitle = title.trimmed();
    if (newTitle.isEmpty())
        co_return false;
    m_lastError.clear();
    co_return co_await daemonStep(m_daemon.renameSession(newId, newTitle));
}

QCoro::Task<bool> ChatProvider::_clearSession(const QString& idIn)
{
    const QString id = idIn;
    m_lastError.clear();
    if (!co_await daemonStep(m_daemon.clearSession(id)))
        co_return false;
    // The dialog announced the history as erased: the local copy goes too.
    removeStoredHistory(id);
    // The shown session is only emptied, with no switch and no save. If the daemon's active
    // session was cleared while another is shown, the conversation moves to it, and
    // switchToSession saves the one being left.
    if (id == m_sessionId) {
        m_model.reset({});
        notify();
    } else if (id == m_daemon.activeSessionId()) {
        co_await switchToSession(id);
    }
    co_return true;
}

QCoro::Task<bool> ChatProvider::_deleteSession(const QString& idIn)
{
    const QString id = idIn;
    m_lastError.clear();
    // Read before the request, because the link may name another active session once the deletion
    // is done.
    const bool wasActive = id == m_daemon.activeSessionId();
    if (!co_await daemonStep(m_daemon.deleteSession(id)))
        co_return false;
    removeStoredHistory(id);
    // A deleted session that is shown is not saved back on the way out.
    if (id == m_sessionId)
        co_await switchSession(QStringLiteral("default"), false);
    else if (wasActive)
        co_await switchToSession(QStringLiteral("default"));
    co_return true;
}

// ---------------------------------------------------------------------------
// Briefing and notice

QCoro::Task<> ChatProvider::triggerDailyBriefing()
{
    // Any message blocks the briefing, even an error bubble, so it never lands in a conversation
    // that had already begun.
    if (!m_daemon.isConnected() || m_model.count() > 0)
        co_return;
    // One briefing at a time.
    for (const auto& [seq, exchange] : m_exchanges) {
        if (exchange->briefing)
            co_return;
    }
    // Kept from before the request: a briefing asked for at 23:59 and answered after midnight is
    // recorded for the day it was asked, so the new day still gets its own.
    const QString today = todayText();
    try {
        if (Preferences::instance().getString(kBriefingDateKey) == today)
            co_return;
    } catch (const std::exception& e) {
        // An unreadable date does not stop the briefing; it runs as if none had been recorded.
        log(QStringLiteral("Date du dernier briefing illisible : ") + QString::fromUtf8(e.what()));
    }

    const ExchangePtr exchange = beginExchange(true);
    notify();
    Json params = Json::object();
    params["message"] = toStd(kBriefingPrompt);
    QPointer<ChatProvider> self(this);
    std::optional<Json> reply;
    try {
        reply = co_await m_daemon.sendMcpRequest(QStringLiteral("agent.chat"), std::move(params));
    } catch (const std::exception& e) {
        if (self)
            log(QStringLiteral("Briefing indisponible : ") + RequestError::messageOf(e));
    }
    if (!self)
        co_return;

    endExchange(exchange);
    if (!isCurrent(*exchange)) {
        notify();
        co_return;
    }
    if (reply) {
        _finalizeToolMessages(*exchange, QStringLiteral("done"));
        const std::optional<QString> text = replyText(*reply);
        // The date is recorded only for a reply with text. After a failure or an empty reply, a
        // later call on the same day may try again.
        if (text && !text->isEmpty()) {
            _append(ChatMessage::agent(*text));
            try {
                Preferences::instance().setString(kBriefingDateKey, today);
            } catch (const std::exception& e) {
                log(QStringLiteral("Date du briefing non enregistrée : ") +
                    QString::fromUtf8(e.what()));
            }
            NotificationService::showDailyBriefing(*text);
        }
    } else {
        // A failed briefing adds no error bubble: the user did not ask for it, so only its tool
        // steps are closed.
        _finalizeToolMessages(*exchange, QStringLiteral("error"));
    }
    notify();
    _saveHistory();
}

QCoro::Task<> ChatProvider::showOauthMigrationNoticeIfNeeded()
{
    if (!m_daemon.isConnected() || !m_identity)
        co_return;
    const std::optional<IdentityUser> user = m_identity->currentUser();
    // Without a valid creation time the account cannot be placed before or after the migration
    // date, so no notice is shown.
    if (!user || user->uid.isEmpty() || !user->creationTime.isValid())
        co_return;
    if (user->creationTime > _oauthMigrationDate())
        co_return;
    const QString key = kNoticeKeyPrefix + user->uid;
    try {
        if (Preferences::instance().getBool(key).value_or(false))
            co_return;
    } catch (const std::exception& e) {
        log(QStringLiteral("Indicateur de la notice illisible : ") + QString::fromUtf8(e.what()));
    }
    // Shown first and recorded afterwards: if the flag cannot be stored, the notice comes again at
    // a later call and is not lost.
    _append(ChatMessage::agent(kOauthNotice));
    notify();
    _saveHistory();
    try {
        Preferences::instance().setBool(key, true);
    } catch (const std::exception& e) {
        log(QStringLiteral("Indicateur de la notice non enregistré : ") +
            QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ChatProvider::briefingThenNotice()
{
    QPointer<ChatProvider> self(this);
    // The order matters: the notice adds a message, and triggerDailyBriefing does nothing once the
    // conversation holds one. The pointer is checked between the two because the briefing may have
    // outlived this holder.
    co_await triggerDailyBriefing();
    if (self)
        co_await showOauthMigrationNoticeIfNeeded();
}

// ---------------------------------------------------------------------------
// For QML

void ChatProvider::send(const QString& text, const QVariantList& images)
{
    // The returned task is dropped here and in the functions below. A QCoro coroutine is not
    // cancelled by that; it runs on by itself, and its outcome shows through the model, the
    // signals and the last error.
    sendMessage(text, images);
}

void ChatProvider::startDailyBriefing()
{
    briefingThenNotice();
}

void ChatProvider::openSession(const QString& id)
{
    _switchSession(id);
}

void ChatProvider::newSession()
{
    _newSession();
}

void ChatProvider::renameSession(const QString& id, const QString& title)
{
    _renameSession(id, title);
}

void ChatProvider::clearSession(const QString& id)
{
    _clearSession(id);
}

void ChatProvider::deleteSession(const QString& id)
{
    _deleteSession(id);
}

bool ChatProvider::isOpenableLink(const QUrl& url)
{
    return LinkPolicy::mayOpen(url);
}

bool ChatProvider::openLink(const QString& address)
{
    // Strict mode makes a malformed address an invalid QUrl, where the default mode would try to
    // repair it, so the policy judges the address as it was written.
    const QUrl url(address, QUrl::StrictMode);
    if (!isOpenableLink(url)) {
        log(QStringLiteral("Lien non ouvert (seuls http, https et mailto le sont) : ") +
            TextCut::shorten(address, 80, 80));
        return false;
    }
    LinkPolicy::open(url);
    return true;
}
