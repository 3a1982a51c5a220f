#pragma once
// The daemon link: the application's only road to the backend daemon.
//
// Connection side: the address (three preferences), connect() with one
// shared attempt in flight, the start of a local daemon executable when the
// address is local and nothing answers, the heartbeat watchdog, and the
// reactions to a closed socket, a transport error, disconnect(), an account
// change and a new address.
// Message side: sendMcpRequest() (envelope, pending table, time-outs and the
// failure texts), dispatch of incoming frames to replies and pushed events,
// the identification of the signed-in account and its identity token.
// Sessions: the daemon's conversation sessions and the active one.
//
// Files: daemon_provider.cpp (connection, heartbeat, requests and frame
// dispatch), daemon_provider_identification.cpp, daemon_provider_sessions.cpp;
// the pending table (PendingRequests), the frame reading (DaemonFrame) and
// the local start (DaemonLauncher) are classes of their own.
//
// Every duration below is nominal. The waits on the daemon or the identity
// service (a request, the opening, the heartbeat, a token) go through
// Timing::forReadiness(), the pauses of the link's own through
// Timing::scaled().

#include "core/completion.h"
#include "core/json.h"
#include "core/json_element.h"
#include "core/providers/daemon_launcher.h"
#include "core/providers/pending_requests.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class IdentityService;
class DaemonSocket;
class DaemonFrameQueue;
struct DaemonFrame;

class DaemonProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    Q_PROPERTY(QString daemonUrl READ daemonUrl NOTIFY changed)
    Q_PROPERTY(QVariantList sessions READ sessionsForQml NOTIFY changed)
    Q_PROPERTY(QString activeSessionId READ activeSessionId NOTIFY changed)
    Q_PROPERTY(QString currentSessionTitle READ currentSessionTitle NOTIFY changed)

public:
    static constexpr std::chrono::seconds kDefaultRequestTimeout{60};
    static constexpr std::chrono::seconds kOpenTimeout{15};
    static constexpr std::chrono::seconds kHeartbeatPeriod{25};
    static constexpr int kMissedPingsBeforeReconnect = 3;
    static constexpr std::chrono::seconds kReconnectPause{2};
    static constexpr std::chrono::seconds kLaunchRetryPause{1};
    static constexpr int kLaunchRetries = 8;
    static constexpr std::chrono::seconds kRefreshedTokenWait{8};
    static constexpr std::chrono::seconds kCachedTokenWait{5};
    static constexpr std::chrono::milliseconds kAfterIdentifyPause{100};
    // Messages over JsonLimits::kMaxMessageBytes are refused one by one and
    // the link stays up; past this size the socket itself closes the link
    // (close code 1009), so that no message can exhaust the memory.
    static constexpr qsizetype kSocketMessageCap = 2 * JsonLimits::kMaxMessageBytes;

    // `identity` defaults to IdentityService::instance() at construction.
    explicit DaemonProvider(IdentityService* identity = nullptr, QObject* parent = nullptr);
    ~DaemonProvider() override;

    // --- connection ---
    QString daemonUrl() const;
    bool isConnected() const { return m_connected; }
    QString host() const { return m_host; }
    int port() const { return m_port; }
    bool useTls() const { return m_useTls; }

    // Completes when the attempt has ended, successful or not; never fails.
    // Callers arriving while an attempt is in flight share it.
    QCoro::Task<> connect();
    void disconnect();
    // Stores the address; disconnects when it changed while connected.
    QCoro::Task<> setDaemonUrl(const QString& host, int port, bool useTls);
    void dispose();

    // For QML buttons: starts connect() without waiting.
    Q_INVOKABLE void connectInBackground();

    // Where the local daemon executable is looked for: the running program's
    // folder and the working folder (tests point these at a temporary folder).
    void setLaunchFolders(const QString& programFolder, const QString& workingFolder)
    {
        m_launcher.setFolders(programFolder, workingFolder);
    }
    QStringList launchCandidates() const { return m_launcher.candidates(); }

    // --- messages ---
    // The reply map, less the "id" that paired it with its request; throws
    // RequestError (general, time-out or transport).
    QCoro::Task<Json> sendMcpRequest(const QString& method, Json params,
                                     std::chrono::milliseconds timeout = kDefaultRequestTimeout);
    // The same request, its reply kept as read (core/json_document.h) for
    // the holders that read their records straight from it: no tree of the
    // reply is built. Throws as sendMcpRequest does.
    QCoro::Task<JsonUtil::Document>
    sendMcpRequestDocument(const QString& method, Json params,
                           std::chrono::milliseconds timeout = kDefaultRequestTimeout);
    // Connects when needed and makes sure the signed-in account is identified.
    QCoro::Task<> ensureIdentified();

    // Receivers of pushed events (at most one each; assigning replaces).
    std::function<void(const Json&)> onPushEvent;
    std::function<void(const Json&)> onSandboxFileEvent;

    // --- sessions ---
    QCoro::Task<> loadSessions();
    QCoro::Task<> switchToSession(const QString& id);
    QCoro::Task<Json> createNewSession();
    QCoro::Task<> renameSession(const QString& id, const QString& title);
    QCoro::Task<> deleteSession(const QString& id);
    QCoro::Task<> clearSession(const QString& id);
    // A copy, made at each call: later loads never change it.
    std::vector<Json> sessions() const { return m_sessions; }
    QVariantList sessionsForQml() const;
    QString activeSessionId() const { return m_activeSessionId; }
    QString currentSessionTitle() const;

    // The uid last identified to the daemon (empty: none).
    QString identifiedUid() const { return m_identifiedUid.value_or(QString()); }

Q_SIGNALS:
    void changed();
    // The name of each finished tool ("tool.done" events), as it arrives.
    void toolDoneEvents(const QString& tool);

private:
    struct ConnectAttempt {
        Completion<> done;
        quint64 epoch = 0;
    };

    // --- connection (daemon_provider.cpp) ---
    void start();
    void loadSavedUrl();
    void onAccountState();
    QCoro::Task<> runConnect(std::shared_ptr<ConnectAttempt> attempt,
                             std::shared_ptr<ConnectAttempt> previous);
    QCoro::Task<> connectInner(quint64 epoch);
    QCoro::Task<bool> tryConnect(quint64 epoch);
    bool tryAutoLaunchDaemon() { return m_launcher.launch(); }
    QCoro::Task<bool> openSocket(DaemonSocket* socket, quint64 epoch);
    void subscribe(DaemonSocket* socket);
    void unsubscribe();

    void resetWatchdog();
    void stopWatchdog();
    void onPingMissed();
    QCoro::Task<> triggerReconnect();
    QCoro::Task<> reconnectForAccountChange();
    void onDone();
    void onError(const QString& error);

    void sendRaw(const Json& message);
    QCoro::Task<> waitForIdentification();
    QCoro::Task<Json> sendAfterIdentification(QString method, Json params,
                                              std::chrono::milliseconds timeout);
    QCoro::Task<Json> awaitReply(const QString& method, Json&& params,
                                 std::chrono::milliseconds timeout);
    QCoro::Task<JsonUtil::Document> documentAfterIdentification(QString method, Json params,
                                                                std::chrono::milliseconds timeout);
    QCoro::Task<JsonUtil::Document> awaitDocument(const QString& method, Json&& params,
                                                  std::chrono::milliseconds timeout);
    void startRequest(const QString& method, Json&& params, std::chrono::milliseconds timeout,
                      PendingRequests::ReplySlot& slot);
    static void throwIfErrorReply(const Json& reply);
    static void throwIfErrorReply(const JsonElement& reply);
    void onMessage(const QByteArray& utf8);
    void dispatch(DaemonFrame&& frame, const QByteArray& utf8);
    void onBinaryMessage(const QByteArray& frame);
    void onEvent(const Json& event, const std::string& type, const QByteArray& raw);
    void logMalformed(const QString& error, const QString& rawExcerpt);

    // --- identification (daemon_provider_identification.cpp) ---
    QCoro::Task<> sendAuthIdentify();
    QCoro::Task<> sendFirebaseToken();
    void followTokenChanges();
    void onTokenChanged();
    QCoro::Task<std::optional<QString>> tokenWithin(bool forceRefresh,
                                                    std::chrono::milliseconds wait);
    bool tokenMayTravel() const;

    QPointer<IdentityService> m_identity;

    QString m_host;
    int m_port;
    bool m_useTls;
    DaemonLauncher m_launcher;

    QPointer<DaemonSocket> m_channel;
    std::string m_requestText; // the text of the request being sent, kept between requests
    std::string m_requestId;   // its id, kept likewise
    std::vector<QMetaObject::Connection> m_subscription;
    QPointer<DaemonSocket> m_opening;
    std::optional<Completion<bool>> m_openingDone;
    bool m_connected = false;
    // Raised by every disconnect(): an attempt, an identification or a
    // reconnection that sees it change has been overtaken and ends.
    quint64 m_epoch = 0;
    QTimer m_watchdog;
    int m_missedPings = 0;
    bool m_reconnecting = false;
    bool m_accountReconnecting = false;
    std::shared_ptr<ConnectAttempt> m_connectAttempt;
    bool m_disposed = false;
    bool m_started = false;

    PendingRequests m_pending;
    DaemonFrameQueue* m_frames; // a child

    std::optional<Completion<>> m_identify;
    std::optional<QString> m_identifiedUid;
    QMetaObject::Connection m_tokenSubscription;

    std::vector<Json> m_sessions;
    QString m_activeSessionId = QStringLiteral("default");
};
