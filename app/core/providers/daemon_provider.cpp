#include "daemon_provider.h"

#include "reply_shape.h"

#include "core/build_config.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/platform/preferences.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QWebSocket>

#include <coroutine>
#include <limits>
#include <stdexcept>

namespace {

constexpr QStringView kClass = u"DaemonProvider";

void log(const QString& text)
{
    Log::line(kClass, text);
}

// co_await Pause{context, d}: resumes after `d` (scaled), or never when the
// context is gone by then (the coroutine then stays suspended for good).
struct Pause {
    QObject* context;
    std::chrono::milliseconds nominal;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        QTimer::singleShot(Timing::scaled(nominal), context, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isLocalHost(const QString& host)
{
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

QString seconds(std::chrono::milliseconds d)
{
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(d).count());
}

// Runs the identity service's token request into `out`, so that the caller
// can stop waiting for it after a while.
QCoro::Task<> fetchToken(QPointer<IdentityService> identity, bool forceRefresh, Completion<QString> out)
{
    try {
        if (!identity)
            throw std::runtime_error("aucun service d'identité");
        // (not co_await inside the call's arguments: GCC 12 mishandles that)
        QString token = co_await identity->idToken(forceRefresh);
        out.complete(std::move(token));
    } catch (...) {
        out.fail(std::current_exception());
    }
}

QString errorText(const std::exception& e)
{
    return RequestError::textOf(e);
}

} // namespace

DaemonProvider::DaemonProvider(IdentityService* identity, QObject* parent)
    : QObject(parent),
      m_identity(identity ? identity : IdentityService::instance()),
      m_host(QString::fromUtf8(BuildConfig::defaultDaemonHost)),
      m_port(BuildConfig::defaultDaemonPort),
      m_useTls(BuildConfig::defaultDaemonTls)
{
    m_watchdog.setSingleShot(true);
    m_deadlineTimer.setSingleShot(true);
    QObject::connect(&m_deadlineTimer, &QTimer::timeout, this, &DaemonProvider::onDeadline);
    QObject::connect(&m_watchdog, &QTimer::timeout, this, &DaemonProvider::onPingMissed);
    QTimer::singleShot(0, this, &DaemonProvider::start);
}

DaemonProvider::~DaemonProvider()
{
    if (!m_disposed)
        dispose();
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
    m_started = true;
    loadSavedUrl();
    if (!m_identity)
        m_identity = IdentityService::instance(); // set by main after this holder existed
    if (!m_identity)
        return;
    QObject::connect(m_identity, &IdentityService::accountStateChanged, this, &DaemonProvider::onAccountState);
    onAccountState(); // the account stream reports the current state on subscription
}

void DaemonProvider::loadSavedUrl()
{
    try {
        Preferences& prefs = Preferences::instance();
        if (auto host = prefs.getString(QStringLiteral("daemon_host")))
            m_host = *host;
        if (auto port = prefs.getInt(QStringLiteral("daemon_port")))
            m_port = int(*port);
        if (auto tls = prefs.getBool(QStringLiteral("daemon_use_tls")))
            m_useTls = *tls;
    } catch (const std::exception& e) {
        log(QStringLiteral("Adresse enregistrée illisible : ") + QString::fromUtf8(e.what()));
        return;
    }
    Q_EMIT changed();
}

void DaemonProvider::onAccountState()
{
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
        log(QStringLiteral("Adresse non enregistrée : ") + QString::fromUtf8(e.what()));
    }
    if (addressChanged && m_connected)
        disconnect();
    Q_EMIT changed();
    log(QStringLiteral("URL mise à jour → ") + daemonUrl());
    co_return;
}

void DaemonProvider::setLaunchFolders(const QString& programFolder, const QString& workingFolder)
{
    m_programFolder = programFolder;
    m_workingFolder = workingFolder;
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
    if (previous && !previous->done.isDone())
        co_await previous->done.wait();
    if (self && attempt->epoch == m_epoch)
        co_await connectInner(attempt->epoch);
    if (self && m_connectAttempt == attempt)
        m_connectAttempt.reset();
    attempt->done.complete();
}

QCoro::Task<> DaemonProvider::connectInner(quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    if (m_connected)
        co_return;
    if (co_await tryConnect(epoch))
        co_return;
    if (!self || epoch != m_epoch || !isLocalHost(m_host))
        co_return;
    log(QStringLiteral("Connexion locale échouée → auto-lancement daemon..."));
    if (!tryAutoLaunchDaemon())
        co_return;
    for (int i = 0; i < kLaunchRetries; ++i) {
        co_await Pause{this, kLaunchRetryPause};
        if (!self || epoch != m_epoch)
            co_return;
        if (co_await tryConnect(epoch))
            co_return;
        if (!self)
            co_return;
    }
}

QStringList DaemonProvider::launchCandidates() const
{
    const QDir program(m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder);
    const QDir working(m_workingFolder.isEmpty() ? QDir::currentPath() : m_workingFolder);
    return {
        QDir::cleanPath(program.filePath(QStringLiteral("pelumar_daemon"))),
        QDir::cleanPath(working.filePath(QStringLiteral("pelumar_daemon/target/release/pelumar_daemon"))),
        QDir::cleanPath(working.filePath(QStringLiteral("../pelumar_daemon/target/release/pelumar_daemon"))),
    };
}

bool DaemonProvider::tryAutoLaunchDaemon()
{
    const QStringList candidates = launchCandidates();
    QString program;
    for (const QString& c : candidates) {
        if (QFileInfo(c).isFile()) {
            program = c;
            break;
        }
    }
    if (program.isEmpty()) {
        log(QStringLiteral("pelumar_daemon introuvable parmi : ") + candidates.join(QStringLiteral(", ")));
        return false;
    }
    log(QStringLiteral("Lancement daemon : ") + program);
    // An absolute program path, no shell, no arguments, its own folder as
    // working folder; it outlives the application.
    QProcess process;
    process.setProgram(QFileInfo(program).absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    if (!process.startDetached()) {
        log(QStringLiteral("Erreur lancement daemon : ") + process.errorString());
        return false;
    }
    log(QStringLiteral("Daemon lancé (detached) ✓"));
    return true;
}

QCoro::Task<bool> DaemonProvider::openSocket(QWebSocket* socket, quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    QPointer<QWebSocket> guard(socket);
    Completion<bool> opened;
    const auto c1 = QObject::connect(socket, &QWebSocket::connected, socket,
                                     [opened]() mutable { opened.complete(true); });
    const auto c2 = QObject::connect(socket, &QWebSocket::disconnected, socket,
                                     [opened]() mutable { opened.complete(false); });
    const auto c3 = QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), socket,
                                     [opened](QAbstractSocket::SocketError) mutable { opened.complete(false); });
    m_opening = socket;
    m_openingDone = opened;
    socket->open(QUrl(daemonUrl()));

    // A peer that accepts the connection and never completes the handshake
    // must not hold connect() (and everyone sharing it) for ever.
    const std::optional<bool> result = co_await opened.waitFor(Timing::scaled(kOpenTimeout));
    if (guard) {
        QObject::disconnect(c1);
        QObject::disconnect(c2);
        QObject::disconnect(c3);
    }
    if (!self)
        co_return false;
    if (m_opening == socket) {
        m_opening = nullptr;
        m_openingDone.reset();
    }
    if (!result) {
        log(QStringLiteral("Ouverture du socket sans réponse après %1s → abandon").arg(seconds(kOpenTimeout)));
        co_return false;
    }
    // A disconnect() while the socket was opening wins.
    co_return *result && epoch == m_epoch && guard && guard->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<bool> DaemonProvider::tryConnect(quint64 epoch)
{
    QPointer<DaemonProvider> self(this);
    unsubscribe();
    if (m_channel)
        m_channel->deleteLater();
    m_channel = nullptr;

    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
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
    m_connected = true;
    subscribe(socket);
    resetWatchdog();
    try {
        co_await sendMcpRequest(QStringLiteral("ping"), Json::object());
        if (!self)
            co_return false;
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
        log(QStringLiteral("Connexion échouée : ") + errorText(e));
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
    QObject::disconnect(m_tokenSubscription);
    if (m_identity) {
        // A Qt signal reports no current value on connection, so there is no
        // first report to skip.
        m_tokenSubscription = QObject::connect(m_identity, &IdentityService::idTokenChanged, this,
                                               [this] { onTokenChanged(); });
    }
    co_return true;
}

void DaemonProvider::subscribe(QWebSocket* socket)
{
    m_subscription.push_back(QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                                              &DaemonProvider::onMessage));
    m_subscription.push_back(QObject::connect(socket, &QWebSocket::binaryMessageReceived, this,
                                              &DaemonProvider::onBinaryMessage));
    m_subscription.push_back(QObject::connect(socket, &QWebSocket::disconnected, this, &DaemonProvider::onDone));
    m_subscription.push_back(QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                                              [this, socket](QAbstractSocket::SocketError) {
                                                  onError(socket->errorString());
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
    m_watchdog.stop();
    m_missedPings = 0;
    m_watchdog.start(Timing::scaled(kHeartbeatPeriod));
}

void DaemonProvider::stopWatchdog()
{
    m_watchdog.stop();
    m_missedPings = 0;
}

void DaemonProvider::onPingMissed()
{
    ++m_missedPings;
    log(QStringLiteral("Heartbeat manqué (%1/%2)").arg(m_missedPings).arg(kMissedPingsBeforeReconnect));
    if (m_missedPings < kMissedPingsBeforeReconnect) {
        m_watchdog.start(Timing::scaled(kHeartbeatPeriod));
        return;
    }
    log(QStringLiteral("%1 pings manqués → reconnexion auto").arg(kMissedPingsBeforeReconnect));
    triggerReconnect();
}

QCoro::Task<> DaemonProvider::triggerReconnect()
{
    if (m_reconnecting)
        co_return;
    QPointer<DaemonProvider> self(this);
    m_reconnecting = true;
    log(QStringLiteral("Reconnexion en arrière-plan..."));
    disconnect();
    co_await Pause{this, kReconnectPause};
    if (!self)
        co_return;
    co_await connect();
    if (self)
        m_reconnecting = false;
}

QCoro::Task<> DaemonProvider::reconnectForAccountChange()
{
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

void DaemonProvider::failPending(const std::exception_ptr& error)
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    m_deadlines.clear();
    m_deadlineTimer.stop();
    for (auto& [id, entry] : pending)
        entry.reply.fail(error);
}

void DaemonProvider::onDone()
{
    stopWatchdog();
    m_connected = false;
    failPending(std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion WebSocket fermée"))));
    Q_EMIT changed();
}

void DaemonProvider::onError(const QString& error)
{
    stopWatchdog();
    m_connected = false;
    failPending(std::make_exception_ptr(RequestError::transport(error)));
    Q_EMIT changed();
}

void DaemonProvider::disconnect()
{
    ++m_epoch;
    stopWatchdog();
    QObject::disconnect(m_tokenSubscription);
    m_tokenSubscription = {};
    unsubscribe();
    if (m_channel)
        m_channel->close();
    m_connected = false;
    m_identifiedUid.reset();
    m_sessions.clear();
    m_activeSessionId = QStringLiteral("default");

    // Requests waiting for an identification of the closed link go on (and
    // fail as not connected) instead of waiting for it.
    std::optional<Completion<>> identify = std::move(m_identify);
    m_identify.reset();
    failPending(std::make_exception_ptr(RequestError::general(QStringLiteral("Connexion fermée"))));
    if (identify)
        identify->complete();
    Q_EMIT changed();

    // Last, since this resumes the attempt that was opening a socket: it
    // ends failed at once (and drops that socket) instead of at its time-out.
    if (m_openingDone) {
        Completion<bool> opening = *m_openingDone;
        m_openingDone.reset();
        m_opening = nullptr;
        opening.complete(false);
    }
}

void DaemonProvider::dispose()
{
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

QString DaemonProvider::nextRequestId(const QString& method)
{
    // Two requests in one microsecond must not share an id (the second would
    // replace the first's pending entry).
    qint64 micros = Clock::wallMicros();
    if (micros <= m_lastRequestMicros)
        micros = m_lastRequestMicros + 1;
    m_lastRequestMicros = micros;
    return method + QLatin1Char('_') + QString::number(micros);
}

void DaemonProvider::sendRaw(const Json& message)
{
    if (m_channel)
        m_channel->sendTextMessage(JsonUtil::dump(message));
}

QCoro::Task<Json> DaemonProvider::sendMcpRequest(const QString& method, Json params,
                                                 std::chrono::milliseconds timeout)
{
    QPointer<DaemonProvider> self(this);
    if (m_identify) {
        Completion<> identify = *m_identify;
        co_await identify.wait();
        if (!self)
            throw RequestError::general(QStringLiteral("Connexion fermée"));
    }
    if (!m_connected)
        throw RequestError::general(QStringLiteral("Daemon non connecté"));

    const std::string id = nextRequestId(method).toStdString();
    Completion<Json> entry;
    const qint64 deadline = steadyMs() + Timing::scaled(timeout).count();
    m_pending.emplace(id, Pending{entry, m_deadlines.emplace(deadline, id), method, timeout});
    armDeadlineTimer();
    if (params.is_null())
        params = Json::object();
    sendRaw(Json{{"id", id}, {"method", method.toStdString()}, {"params", std::move(params)}});

    // A reply, the deadline, or the link's failure ends the wait; each of
    // them has removed the entry already.
    Json reply = co_await entry.wait();

    const auto status = reply.find("status");
    if (status != reply.end() && status->is_string() && *status == "error") {
        QString message;
        const auto error = reply.find("error");
        if (error != reply.end() && error->is_object())
            message = JsonUtil::textOr(*error, "message");
        if (message.isNull())
            message = QStringLiteral("Erreur inconnue du daemon");
        throw RequestError::general(message);
    }
    co_return reply;
}

void DaemonProvider::erasePending(std::unordered_map<std::string, Pending>::iterator it)
{
    m_deadlines.erase(it->second.deadline);
    m_pending.erase(it);
}

void DaemonProvider::armDeadlineTimer()
{
    if (m_deadlines.empty()) {
        m_deadlineTimer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_deadlines.begin()->first - steadyMs());
    if (!m_deadlineTimer.isActive() || m_deadlineTimer.remainingTime() > wait)
        m_deadlineTimer.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void DaemonProvider::onDeadline()
{
    const qint64 now = steadyMs();
    std::vector<std::pair<Completion<Json>, QString>> expired;
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
        auto it = m_pending.find(m_deadlines.begin()->second);
        if (it == m_pending.end()) {
            m_deadlines.erase(m_deadlines.begin());
            continue;
        }
        expired.emplace_back(it->second.reply, QStringLiteral("Timeout sur %1 après %2s")
                                                   .arg(it->second.method, seconds(it->second.timeout)));
        erasePending(it);
    }
    armDeadlineTimer();
    for (auto& [reply, message] : expired)
        reply.fail(std::make_exception_ptr(RequestError::timeout(message)));
}

void DaemonProvider::logMalformed(const QString& error, const QString& raw)
{
    log(QStringLiteral("Erreur parsing : ") + error + QStringLiteral("\nRaw: ") + raw);
}

void DaemonProvider::onBinaryMessage(const QByteArray& frame)
{
    logMalformed(QStringLiteral("trame binaire inattendue"), QString::fromUtf8(frame));
}

void DaemonProvider::onMessage(const QString& frame)
{
    Json object;
    try {
        object = Json::parse(frame.toStdString());
    } catch (const std::exception& e) {
        logMalformed(QString::fromUtf8(e.what()), frame);
        return;
    }
    if (!object.is_object()) {
        logMalformed(QStringLiteral("le message n'est pas un objet JSON"), frame);
        return;
    }
    const auto id = object.find("id");
    if (id != object.end() && !id->is_string()) {
        logMalformed(QStringLiteral("\"id\" n'est pas un texte"), frame);
        return;
    }
    const auto eventType = object.find("event_type");
    if (eventType != object.end() && !eventType->is_string() && !eventType->is_null()) {
        logMalformed(QStringLiteral("\"event_type\" n'est pas un texte"), frame);
        return;
    }

    if (id != object.end()) {
        auto entry = m_pending.find(id->get<std::string>());
        if (entry != m_pending.end()) {
            Completion<Json> completion = entry->second.reply;
            erasePending(entry);
            completion.complete(std::move(object));
            return;
        }
    }

    if (eventType != object.end()) {
        const std::string type = eventType->is_string() ? eventType->get<std::string>() : std::string();
        if (type == "ping") {
            sendRaw(Json{{"method", "pong"}, {"id", "heartbeat"}, {"params", Json::object()}});
            resetWatchdog();
            return;
        }
        try {
            if (type == "sandbox.file_changed") {
                if (onSandboxFileEvent)
                    onSandboxFileEvent(object);
                return;
            }
            if (onPushEvent)
                onPushEvent(object);
        } catch (const std::exception& e) {
            logMalformed(QString::fromUtf8(e.what()), frame);
            return;
        } catch (...) {
            logMalformed(QStringLiteral("exception inconnue"), frame);
            return;
        }
        if (type == "tool.done") {
            QString tool;
            const auto payload = object.find("payload");
            if (payload != object.end() && !payload->is_null()) {
                if (!payload->is_object()) {
                    logMalformed(QStringLiteral("\"payload\" n'est pas un objet"), frame);
                    return;
                }
                const auto name = payload->find("tool");
                if (name != payload->end() && !name->is_null()) {
                    if (!name->is_string()) {
                        logMalformed(QStringLiteral("\"tool\" n'est pas un texte"), frame);
                        return;
                    }
                    tool = fromStd(name->get<std::string>());
                }
            }
            if (!tool.isEmpty() && !m_disposed)
                Q_EMIT toolDoneEvents(tool);
        }
        return;
    }

    log(QStringLiteral("Message non géré : ") + JsonUtil::dump(object));
}

// ---------------------------------------------------------------------------
// Identification and token

bool DaemonProvider::tokenMayTravel() const
{
    return m_useTls || isLocalHost(m_host);
}

QCoro::Task<std::optional<QString>> DaemonProvider::tokenWithin(bool forceRefresh,
                                                                std::chrono::milliseconds wait)
{
    Completion<QString> token;
    fetchToken(m_identity, forceRefresh, token);
    const std::optional<QString> got = co_await token.waitFor(Timing::scaled(wait));
    if (!got)
        throw std::runtime_error(QStringLiteral("pas de jeton après %1s").arg(seconds(wait)).toStdString());
    if (got->isEmpty())
        throw std::runtime_error("jeton vide");
    co_return got;
}

QCoro::Task<> DaemonProvider::sendAuthIdentify()
{
    QPointer<DaemonProvider> self(this);
    Completion<> flight;
    m_identify = flight;
    const quint64 epoch = m_epoch;
    try {
        const QString uid = m_identity ? m_identity->currentUid() : QString();
        if (uid.isEmpty() || !m_connected) {
            log(QStringLiteral("⚠️ identify SAUTÉ : uid=%1 connecté=%2")
                    .arg(uid.isEmpty() ? QStringLiteral("null") : uid,
                         m_connected ? QStringLiteral("true") : QStringLiteral("false")));
        } else {
            std::optional<QString> token;
            if (!tokenMayTravel()) {
                log(QStringLiteral("Lien ws:// non chiffré vers %1 : identification sans jeton").arg(m_host));
            } else {
                try {
                    token = co_await tokenWithin(true, kRefreshedTokenWait);
                } catch (const std::exception& e) {
                    if (!self)
                        co_return;
                    log(QStringLiteral("getIdToken(true) en échec (%1) → repli cache").arg(errorText(e)));
                }
                if (!self)
                    co_return;
                if (!token) {
                    try {
                        token = co_await tokenWithin(false, kCachedTokenWait);
                    } catch (const std::exception&) {
                        // no token: the identification carries the uid alone
                    }
                    if (!self)
                        co_return;
                }
            }
            // Only on the link this identification started on.
            if (epoch == m_epoch && m_connected) {
                Json params{{"uid", uid.toStdString()}};
                if (token)
                    params["token"] = token->toStdString();
                sendRaw(Json{{"method", "auth.identify"}, {"params", std::move(params)}});
                m_identifiedUid = uid;
                if (token)
                    m_lastSentToken = token;
                co_await Pause{this, kAfterIdentifyPause};
                if (!self)
                    co_return;
                log(QStringLiteral("Identifié : uid=") + uid);
            }
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        log(QStringLiteral("⚠️ identify EN ÉCHEC (exception) : ") + errorText(e));
    }
    if (m_identify && m_identify->sameAs(flight))
        m_identify.reset();
    flight.complete();
}

QCoro::Task<> DaemonProvider::sendFirebaseToken()
{
    QPointer<DaemonProvider> self(this);
    QPointer<IdentityService> identity = m_identity;
    Completion<> flight;
    m_tokenSend = flight;
    const quint64 epoch = m_epoch;
    try {
        if (!tokenMayTravel()) {
            log(QStringLiteral("Lien ws:// non chiffré vers %1 : auth.set_token non envoyé").arg(m_host));
        } else if (identity && !identity->currentUid().isEmpty()) {
            const QString token = co_await identity->idToken(true);
            if (!self)
                co_return;
            if (!token.isEmpty() && m_connected && epoch == m_epoch) {
                m_lastSentToken = token;
                Json params{{"token", token.toStdString()}};
                co_await sendMcpRequest(QStringLiteral("auth.set_token"), std::move(params));
                if (!self)
                    co_return;
                log(QStringLiteral("Token Firebase envoyé au daemon (proxy actif)."));
            }
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        log(QStringLiteral("Impossible d'envoyer le token Firebase : ") + errorText(e));
    }
    if (m_tokenSend && m_tokenSend->sameAs(flight))
        m_tokenSend.reset();
    flight.complete();
}

QCoro::Task<> DaemonProvider::onTokenChanged()
{
    QPointer<DaemonProvider> self(this);
    const QString uid = m_identity ? m_identity->currentUid() : QString();
    if (uid.isEmpty() || !m_connected)
        co_return;
    if (m_identifiedUid && *m_identifiedUid != uid) {
        log(QStringLiteral("Changement de compte (token) → reconnexion"));
        reconnectForAccountChange();
        co_return;
    }
    // The link's own forced refreshes are reported as token changes too: let
    // them land, then go on only when the token differs from the one sent.
    if (m_identify) {
        Completion<> identify = *m_identify;
        co_await identify.wait();
        if (!self)
            co_return;
    }
    if (m_tokenSend) {
        Completion<> tokenSend = *m_tokenSend;
        co_await tokenSend.waitFor(Timing::scaled(kRefreshedTokenWait));
        if (!self)
            co_return;
    }
    if (!m_connected)
        co_return;
    std::optional<QString> current;
    try {
        current = co_await tokenWithin(false, kCachedTokenWait);
    } catch (const std::exception&) {
        // unknown: treated as a change
    }
    if (!self || !m_connected)
        co_return;
    if (current && m_lastSentToken && *current == *m_lastSentToken)
        co_return;
    sendAuthIdentify();
    sendFirebaseToken();
}

QCoro::Task<> DaemonProvider::ensureIdentified()
{
    QPointer<DaemonProvider> self(this);
    if (!m_connected) {
        co_await connect();
        if (!self)
            co_return;
    }
    const QString uid = m_identity ? m_identity->currentUid() : QString();
    if (!uid.isEmpty() && m_connected && m_identifiedUid != uid) {
        log(QStringLiteral("ensureIdentified : identify manquant → renvoi"));
        co_await sendAuthIdentify();
        if (self)
            sendFirebaseToken();
    }
}

// ---------------------------------------------------------------------------
// Sessions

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
            if (!s.is_object())
                throw ReplyShape::Error("une session n'est pas un objet");
            sessions.push_back(s);
        }
        m_sessions = std::move(sessions);
        m_activeSessionId = ReplyShape::text(result, "active_id", QStringLiteral("default"));
        Q_EMIT changed();
    } catch (const std::exception& e) {
        if (self)
            log(QStringLiteral("loadSessions error: ") + errorText(e));
    }
}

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

QCoro::Task<Json> DaemonProvider::createNewSession()
{
    QPointer<DaemonProvider> self(this);
    const Json reply = co_await sendMcpRequest(QStringLiteral("session.new"), Json::object());
    const auto result = reply.find("result");
    if (result == reply.end() || !result->is_object() || !result->contains("id") || !(*result)["id"].is_string())
        throw RequestError::general(QStringLiteral("Réponse invalide du daemon à session.new"));
    Json session = *result;
    if (!self)
        co_return session;
    m_activeSessionId = fromStd(session["id"].get<std::string>());
    co_await loadSessions();
    co_return session;
}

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
    if (m_activeSessionId == id)
        m_activeSessionId = QStringLiteral("default");
    co_await loadSessions();
}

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
        if (JsonUtil::textOr(s, "id") == m_activeSessionId && s.contains("id") && s["id"].is_string())
            return JsonUtil::textOr(s, "title", QStringLiteral("Conversation"));
    }
    return QStringLiteral("Conversation");
}
