#pragma once
// The conversation with the agents: the messages that the agents screen
// shows, whether a reply is awaited, the session the conversation belongs to
// and its local history, the exchanges with the daemon's agent ("agent.chat"),
// the daily briefing, the one-time connector notice, and the events the
// daemon pushes while agents and scheduled tasks work.
//
// Each exchange is tagged, when it is sent, with the account, the session and
// a sequence number. Its reply (or failure) is shown only while the same
// account is signed in, the same session is shown and the exchange was not
// stopped; otherwise it is dropped. Pushed agent events are dropped likewise
// while only such stale exchanges are in flight.
//
// Every duration is nominal. The exchange's time-out and its guard wait on
// the agent's answer: Timing::forReadiness().

#include "core/json.h"
#include "core/models/chat_message.h"
#include "core/models/chat_message_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DaemonProvider;
class IdentityService;
class QTimer;

class ChatProvider : public QObject {
    Q_OBJECT
    // For the agents screen (see docs/ARCHITECTURE.md, "The conversation").
    Q_PROPERTY(ChatMessageModel* messages READ messageModel CONSTANT)
    Q_PROPERTY(bool isThinking READ isThinking NOTIFY changed)
    Q_PROPERTY(QString sessionId READ sessionId NOTIFY changed)
    // undefined when there is no progress (or it cannot be read).
    Q_PROPERTY(QVariant currentProgressDetail READ currentProgressDetailForQml NOTIFY changed)
    Q_PROPERTY(QVariant currentProgressValue READ currentProgressValueForQml NOTIFY changed)
    // The message of the last session action that failed ("" after a success).
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed)

public:
    static constexpr std::chrono::seconds kChatTimeout{600};
    static constexpr std::chrono::seconds kReplyGuard{720};
    static constexpr int kTitleMax = 50;
    static constexpr int kTitleKept = 47;
    static const QString kBriefingPrompt;
    static const QString kOauthNotice;
    // 9 July 2026 at 00:00 local time.
    static QDateTime _oauthMigrationDate();

    // `identity` defaults to IdentityService::instance().
    explicit ChatProvider(DaemonProvider& daemon, IdentityService* identity = nullptr,
                          QObject* parent = nullptr);
    ~ChatProvider() override;

    // A snapshot: later changes do not show in it.
    std::vector<ChatMessage> messages() const { return m_model.messages(); }
    ChatMessageModel* messageModel() { return &m_model; }
    bool isThinking() const;
    QString sessionId() const { return m_sessionId; }
    QString lastError() const { return m_lastError; }

    // Ends when the exchange has ended (reply, failure, or dropped); never
    // throws. `images`: maps {"data": base64, "mime": media type}.
    QCoro::Task<> sendMessage(const QString& text, const QVariantList& images = {});
    Q_INVOKABLE void stopGeneration();
    // Saves the shown session, shows `id` and loads its local history.
    // Sends nothing to the daemon.
    QCoro::Task<> switchToSession(const QString& id);
    Q_INVOKABLE void clearHistory();
    QCoro::Task<> triggerDailyBriefing();
    QCoro::Task<> showOauthMigrationNoticeIfNeeded();

    // The local history (preferences "chat_history_<uid or guest>_<session>").
    QString _historyKey(const QString& sessionId) const;
    QCoro::Task<> _saveHistory();
    QCoro::Task<> loadHistory();

    // Pushed events (installed as the link's receiver). Throws
    // ReplyShape::Error for a payload member of the wrong type, before
    // anything changed; the link logs it.
    void _handlePushEvent(const Json& event);
    void _updateToolStatus(const QString& name, const QString& status,
                           const std::optional<QString>& imageB64 = std::nullopt);
    std::optional<QString> currentProgressDetail() const;
    std::optional<double> currentProgressValue() const;
    QVariant currentProgressDetailForQml() const;
    QVariant currentProgressValueForQml() const;

    static QString _friendlyError(const QString& text);
    // The session title that the first message of a conversation gives.
    static QString titleFor(const QString& trimmedText);
    // Links of agent messages open only for these schemes.
    static bool isOpenableLink(const QUrl& url);

    // The agents screen's session actions: each awaits the daemon, then the
    // conversation; false when it did nothing or failed (the failure's
    // message is then lastError, and actionFailed is emitted).
    QCoro::Task<bool> _switchSession(const QString& id);
    QCoro::Task<bool> _newSession();
    QCoro::Task<bool> _renameSession(const QString& id, const QString& title);
    // Empties the session on the daemon and its local history.
    QCoro::Task<bool> _clearSession(const QString& id);
    // Deletes the session on the daemon and its local history; the shown
    // conversation falls back on "default" when it was that session.
    QCoro::Task<bool> _deleteSession(const QString& id);

    // The same for QML, started without waiting.
    Q_INVOKABLE void send(const QString& text, const QVariantList& images = {});
    // The briefing, then the connector notice once it has ended.
    Q_INVOKABLE void startDailyBriefing();
    Q_INVOKABLE void openSession(const QString& id);
    Q_INVOKABLE void newSession();
    Q_INVOKABLE void renameSession(const QString& id, const QString& title);
    Q_INVOKABLE void clearSession(const QString& id);
    Q_INVOKABLE void deleteSession(const QString& id);
    // Opens a link of an agent message outside the application; false (and
    // nothing opened) for another scheme than http, https or mailto.
    Q_INVOKABLE bool openLink(const QString& url);

    // Nominal durations of an exchange's request time-out and reply guard.
    // Tests shorten them, and set the guard below the time-out to reach it.
    void setExchangeDurations(std::chrono::milliseconds requestTimeout,
                              std::chrono::milliseconds replyGuard)
    {
        m_requestTimeout = requestTimeout;
        m_replyGuard = replyGuard;
    }

Q_SIGNALS:
    void changed();
    // A session action failed: its message, for a snack bar.
    void actionFailed(const QString& message);

private:
    struct Exchange {
        quint64 seq = 0;
        QString uid;
        QString sessionId;
        bool briefing = false;
        bool stopped = false;
        bool awaited = true; // counts for isThinking
        std::unique_ptr<QTimer> guard;
        // The tool chips begun while it was the newest exchange shown: the
        // ones its end finishes.
        QStringList toolIds;
    };
    using ExchangePtr = std::shared_ptr<Exchange>;

    QString currentUid() const;
    void onIdentityChanged();
    void notify() { Q_EMIT changed(); }

    ExchangePtr beginExchange(bool briefing);
    void endExchange(const ExchangePtr& exchange);
    void stopAwaiting(Exchange& exchange);
    bool isCurrent(const Exchange& exchange) const;
    void onReplyGuard(quint64 seq);
    // True when agent events now can only come from exchanges that are no
    // longer current (stopped, or of another account or session).
    bool onlyStaleExchangesInFlight() const;
    // The exchange a tool step begun now belongs to: the newest current one
    // in flight, or none (a scheduled task's step, or no exchange).
    Exchange* stepOwner() const;

    void _append(ChatMessage message);
    // The running tool steps of `exchange` take `status`: "done" after its
    // reply, "error" when it failed, timed out or was stopped. The steps of
    // other exchanges (a late reply's next one) and of scheduled tasks stay.
    void _finalizeToolMessages(const Exchange& exchange, const QString& status);
    ChatMessage _errorMessage(const QString& text) const;
    int userMessageCount() const;
    int lastToolRow(const QString& name) const;

    QCoro::Task<> switchSession(const QString& id, bool saveCurrent);
    void removeStoredHistory(const QString& sessionId);
    void failAction(const std::exception& e);
    // Awaits one daemon step of a session action: false when it failed (its
    // message is then lastError) or this holder is gone.
    QCoro::Task<bool> daemonStep(QCoro::Task<> step);
    QCoro::Task<> renameInBackground(QString id, QString title);
    QCoro::Task<> briefingThenNotice();

    // Pushed events, one branch each.
    void onAuthRequired(const Json& payload);
    QCoro::Task<> openAuthorisation(QString text, QUrl url);
    void onToolUse(const Json& payload);
    std::optional<QString> executingDetail(const QString& name, const Json& args) const;

    DaemonProvider& m_daemon;
    QPointer<IdentityService> m_identity;
    ChatMessageModel m_model;
    QString m_sessionId = QStringLiteral("default");
    // The account whose conversation is shown ("" when signed out).
    QString m_account;
    std::map<quint64, ExchangePtr> m_exchanges; // requests in flight
    quint64 m_nextSeq = 1;
    std::chrono::milliseconds m_requestTimeout = kChatTimeout;
    std::chrono::milliseconds m_replyGuard = kReplyGuard;
    QString m_lastError;
};
