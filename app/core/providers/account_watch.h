#pragma once
// Tells a holder when the signed-in account becomes another one: a sign-out,
// or a sign-in of a different user. A renewal of the same account's token
// says nothing, so the holder keeps its data across it.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>

class AccountWatch {
public:
    // Follows IdentityService::instance() (none: nothing to follow) for as
    // long as `context` lives; `onChange` runs after each change of account.
    AccountWatch(QObject* context, std::function<void()> onChange);
    ~AccountWatch();
    AccountWatch(const AccountWatch&) = delete;
    AccountWatch& operator=(const AccountWatch&) = delete;

    // The account the holder's data belongs to ("" when nobody is signed in).
    const QString& uid() const { return m_uid; }

private:
    void check(const QString& uid);

    QString m_uid;
    std::function<void()> m_onChange;
    QMetaObject::Connection m_connection;
};
