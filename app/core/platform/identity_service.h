#pragma once
// What the application needs of the cloud identity service: the signed-in
// account, its changes, and its identity token. The real client of the
// service implements it; tests drive a fake.

#include <QCoroTask>
#include <QObject>
#include <QString>

class IdentityService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The identity service of the run (set by main, or by a test).
    static IdentityService* instance();
    static void setInstance(IdentityService* service);

    // The signed-in user's uid; empty when nobody is signed in.
    virtual QString currentUid() const = 0;

    // The signed-in user's identity token, refreshed first when
    // `forceRefresh` is set. Throws std::exception on failure (no user,
    // network, refresh refused).
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;

Q_SIGNALS:
    // The signed-in account changed (signed in, signed out, another one).
    // Subscribers read the current state through currentUid() when they
    // subscribe, then on each signal.
    void accountStateChanged();
    // The identity token changed: a new sign-in, a sign-out or a refresh.
    void idTokenChanged();
};
