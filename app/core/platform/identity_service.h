#pragma once
// What the application needs of the cloud identity service: the signed-in
// account, its changes, its identity token, and signing in and out. The REST
// client of the service (IdentityClient) implements it; tests may drive a
// fake, which only has to provide currentUid() and idToken().

#include "core/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <exception>
#include <optional>
#include <string>

// A signed-in account as the service describes it.
struct IdentityUser {
    QString uid;
    QString email;          // empty when the account has none
    QDateTime creationTime; // invalid when unknown
};

// What an account creation hands back: the new user, when the service says who.
struct IdentityCredential {
    std::optional<IdentityUser> user;
};

// The identity token with the claims of its payload.
struct IdTokenResult {
    QString token;
    Json claims = Json::object();
};

// A failure of the identity service: an error code ("user-not-found",
// "network-request-failed" ...) and the service's message. Neither ever
// holds a password or a token.
class IdentityError : public std::exception {
public:
    IdentityError(QString code, QString message);
    const QString& code() const { return m_code; }
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    QString m_code;
    QString m_message;
    std::string m_what;
};

class IdentityService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The identity service of the run (set by main, or by a test).
    static IdentityService* instance();
    static void setInstance(IdentityService* service);

    // The signed-in user's uid; empty when nobody is signed in.
    virtual QString currentUid() const = 0;

    // The signed-in user; none when nobody is signed in.
    virtual std::optional<IdentityUser> currentUser() const;

    // False while the service is still finding out whether a session is
    // kept from an earlier run; accountStateChanged() follows once it knows.
    virtual bool isAccountStateKnown() const { return true; }

    // The signed-in user's identity token, refreshed first when
    // `forceRefresh` is set. Throws std::exception on failure (no user,
    // network, refresh refused).
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;

    // The identity token with its claims. Throws like idToken().
    virtual QCoro::Task<IdTokenResult> idTokenResult(bool forceRefresh);

    // Throw IdentityError on failure.
    virtual QCoro::Task<IdentityUser> signInWithEmailAndPassword(const QString& email,
                                                                 const QString& password);
    virtual QCoro::Task<IdentityCredential> createUserWithEmailAndPassword(const QString& email,
                                                                           const QString& password);
    virtual QCoro::Task<> signOut();

Q_SIGNALS:
    // The signed-in account changed (signed in, signed out, another one).
    // Subscribers read the current state through currentUid() when they
    // subscribe, then on each signal.
    void accountStateChanged();
    // The identity token changed: a new sign-in, a sign-out or a refresh.
    void idTokenChanged();
};
