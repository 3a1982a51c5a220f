/*
 * Keeps the run's service pointer and supplies what a service inherits: a user made of the uid
 * alone, claims read out of the token, and account operations that fail until overridden.
 */
#include "identity_service.h"

#include "core/platform/jwt.h"

#include <QPointer>

namespace {
QPointer<IdentityService>& current()
{
    // Not owning: it reads null before setInstance() and again once the service is destroyed, so
    // instance() can give null.
    static QPointer<IdentityService> s;
    return s;
}

IdentityError notSupported()
{
    return IdentityError(QStringLiteral("operation-not-allowed"),
                         QStringLiteral("This identity service cannot sign in"));
}
} // namespace

IdentityError::IdentityError(QString code, QString message)
    : m_code(std::move(code)), m_message(std::move(message)),
      m_what(QStringLiteral("[%1] %2").arg(m_code, m_message).toStdString())
{
}

IdentityService* IdentityService::instance()
{
    return current();
}

void IdentityService::setInstance(IdentityService* service)
{
    current() = service;
}

std::optional<IdentityUser> IdentityService::currentUser() const
{
    const QString uid = currentUid();
    if (uid.isEmpty())
        return std::nullopt;
    // No e-mail and no creation time: a service that knows them overrides this.
    return IdentityUser{uid, {}, {}};
}

QCoro::Task<IdTokenResult> IdentityService::idTokenResult(bool forceRefresh)
{
    IdTokenResult result;
    result.token = co_await idToken(forceRefresh);
    auto payload = Jwt::payload(result.token);
    if (!payload)
        throw IdentityError(QStringLiteral("internal-error"),
                            QStringLiteral("The identity token cannot be read"));
    result.claims = std::move(*payload);
    co_return result;
}

QCoro::Task<IdentityUser> IdentityService::signInWithEmailAndPassword(const QString&, const QString&)
{
    throw notSupported();
    // Not reached, but it makes this a coroutine: the error is kept in the task and thrown where
    // the caller awaits it, not at the call.
    co_return IdentityUser{};
}

QCoro::Task<IdentityCredential> IdentityService::createUserWithEmailAndPassword(const QString&,
                                                                                const QString&)
{
    throw notSupported();
    co_return IdentityCredential{};
}

QCoro::Task<> IdentityService::signOut()
{
    throw notSupported();
    co_return;
}
