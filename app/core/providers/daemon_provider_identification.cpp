// DaemonProvider: the identification of the signed-in account to the daemon
// ("auth.identify") and the sending of its identity token ("auth.set_token"),
// at each connect and at each reported token change.
//
// The identity layer reports a sign-in, a sign-out and its own scheduled
// renewal, never the forced refreshes made here: the reaction to a report
// therefore never causes the next one.

#include "daemon_provider.h"

#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <stdexcept>

namespace {
void log(const QString& text)
{
    Log::line(u"DaemonProvider", text);
}
} // namespace

// The token may leave over TLS or to a local host. With TLS off and a remote host, the
// identification carries the uid alone and auth.set_token is not sent.
bool DaemonProvider::tokenMayTravel() const
{
    return m_useTls || DaemonLauncher::isLocalHost(m_host);
}

// Returns a non-empty token or throws: a missing service, an expired wait and an empty token all
// become exceptions, so a caller has one failure path. It reads no member after its wait, but
// callers must check that the provider still exists.
QCoro::Task<std::optional<QString>> DaemonProvider::tokenWithin(bool forceRefresh,
                                                                std::chrono::milliseconds wait)
{
    if (!m_identity)
        throw std::runtime_error("aucun service d'identité");
    const Completion<QString> token = completionOf(m_identity->idToken(forceRefresh));
    const std::optional<QString> got = co_await token.waitFor(Timing::forReadiness(wait));
    // The text gives the nominal wait, for example 8s for kRefreshedTokenWait, whatever
    // forReadiness() made of it.
    if (!got)
        throw std::runtime_error(
            QStringLiteral("pas de jeton après %1s")
                .arg(std::chrono::duration_cast<std::chrono::seconds>(wait).count())
                .toStdString());
    if (got->isEmpty())
        throw std::runtime_error("jeton vide");
    co_return got;
}

QCoro::Task<> DaemonProvider::sendAuthIdentify()
{
    QPointer<DaemonProvider> self(this);
    Completion<> flight;
    // Published before the first suspension, so that the identification is visible as in flight
    // while the token is fetched.
    m_identify = flight;
    const quint64 epoch = m_epoch;
    try {
        const QString uid = m_identity ? m_identity->currentUid() : QString();
        // Skipping is not a failure: control still reaches the end, where the flight is completed
        // and anyone awaiting it is released.
        if (uid.isEmpty() || !m_connected) {
            log(QStringLiteral("⚠️ identify SAUTÉ : uid=%1 connecté=%2")
                    .arg(uid.isEmpty() ? QStringLiteral("null") : uid,
                         m_connected ? QStringLiteral("true") : QStringLiteral("false")));
        } else {
            std::optional<QString> token;
            if (!tokenMayTravel()) {
                log(QStringLiteral("Lien ws:// non chiffré vers %1 : identification sans jeton")
                        .arg(m_host));
            } else {
                // A forced refresh gets 8 nominal seconds, then the cached token 5, so fetching
                // delays the identification by at most 13 nominal seconds.
                try {
                    token = co_await tokenWithin(true, kRefreshedTokenWait);
                } catch (const std::exception& e) {
                    if (!self)
                        co_return;
                    log(QStringLiteral("getIdToken(true) en échec (%1) → repli cache")
                            .arg(RequestError::textOf(e)));
                }
                if (!self)
                    co_return;
                if (!token) {
                    try {
                        token = co_await tokenWithin(false, kCachedTokenWait);
                    } catch (const std::exception&) {
                        // no token: the identification carries the uid alone
                    }
                    if (!self)
                        co_return;
                }
            }
            // Only on the link this identification started on.
            if (epoch == m_epoch && m_connected) {
                Json params{{"uid", uid.toStdString()}};
                if (token)
                    params["token"] = token->toStdString();
                // No reply is awaited here; the short pause below gives the daemon time to take
                // the message in before the flight completes.
                sendRaw(Json{{"method", "auth.identify"}, {"params", std::move(params)}});
                // Recorded before the pause, so a token report arriving meanwhile is already
                // compared with this uid.
                m_identifiedUid = uid;
                co_await pauseFor(Timing::scaled(kAfterIdentifyPause));
                if (!self)
                    co_return;
                log(QStringLiteral("Identifié : uid=") + uid);
            }
        }
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        log(QStringLiteral("⚠️ identify EN ÉCHEC (exception) : ") + RequestError::textOf(e));
    }
    // A later identification may have put its own flight in m_identify; only the one started here
    // may be cleared.
    if (m_identify && m_identify->sameAs(flight))
        m_identify.reset();
    flight.complete();
}

// Catches its own failures and only logs them, which lets callers start it without awaiting it.
QCoro::Task<> DaemonProvider::sendFirebaseToken()
{
    QPointer<DaemonProvider> self(this);
    QPointer<IdentityService> identity = m_identity;
    const quint64 epoch = m_epoch;
    try {
        if (!tokenMayTravel()) {
            log(QStringLiteral("Lien ws:// non chiffré vers %1 : auth.set_token non envoyé")
                    .arg(m_host));
        } else if (identity && !identity->currentUid().isEmpty()) {
            const QString token = co_await identity->idToken(true);
            if (!self)
                co_return;
            // The link may have closed or been replaced during the token fetch; a changed epoch
            // drops the token instead of sending it on another connection.
            if (!token.isEmpty() && m_connected && epoch == m_epoch) {
                Json params{{"token", token.toStdString()}};
                co_await sendMcpRequest(QStringLiteral("auth.set_token"), std::move(params));
                if (!self)
                    co_return;
                log(QStringLiteral("Token Firebase envoyé au daemon (proxy actif)."));
            }
        }
    } catch (const std::exception& e) {
        if (self)
            log(QStringLiteral("Impossible d'envoyer le token Firebase : ") +
                RequestError::textOf(e));
    }
}

void DaemonProvider::followTokenChanges()
{
    // Dropping the earlier subscription first keeps repeated calls from making one report run
    // onTokenChanged() several times.
    QObject::disconnect(m_tokenSubscription);
    m_tokenSubscription = {};
    // A Qt signal reports no current value on connection: there is no first
    // report to skip.
    if (m_identity)
        m_tokenSubscription = QObject::connect(m_identity, &IdentityService::idTokenChanged, this,
                                               &DaemonProvider::onTokenChanged);
}

void DaemonProvider::onTokenChanged()
{
    const QString uid = m_identity ? m_identity->currentUid() : QString();
    if (uid.isEmpty() || !m_connected)
        return;
    // If "a" was identified and "b" is now signed in, the link is reopened instead of identified
    // again. With no uid identified yet, the plain identification below runs.
    if (m_identifiedUid && *m_identifiedUid != uid) {
        log(QStringLiteral("Changement de compte (token) → reconnexion"));
        reconnectForAccountChange();
        return;
    }
    // Both tasks start at once and run on without being awaited; each handles its own exceptions.
    sendAuthIdentify();
    sendFirebaseToken();
}

QCoro::Task<> DaemonProvider::ensureIdentified()
{
    QPointer<DaemonProvider> self(this);
    if (!m_connected) {
        co_await connect();
        if (!self)
            co_return;
    }
    // Read after connecting, since the account can change during that wait. connect() also ends
    // normally when it fails, hence the second look at m_connected.
    const QString uid = m_identity ? m_identity->currentUid() : QString();
    // An empty m_identifiedUid differs from every uid, so an account never identified passes this
    // test too.
    if (!uid.isEmpty() && m_connected && m_identifiedUid != uid) {
        log(QStringLiteral("ensureIdentified : identify manquant → renvoi"));
        co_await sendAuthIdentify();
        if (self)
            sendFirebaseToken();
    }
}
