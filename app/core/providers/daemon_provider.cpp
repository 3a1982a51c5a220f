// DaemonProvider: the address, connecting (with the local start), the
// heartbeat, closing, requests and the dispatch of incoming frames. The
// identification and the sessions have files of their own.

#include "daemon_provider.h"

#include "daemon_frame.h"
#include "daemon_frame_queue.h"
#include "core/json_document.h"

#include "core/build_config.h"
#include "core/platform/daemon_socket.h"
#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/platform/preferences.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QUrl>

namespace {

constexpr QStringView kClass = u"DaemonProvider";

void log(const QString& text)
{
    Log::line(kClass, text);
}

} // namespace

DaemonProvider::DaemonProvider(IdentityService* identity, QObject* parent)
    : QObject(parent), m_identity(identity ? identity : IdentityService::instance()),
      m_host(QString::fromUtf8(BuildConfig::defaultDaemonHost)),
      m_port(BuildConfig::defaultDaemonPort), m_useTls(BuildConfig::defaultDaemonTls)
{
    // The queue calls dispatch() in arrival order, either from within push() or later, once a
    // worker has read a large frame.
    m_frames = new DaemonFrameQueue(
        m_pending.documentIds(),
        [this](DaemonFrame&& frame, const QByteArray& utf8) { dispatch(std::move(frame), utf8); },
        this);
    m_watchdog.setSingleShot(true);
    QObject::connect(&m_watchdog, &QTimer::timeout, this, &DaemonProvider::onPingMissed);
    // Runs at the next turn of the event loop, so the creator can finish its own set-up first. A
    // connect() made before then calls start() itself, and this call then does nothing.
    QTimer::singleShot(0, this, &DaemonProvider::start);
}

DaemonProvider::~DaemonProvider()
{
    if (!m_disposed)
        dispose();
    // The queue is a child object, which ~QObject would delete only after the members of this
    // class, m_pending among them, are gone.
    delete m_frames; // before the table its frames are delivered to
}

// ---------------------------------------------------------------------------
// Address and start-up

QString DaemonProvider::daemonUrl() const
{
    if (m_useTls) {
        const QString port = m_port == 443 ? QString() : QStringLiteral(":%1").arg(m_port);
        return QStringLiteral("wss://") + m_host + port + QStringLiteral("/ws");
    }
    return QStringLiteral("ws://%1:%2/ws").arg(m_host).arg(m_port);
}

void DaemonProvider::start()
{
    if (m_started)
        return;
    // Set before the rest, because onAccountState() below may call connect(), which calls start()
    // again.
    m_started = true;
    loadSavedUrl();
    if (!m_identity)
        m_identity = IdentityService::instance(); // set by main after this holder existed
    if (!m_identity)
        return;
    QObject::connect(m_identity, &IdentityService::accountStateChanged, this,
                     &DaemonProvider::onAccountState);
    onAccountState(); // the account stream reports the current state on subscription
}

void DaemonProvider::loadSavedUrl()
{
    try {
        Preferences& prefs = Preferences::instance();
        // A key that was never stored leaves the built-in default in place, each of the three on
        // its own.
        if (auto host = prefs.getString(QStringLiteral("daemon_host")))
            m_host = *host;
        if (auto port = prefs.getInt(QStringLiteral("daemon_port")))
            m_port = int(*port);
        if (auto tls = prefs.getBool(QStringLiteral("daemon_use_tls")))
            m_useTls = *tls;
    } catch (const std::exception& e) {
        log(QStringLiteral("Adresse enregistrée illisible : ") + RequestError::textOf(e));
        return;
    }
    Q_EMIT changed();
}

void DaemonProvider::onAccountState()
{
    // No account closes the link, an account other than the identified one reopens it, and an
    // account without a link opens one. The same account reported again on a live link changes
    // nothing.
    const QString uid = m_identity ? m_identity->currentUid() : QString();
    if (uid.isEmpty()) {
        disconnect();
        return;
    }
    if (m_connected && m_identifiedUid && *m_identifiedUid != uid) {
        log(QStringLiteral("Changement de compte → reconnexion"));
        reconnectForAccountChange();
        return;
    }
    if (!m_connected)
        connect();
}

QCoro::Task<> DaemonProvider::setDaemonUrl(const QString& host, int port, bool useTls)
{
    // Compared before the members are overwritten. Saving the same address again thus leaves a
    // live link alone, while a changed one closes it; the new address is used by the next
    // connect().
    const bool addressChanged = host != m_host || port != m_port || useTls != m_useTls;
    m_host = host;
    m_port = port;
    m_useTls = useTls;
    try {
        Preferences& prefs = Preferences::instance();
        prefs.setString(QStringLiteral("daemon_host"), host);
        prefs.setInt(QStringLiteral("daemon_port"), port);
        prefs.setBool(QStringLiteral("daemon_use_tls"), useTls);
    } catch (const std::exception& e) {
        // A failed save is only logged: the new address still holds for this run.
        log(QStringLiteral("Adresse non enregistrée : ") + RequestError::textOf(e));
    }
    if (addressChanged && m_connected)
        disconnect();
    Q_EMIT changed();
    log(QStringLiteral("URL mise à jour → ") + daemonUrl());
    co_return;
}

// ---------------------------------------------------------------------------
// Connecting

void DaemonProvider::connectInBackground()
{
    connect();
}

QCoro::Task<> DaemonProvider::connect()
{
    start(); // a caller right after construction still uses the stored address
    // An attempt that a disconnect() overtook is not shared: it ends failed,
    // and this caller gets a fresh attempt once it has.
    if (!m_connectAttempt || m_connectAttempt->epoch != m_epoch) {
        auto previous = std::move(m_connectAttempt);
        auto attempt = std::make_shared<ConnectAttempt>();
        attempt->epoch = m_epoch;
        m_connectAttempt = attempt;
        // Taken before the start, since runConnect() runs at once up to its first wait and may
        // even end there, clearing m_connectAttempt. Its task is not awaited: it runs on by
        // itself, and `done` wakes this caller together with those who joined the attempt.
        Completion<> done = attempt->done;
        runConnect(attempt, previous);
        co_await done.wait();
        co_return;
    }
    Completion<> done = m_connectAttempt->done;
    co_await done.wait();
}

QCoro::Task<> DaemonProvider::runConnect(std::shared_ptr<ConnectAttempt> attempt,
                                         std::shared_ptr<ConnectAttempt> previous)
{
    QPointer<DaemonProvider> self(this);
    // The overtaken attempt may still be inside tryConnect(), which replaces and clears m_channel,
    // so the two must not run side by side. The epoch is compared again afterwards, as another
    // disconnect() may have come during this wait.
    if (previous && !previous->done.isDone())
        co_await previous->done.wait();
    if (self && attempt->epoch == m_epoch)
        co_await connectInner(attempt->epoch);
    // A newer attempt may have taken the place already, and must keep it.
    if (self && m_connectAttempt == attempt)
        m_connectAttempt.reset();
    // Completed even when the provider is gone, or its waiters would hang. It comes after the
    // reset, so that a waiter who calls connect() again gets a new attempt instead of this
    // finished one.
    attempt->done.complete();
}

// Tries once, and for a local address starts the daemon and tries again. Failure is not thrown to
// the callers of connect(): they find it in m_connected.
QCoro::Task<> DaemonProvider::connectInner(quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    if (m_connected)
        co_return;
    if (co_await tryConnect(epoch))
        co_return;
    // `self` is tested first, since the epoch and the host are members. A changed epoch means that
    // disconnect() was called meanwhile, and a closed link must not start a daemon.
    if (!self || epoch != m_epoch || !DaemonLauncher::isLocalHost(m_host))
        co_return;
    log(QStringLiteral("Connexion locale échouée → auto-lancement daemon..."));
    if (!tryAutoLaunchDaemon())
        co_return;
    // A daemon just created needs time before it listens, hence a pause ahead of each try. A
    // disconnect() during the pause ends the loop.
    for (int i = 0; i < kLaunchRetries; ++i) {
        co_await pauseFor(Timing::scaled(kLaunchRetryPause));
        if (!self || epoch != m_epoch)
            co_return;
        if (co_await tryConnect(epoch))
            co_return;
        if (!self)
            co_return;
    }
}

// Turns the socket's signals into one awaited result: true once connected, false on an error or a
// close, none at the time-out. The handlers are in place before open(), so a failure reported at
// once is not missed.
QCoro::Task<bool> DaemonProvider::openSocket(DaemonSocket* socket, quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    QPointer<DaemonSocket> guard(socket);
    Completion<bool> opened;
    const auto c1 = QObject::connect(socket, &DaemonSocket::connected, socket,
                                     [opened]() mutable { opened.complete(true); });
    const auto c2 = QObject::connect(socket, &DaemonSocket::disconnected, socket,
                                     [opened]() mutable { opened.complete(false); });
    const auto c3 = QObject::connect(socket, &DaemonSocket::errorOccurred, socket,
                                     [opened](const QString&) mutable { opened.complete(false); });
    // Kept as members so that disconnect() can end the wait below from outside, by completing it
    // with false.
    m_opening = socket;
    m_openingDone = opened;
    socket->open(QUrl(daemonUrl()));

    // A peer that accepts the connection and never completes the handshake
    // must not hold connect() (and everyone sharing it) for ever. A wait on
    // readiness: however short the run's other durations, a busy machine
    // opens a socket no faster.
    const std::optional<bool> result =
        co_await opened.waitFor(Timing::forReadiness(kOpenTimeout));
    // These handlers served the opening only; tryConnect() attaches the lasting ones. If the
    // socket was deleted during the wait, its connections went with it.
    if (guard) {
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        QObject::disconnect(c3);
    }
    if (!self)
        co_return false;
    // disconnect() has cleared both already when it was what ended the wait.
    if (m_opening == socket) {
        m_opening = nullptr;
        m_openingDone.reset();
    }
    if (!result) {
        log(QStringLiteral("Ouverture du socket sans réponse après %1s → abandon")
                .arg(std::chrono::seconds(kOpenTimeout).count()));
        co_return false;
    }
    // A disconnect() while the socket was opening wins.
    co_return *result&& epoch == m_epoch&& guard && guard->isOpen();
}

QCoro::Task<bool> DaemonProvider::tryConnect(quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    // Cut before the old socket goes: a late close signal from it would reach onDone() and fail
    // the requests of the new link.
    unsubscribe();
    if (m_channel)
        m_channel->deleteLater();
    m_channel = nullptr;

    auto* socket = new DaemonSocket(this);
    socket->setMaxMessageBytes(kSocketMessageCap);
    bool ok = co_await openSocket(socket, epoch);
    if (!self)
        co_return false;
    if (!ok) {
        socket->abort();
        socket->deleteLater();
        m_connected = false;
        Q_EMIT changed();
        co_return false;
    }

    m_channel = socket;
    // Set before the link is proven, because startRequest() refuses to send while it is false and
    // the ping below goes through it. The failure path takes it back, and changed() is emitted
    // only once the outcome is known.
    m_connected = true;
    subscribe(socket);
    resetWatchdog();
    try {
        // An open socket does not show that a daemon answers behind it. An error reply or a missed
        // deadline throws, and lands in the clean-up below.
        co_await sendMcpRequest(QStringLiteral("ping"), Json::object());
        if (!self)
            co_return false;
        // A disconnect() came during the wait. Throwing sends this case through the same clean-up
        // as a failed ping.
        if (epoch != m_epoch)
            throw RequestError::general(QStringLiteral("Connexion fermée"));
        co_await sendAuthIdentify();
        if (!self)
            co_return false;
        if (epoch != m_epoch || !m_connected)
            throw RequestError::general(QStringLiteral("Connexion fermée"));
    } catch (const std::exception& e) {
        if (!self)
            co_return false;
        log(QStringLiteral("Connexion échouée : ") + RequestError::textOf(e));
        // disconnect() closes the channel but leaves m_channel set, so the socket is still dropped
        // here after one.
        if (m_channel == socket) {
            unsubscribe();
            socket->close();
            m_channel = nullptr;
            socket->deleteLater();
        }
        m_connected = false;
        Q_EMIT changed();
        co_return false;
    }

    Q_EMIT changed();
    sendFirebaseToken();
    loadSessions();
    followTokenChanges();
    co_return true;
}

void DaemonProvider::subscribe(DaemonSocket* socket)
{
    m_subscription.push_back(QObject::connect(socket, &DaemonSocket::textMessageReceived, this,
                                              &DaemonProvider::onMessage));
    m_subscription.push_back(QObject::connect(socket, &DaemonSocket::binaryMessageReceived, this,
                                              &DaemonProvider::onBinaryMessage));
    // After the frames received before them, which may still be read.
    m_subscription.push_back(QObject::connect(socket, &DaemonSocket::disconnected, this, [this] {
        m_frames->afterFrames([this] { onDone(); });
    }));
    m_subscription.push_back(
        QObject::connect(socket, &DaemonSocket::errorOccurred, this, [this](const QString& error) {
            // The text is copied into the action, which may run long after the signal, once a
            // large frame ahead of it has been read.
            m_frames->afterFrames([this, error] { onError(error); });
        }));
}

void DaemonProvider::unsubscribe()
{
    for (const auto& c : m_subscription)
        QObject::disconnect(c);
    m_subscription.clear();
}

// ---------------------------------------------------------------------------
// Heartbeat

void DaemonProvider::resetWatchdog()
{
    // Called when a link opens and at each "ping" event from the daemon. Other frames do not
    // restart the timer, so it measures the silence of those pings and not of the link as a whole.
    m_watchdog.stop();
    m_missedPings = 0;
    m_watchdog.start(Timing::forReadiness(kHeartbeatPeriod));
}

void DaemonProvider::stopWatchdog()
{
    m_watchdog.stop();
    m_missedPings = 0;
}

void DaemonProvider::onPingMissed()
{
    ++m_missedPings;
    log(QStringLiteral("Heartbeat manqué (%1/%2)")
            .arg(m_missedPings)
            .arg(kMissedPingsBeforeReconnect));
    if (m_missedPings < kMissedPingsBeforeReconnect) {
        // The timer is single-shot and is started again here without resetWatchdog(), which would
        // set the count back to zero and keep it from ever reaching the limit.
        m_watchdog.start(Timing::forReadiness(kHeartbeatPeriod));
        return;
    }
    log(QStringLiteral("%1 pings manqués → reconnexion auto").arg(kMissedPingsBeforeReconnect));
    triggerReconnect();
}

QCoro::Task<> DaemonProvider::triggerReconnect()
{
    // The flag covers the pause and the attempt, so a second trigger meanwhile adds nothing. One
    // attempt is made; a failed one is not repeated here.
    if (m_reconnecting)
        co_return;
    QPointer<DaemonProvider> self(this);
    m_reconnecting = true;
    log(QStringLiteral("Reconnexion en arrière-plan..."));
    disconnect();
    // Read after disconnect(), which raises it itself. From epoch 4 the call gives 5, and 5 is
    // kept; a sign-out during the pause makes it 6, and no connection is made.
    const quint64 epoch = m_epoch;
    co_await pauseFor(Timing::scaled(kReconnectPause));
    if (!self)
        co_return;
    // A disconnect during the pause (a sign-out, a new address) wins.
    if (epoch == m_epoch)
        co_await connect();
    else
        log(QStringLiteral("Reconnexion annulée : le lien a été fermé entre-temps"));
    if (self)
        m_reconnecting = false;
}

QCoro::Task<> DaemonProvider::reconnectForAccountChange()
{
    // The account state may be reported again while this runs. The disconnect() below also moves
    // the epoch, so a triggerReconnect() still in its pause gives way to this one.
    if (m_accountReconnecting)
        co_return;
    QPointer<DaemonProvider> self(this);
    m_accountReconnecting = true;
    disconnect();
    co_await connect();
    if (self)
        m_accountReconnecting = false;
}

// ---------------------------------------------------------------------------
// Closing

void DaemonProvider::onDone()
{
    // The peer closed the link. The epoch stays as it is, unlike in disconnect(), and the stopped
    // watchdog starts no reconnection.
    stopWatchdog();
    // False before the requests fail, so that a waiter resumed by its failure and sending again is
    // refused at once.
    m_connected = false;
    m_pending.failAll(std::make_exception_ptr(
        RequestError::general(QStringLiteral("Connexion WebSocket fermée"))));
    Q_EMIT changed();
}

void DaemonProvider::onError(const QString& error)
{
    // Same steps as onDone(), but the waiting requests receive a transport error with the socket's
    // own text.
    stopWatchdog();
    m_connected = false;
    m_pending.failAll(std::make_exception_ptr(RequestError::transport(error)));
    Q_EMIT changed();
}

void DaemonProvider::disconnect()
{
    // Every attempt in progress compares its own epoch with this one after a wait, and gives up
    // when they differ. It is raised even when no link is open, which is what cancels a pending
    // reconnection.
    ++m_epoch;
    stopWatchdog();
    QObject::disconnect(m_tokenSubscription);
    m_tokenSubscription = {};
    // Before close(), so that closing our own socket does not come back through onDone().
    unsubscribe();
    m_frames->clear(); // what the closed link sent still unread goes with it
    if (m_channel)
        m_channel->close();
    m_connected = false;
    m_identifiedUid.reset();
    m_sessions.clear();
    m_activeSessionId = QStringLiteral("default");

    // Requests waiting for an identification of the closed link go on (and
    // fail as not connected) instead of waiting for it.
    std::optional<Completion<>> identify = std::move(m_identify);
    // Moving from an optional leaves it engaged, so it must be emptied explicitly:
    // sendMcpRequest() would otherwise go on queuing requests behind an identification that is
    // over.
    m_identify.reset();
    m_pending.failAll(
        std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
    if (identify)
        identify->complete();
    Q_EMIT changed();

    // Last, since this resumes the attempt that was opening a socket: it
    // ends failed at once (and drops that socket) instead of at its time-out.
    if (m_openingDone) {
        // Copied out and the members cleared first, since completing may resume openSocket()
        // within this call.
        Completion<bool> opening = *m_openingDone;
        m_openingDone.reset();
        m_opening = nullptr;
        opening.complete(false);
    }
}

void DaemonProvider::dispose()
{
    // Keeps the destructor from disposing twice, and onEvent() from announcing a tool afterwards.
    m_disposed = true;
    stopWatchdog();
    disconnect();
    if (m_identity)
        QObject::disconnect(m_identity, nullptr, this, nullptr);
    // Releases the listeners of changed() and toolDoneEvents().
    QObject::disconnect(this, nullptr, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Requests and frames

void DaemonProvider::sendRaw(const Json& message)
{
    // Nothing is registered and no reply is expected; without a channel the message is dropped
    // silently.
    if (!m_channel)
        return;
    m_channel->sendText(JsonUtil::dumpUtf8(message));
}

// Not a coroutine itself: the one that waits keeps in its frame only what
// lives across the wait (the frame is allocated per request, thousands of
// them may be in flight, and it is read again when the reply comes).
QCoro::Task<Json> DaemonProvider::sendMcpRequest(const QString& method, Json params,
                                                 std::chrono::milliseconds timeout)
{
    // m_identify is set while an identification is under way. Requests made then wait for it, and
    // others are sent within this call.
    if (m_identify)
        return sendAfterIdentification(method, std::move(params), timeout);
    return awaitReply(method, std::move(params), timeout);
}

// `method` is taken by value here, because it is used only after a wait, when the caller's string
// may be gone.
QCoro::Task<Json> DaemonProvider::sendAfterIdentification(QString method, Json params,
                                                          std::chrono::milliseconds timeout)
{
    co_await waitForIdentification();
    co_return co_await awaitReply(method, std::move(params), timeout);
}

// `method` and `params` are used before the first wait only (a coroutine
// runs at once up to it), while the caller's still exist.
QCoro::Task<Json> DaemonProvider::awaitReply(const QString& method, Json&& params,
                                             std::chrono::milliseconds timeout)
{
    // A reply, the deadline, or the link's failure ends the wait; each of
    // them has removed the entry already.
    PendingRequests::ReplySlot slot;
    // The slot lives in this coroutine's frame and so stays in place until the outcome comes. When
    // the link is down this throws before anything is registered.
    startRequest(method, std::move(params), timeout, slot);
    co_await slot.outcome();
    throwIfErrorReply(slot.reply());
    co_return std::move(slot.reply());
}

QCoro::Task<JsonUtil::Document>
DaemonProvider::sendMcpRequestDocument(const QString& method, Json params,
                                       std::chrono::milliseconds timeout)
{
    if (m_identify)
        return documentAfterIdentification(method, std::move(params), timeout);
    return awaitDocument(method, std::move(params), timeout);
}

QCoro::Task<JsonUtil::Document>
DaemonProvider::documentAfterIdentification(QString method, Json params,
                                            std::chrono::milliseconds timeout)
{
    co_await waitForIdentification();
    co_return co_await awaitDocument(method, std::move(params), timeout);
}

QCoro::Task<JsonUtil::Document> DaemonProvider::awaitDocument(const QString& method,
                                                              Json&& params,
                                                              std::chrono::milliseconds timeout)
{
    PendingRequests::ReplySlot slot;
    // Must come before the request is registered, since the reading of the reply depends on it: a
    // tree is built unless the waiter keeps the document.
    slot.keepDocument();
    startRequest(method, std::move(params), timeout, slot);
    co_await slot.outcome();
    throwIfErrorReply(slot.document().root());
    co_return std::move(slot.document());
}

QCoro::Task<> DaemonProvider::waitForIdentification()
{
    QPointer<DaemonProvider> self(this);
    // Callers have checked that m_identify is set. The copy is needed because disconnect() empties
    // the member while this waits.
    Completion<> identify = *m_identify;
    co_await identify.wait();
    // Without this throw the caller would go on to send through a destroyed provider. An
    // identification ended by disconnect() passes here, and startRequest() then refuses the
    // request.
    if (!self)
        throw RequestError::general(QStringLiteral("Connexion fermée"));
}

void DaemonProvider::startRequest(const QString& method, Json&& params,
                                  std::chrono::milliseconds timeout,
                                  PendingRequests::ReplySlot& slot)
{
    // The parameters go once written, not with the reply: thousands of
    // requests may wait, and theirs would be cold by then.
    const Json sent = std::move(params);
    if (!m_connected)
        throw RequestError::general(QStringLiteral("Daemon non connecté"));
    static const Json noParams = Json::object();
    // Registered before it is sent, so that a reply always finds its entry. The id is written into
    // m_requestId, a member reused by each request, and begins with the method: for "ping"
    // methodBytes is 4, and those 4 bytes go out as the method.
    const size_t methodBytes = m_pending.add(method, timeout, slot, m_requestId);
    if (m_channel) {
        // The method's UTF-8 is the id's start.
        DaemonFrame::writeRequestText(m_requestText, m_requestId,
                                      std::string_view(m_requestId).substr(0, methodBytes),
                                      sent.is_null() ? noParams : sent);
        m_channel->sendText(m_requestText);
        // One large request would otherwise hold its memory for as long as the provider lives.
        // Swapping with an empty string frees it, where clear() would keep the capacity.
        if (m_requestText.capacity() > DaemonFrame::kKeptTextCapacity)
            std::string().swap(m_requestText);
    }
}

void DaemonProvider::throwIfErrorReply(const Json& reply)
{
    const auto status = reply.find("status");
    // Only the text "error" in "status" makes a reply a failure. Any other reply goes to the
    // caller as it is, even one with an "error" member.
    if (status == reply.end() || !status->is_string() ||
        status->get_ref<const std::string&>() != "error") // no Json made for "error"
        return;
    QString message;
    const auto error = reply.find("error");
    if (error != reply.end() && error->is_object())
        message = JsonUtil::textOr(*error, "message");
    if (message.isNull())
        message = QStringLiteral("Erreur inconnue du daemon");
    throw RequestError::general(message);
}

void DaemonProvider::throwIfErrorReply(const JsonElement& reply)
{
    simdjson::dom::object object;
    // A reply that is not an object cannot carry a status, and passes as a success.
    if (reply.get_object().get(object) != simdjson::SUCCESS)
        return;
    std::optional<JsonElement> status;
    std::optional<JsonElement> error;
    // Goes through all members instead of stopping at the first match, so that the last of
    // duplicate keys counts: {"status":"ok","status":"error"} throws. A look-up by key in simdjson
    // would return the first.
    for (const simdjson::dom::key_value_pair member : object) {
        if (member.key == "status")
            status = member.value;
        else if (member.key == "error")
            error = member.value;
    }
    if (!status || JsonUtil::textOf(*status) != std::optional<std::string_view>("error"))
        return;
    QString message;
    simdjson::dom::object fields;
    if (error && error->get_object().get(fields) == simdjson::SUCCESS) {
        std::optional<JsonElement> text;
        for (const simdjson::dom::key_value_pair member : fields)
            if (member.key == "message")
                text = member.value;
        if (text)
            if (const auto utf8 = JsonUtil::textOf(*text))
                message = JsonUtil::qstring(*utf8);
    }
    if (message.isNull())
        message = QStringLiteral("Erreur inconnue du daemon");
    throw RequestError::general(message);
}

void DaemonProvider::logMalformed(const QString& error, const QString& rawExcerpt)
{
    log(QStringLiteral("Erreur parsing : ") + error + QStringLiteral("\nRaw: ") + rawExcerpt);
}

void DaemonProvider::onBinaryMessage(const QByteArray& frame)
{
    // Only the first 1024 bytes are converted, however large the frame. No request is completed by
    // it.
    logMalformed(QStringLiteral("trame binaire inattendue"),
                 Log::excerpt(QString::fromUtf8(frame.left(1024))));
}

void DaemonProvider::onMessage(const QByteArray& utf8)
{
    m_frames->push(utf8);
}

void DaemonProvider::dispatch(DaemonFrame&& frame, const QByteArray& utf8)
{
    // The request this frame answers, whatever else it holds (looked up once:
    // with thousands in flight each look-up is a miss in the cache).
    const PendingRequests::Waiting waiting =
        frame.kind != DaemonFrame::Kind::Malformed && !frame.id.empty()
        ? m_pending.waiting(frame.id)
        : PendingRequests::Waiting();
    // A reply read as a tree is refused, as a malformed frame, when that
    // tree cannot be built (nested too deeply); its request waits on.
    if (waiting && !waiting.keepsDocument())
        frame.buildReplyTreeOrRefuse();
    // Tested after the tree was tried, as a refusal there turns the frame malformed too.
    if (frame.kind == DaemonFrame::Kind::Malformed) {
        logMalformed(frame.error, Log::excerptUtf8(utf8));
        return;
    }
    if (waiting) {
        PendingRequests::ReadReply reply{std::move(frame.document), std::nullopt};
        if (frame.hasTree)
            reply.tree = std::move(frame.object);
        m_pending.complete(waiting, std::move(reply));
        return;
    }
    // No request waits for this frame. The reply to a request that has already timed out also ends
    // up here, and is logged as unhandled.
    switch (frame.kind) {
    case DaemonFrame::Kind::Malformed:
        return;
    case DaemonFrame::Kind::Event:
        if (!frame.buildTreeOrRefuse()) {
            logMalformed(frame.error, Log::excerptUtf8(utf8));
            return;
        }
        onEvent(frame.object, frame.eventType, utf8);
        return;
    case DaemonFrame::Kind::Unhandled:
        if (!frame.buildTreeOrRefuse()) {
            logMalformed(frame.error, Log::excerptUtf8(utf8));
            return;
        }
        log(QStringLiteral("Message non géré : ") + Log::excerpt(JsonUtil::dump(frame.object)));
        return;
    }
}

void DaemonProvider::onEvent(const Json& event, const std::string& type, const QByteArray& raw)
{
    // Answered here and not passed on to the receivers. This is also what keeps the watchdog from
    // counting a miss.
    if (type == "ping") {
        sendRaw(Json{{"method", "pong"}, {"id", "heartbeat"}, {"params", Json::object()}});
        resetWatchdog();
        return;
    }
    // A receiver's failure ends the handling of this frame, logged like a
    // malformed one.
    try {
        if (type == "sandbox.file_changed") {
            if (onSandboxFileEvent)
                onSandboxFileEvent(event);
            // These events have a receiver of their own and never reach onPushEvent, even when no
            // such receiver is set.
            return;
        }
        if (onPushEvent)
            onPushEvent(event);
    } catch (const std::exception& e) {
        logMalformed(RequestError::textOf(e), Log::excerptUtf8(raw));
        return;
    } catch (...) {
        logMalformed(QStringLiteral("exception inconnue"), Log::excerptUtf8(raw));
        return;
    }
    // A finished tool is announced twice: as a general event above, then by its name through the
    // signal. A receiver that throws above prevents the second.
    if (type != "tool.done")
        return;
    QString tool;
    try {
        tool = DaemonFrame::toolOf(event);
    } catch (const JsonUtil::ParseError& e) {
        logMalformed(RequestError::textOf(e), Log::excerptUtf8(raw));
        return;
    }
    // The receiver called above may have disposed of the provider.
    if (!tool.isEmpty() && !m_disposed)
        Q_EMIT toolDoneEvents(tool);
}
