#pragma once
// The client of the identity service's REST interface: account creation and
// sign-in with e-mail and password, token refresh and account look-up. It
// keeps the session in memory, renews the identity token before it expires,
// and keeps the refresh token in the desktop keychain so that the session
// survives a restart (not at all when no keychain is usable).
//
// The token-change signal reports a sign-in (or a restored session), a
// sign-out, and a renewal made by this client's own schedule; never a
// refresh that a caller asked for (idToken(true), or a stale token renewed
// on use): listeners that react to a report by asking for a fresh token
// would otherwise report again, for ever.
//
// The keychain never holds the account state: the session is reported
// first and written afterwards, and the start-up read gives up after
// kKeychainReadTimeout.

#include "core/completion.h"
#include "core/platform/identity_service.h"
#include "core/platform/session_keychain.h"

#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <optional>

struct IdentityEndpoints {
    QString apiKey;
    QUrl accountsUrl; // the accounts interface, e.g. https://identitytoolkit.googleapis.com
    QUrl tokenUrl;    // the token interface, e.g. https://securetoken.googleapis.com
};

class IdentityClient : public IdentityService {
    Q_OBJECT
public:
    // `sessionEntry` names the keychain entry of the kept session; empty
    // keeps nothing across runs.
    IdentityClient(IdentityEndpoints endpoints, QString sessionEntry, QObject* parent = nullptr);
    ~IdentityClient() override;

    // Reads the session kept by an earlier run. The account state is known
    // afterwards, and accountStateChanged() says so even when nobody is
    // signed in.
    QCoro::Task<> restoreSession();

    // The error code for an error message of the REST interface
    // ("EMAIL_NOT_FOUND" → "user-not-found" ...).
    static QString errorCodeFor(const QString& restMessage);

    // How long before its expiry a token is renewed.
    static constexpr std::chrono::minutes kRefreshMargin{5};
    // A renewal that failed (no network ...) is tried again after this long.
    static constexpr std::chrono::minutes kRenewalRetry{1};
    // Any single exchange with the service gives up after this long.
    static constexpr std::chrono::seconds kRequestTimeout{30};
    // The start-up read of the kept session gives up after this long (a
    // keychain that prompts or never answers): nobody is signed in then.
    static constexpr std::chrono::seconds kKeychainReadTimeout{5};
    // How long the end of the run waits for keychain writes still under way.
    static constexpr std::chrono::seconds kKeychainExitWait{2};

    // Completes once the session writes and removals asked so far have
    // ended; main waits for it (bounded) before the process ends, so that a
    // sign-out just before quitting is not undone at the next start.
    Completion<> keychainIdle() const;

    QString currentUid() const override;
    std::optional<IdentityUser> currentUser() const override;
    bool isAccountStateKnown() const override { return m_known; }
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(const QString& email,
                                                         const QString& password) override;
    QCoro::Task<IdentityCredential> createUserWithEmailAndPassword(const QString& email,
                                                                   const QString& password) override;
    QCoro::Task<> signOut() override;

private:
    struct Session {
        IdentityUser user;
        QString idToken;
        QString refreshToken;
        QDateTime expiresAt; // UTC; invalid: refresh before use
    };

    QCoro::Task<Json> call(const QUrl& base, const QString& path, const QByteArray& contentType,
                           const QByteArray& body);
    QCoro::Task<IdentityUser> startSession(const Json& reply);
    // Concurrent callers share one exchange with the token interface.
    QCoro::Task<> refresh();
    QCoro::Task<> runRefresh(Completion<> flight);
    QCoro::Task<> refreshOnce();
    void scheduleRenewal(std::chrono::milliseconds nominal);
    void scheduleRenewalBeforeExpiry();
    QCoro::Task<> renewOnSchedule();
    void keepInBackground();
    void forgetInBackground();
    void endSession();

    IdentityEndpoints m_endpoints;
    std::optional<SessionKeychain> m_keychain;
    QNetworkAccessManager m_network;
    // Named "tokenRenewal": tests fire it instead of waiting for it.
    QTimer m_renewalTimer;
    std::optional<Session> m_session;
    std::optional<Completion<>> m_refreshing;
    bool m_known = false;
    quint64 m_generation = 0; // changes with every sign-in and sign-out
};
