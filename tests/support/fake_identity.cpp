/*
 * Plays the identity service from settable fields. signIn and changeToken replace the token and
 * signal it; idToken checks for a user, then a hang, then a failure, and only then renews and
 * returns the token.
 */
#include "support/fake_identity.h"

#include "core/completion.h"

#include <stdexcept>

FakeIdentity::FakeIdentity(QObject* parent) : IdentityService(parent) {}

FakeIdentity::~FakeIdentity()
{
    if (IdentityService::instance() == this)
        IdentityService::setInstance(nullptr);
}

QCoro::Task<QString> FakeIdentity::idToken(bool forceRefresh)
{
    if (m_uid.isEmpty())
        throw std::runtime_error("no user signed in");
    // Tested before the failure flags: a call set both to hang and to fail hangs.
    if ((forceRefresh && refreshHangs) || (!forceRefresh && cachedHangs)) {
        Completion<QString> never;
        co_return co_await never.wait();
    }
    if (forceRefresh && refreshFails)
        throw std::runtime_error("refresh refused");
    if (!forceRefresh && cachedFails)
        throw std::runtime_error("no cached token");
    if (forceRefresh) {
        ++m_refreshes;
        if (renewOnRefresh) {
            // Built on the base token so that suffixes don't pile up: from "token-1", two
            // refreshes give "token-1-r1", then "token-1-r2".
            m_token = m_baseToken + QStringLiteral("-r%1").arg(m_refreshes);
            if (reportOwnRefreshes)
                Q_EMIT idTokenChanged();
        }
    }
    co_return QString(m_token); // a copy: QCoro 0.8 moves from an lvalue given to co_return
}

std::optional<IdentityUser> FakeIdentity::currentUser() const
{
    if (m_uid.isEmpty())
        return std::nullopt;
    return IdentityUser{m_uid, {}, creationTime};
}

void FakeIdentity::signIn(const QString& uid, const QString& token)
{
    m_uid = uid;
    m_token = m_baseToken = token;
    Q_EMIT accountStateChanged();
    Q_EMIT idTokenChanged();
}

void FakeIdentity::changeToken(const QString& token)
{
    m_token = m_baseToken = token;
    Q_EMIT idTokenChanged();
}
