#pragma once
// The client of the identity service's REST interface: account creation and
// sign-in with e-mail and password, token refresh and account look-up. It
// keeps the session in memory, refreshes the identity token before it
// expires, and keeps the refresh token in the desktop keychain so that the
// session survives a restart (not at all when no keychain is usable).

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

    // How long before its expiry a token is refreshed.
    static constexpr std::chrono::minutes kRefreshMargin{5};
    // Any single exchange with the service gives up after this long.
    static constexpr std::chrono::seconds kRequestTimeout{30};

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
    QCoro::Task<> refresh();
    QCoro::Task<> keep();
    void endSession();
    void scheduleRefresh();
    void refreshInBackground();

    IdentityEndpoints m_endpoints;
    std::optional<SessionKeychain> m_keychain;
    QNetworkAccessManager m_network;
    QTimer m_refreshTimer;
    std::optional<Session> m_session;
    bool m_known = false;
    quint64 m_generation = 0; // changes with every sign-in and sign-out
};
