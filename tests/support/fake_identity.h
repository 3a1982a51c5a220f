#pragma once
// A scriptable identity service for tests: who is signed in, the tokens it
// hands out, refreshes that fail or hang, and the two change signals.

#include "core/platform/identity_service.h"

#include <QStringList>

class FakeIdentity : public IdentityService {
    Q_OBJECT
public:
    explicit FakeIdentity(QObject* parent = nullptr);
    ~FakeIdentity() override;

    QString currentUid() const override { return m_uid; }
    std::optional<IdentityUser> currentUser() const override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;

    // Signs in `uid` (empty: signs out) and reports it on both signals.
    void signIn(const QString& uid, const QString& token = QStringLiteral("token-1"));
    // Synchronous: the task has completed when the call returns.
    QCoro::Task<> signOut() override
    {
        signIn(QString(), QString());
        co_return;
    }
    // Changes the token and reports it as a token change, as the identity
    // layer's scheduled renewal does.
    void changeToken(const QString& token);

    // A forced refresh gives "<token>-r<n>" (n counting refreshes). Like
    // the real identity layer it reports nothing, unless reportOwnRefreshes
    // is set (an identity service that reported its callers' refreshes
    // would drive the link round in a loop).
    bool reportOwnRefreshes = false;
    bool refreshFails = false;
    bool refreshHangs = false; // never completes
    bool cachedFails = false;  // idToken(false) fails too
    bool cachedHangs = false;
    bool renewOnRefresh = true; // false: a refresh returns the same token
    QDateTime creationTime;     // of the signed-in account; invalid: unknown

    QString token() const { return m_token; }
    int refreshCount() const { return m_refreshes; }

    // Makes this the instance of the run for its lifetime.
    void install() { IdentityService::setInstance(this); }

private:
    QString m_uid;
    QString m_token;
    QString m_baseToken;
    int m_refreshes = 0;
};
