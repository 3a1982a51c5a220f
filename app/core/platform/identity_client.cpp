/*
 * Signs accounts in, up and out over a REST interface and keeps the current session, with its
 * identity token, refresh token and expiry, in m_session. Sign-in replies pass from call() to
 * startSession(), which installs the session, arms the renewal timer, tells listeners and has the
 * keychain keep the refresh token. idToken() hands out the held token and refreshes it first when
 * it is close to expiry; callers and the timer share one exchange through m_refreshing.
 * m_generation rises when a session is installed or ended, and refreshes and the restore compare
 * it after waiting, so that results for an earlier account are dropped.
 */
#include "identity_client.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/platform/rest_call.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QPointer>
#include <QUrlQuery>

#include <algorithm>

namespace {
constexpr auto kLog = u"IdentityClient";

// Replies of the token interface that mean the session is over for good.
bool endsSession(const QString& code)
{
    // The codes are those errorCodeFor() produces. Others, such as "network-request-failed" or
    // "too-many-requests", leave the session in place for a later try.
    return code == u"user-token-expired" || code == u"user-disabled" || code == u"user-not-found"
           || code == u"invalid-user-token";
}

QString textOf(const Json& obj, const char* key)
{
    return JsonUtil::textOr(obj, key);
}

// expiresIn comes as a decimal text ("3600"), sometimes as a number.
qint64 secondsOf(const Json& obj, const char* key)
{
    // A missing lifetime counts as 0 seconds: the token is then due at once, and the next
    // idToken() call refreshes it.
    if (!obj.is_object() || !obj.contains(key))
        return 0;
    const Json& v = obj[key];
    if (v.is_number_integer())
        return v.get<qint64>();
    // Text that is not a whole number also gives 0.
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).toLongLong();
    return 0;
}

QDateTime utcNow()
{
    return Clock::now().toUTC();
}

// The code is not one that endsSession() accepts, so a malformed reply fails a refresh without
// signing the user out.
IdentityError unexpectedReply(const QString& what)
{
    return IdentityError(QStringLiteral("internal-error"),
                         QStringLiteral("Unexpected reply of the identity service: %1").arg(what));
}
} // namespace

IdentityClient::IdentityClient(IdentityEndpoints endpoints, QString sessionEntry, QObject* parent)
    : IdentityService(parent), m_endpoints(std::move(endpoints))
{
    if (!sessionEntry.isEmpty())
        m_keychain.emplace(std::move(sessionEntry));
    // Without a keychain entry there is nothing to restore: nobody is signed in.
    m_known = !m_keychain;
    // As a child, the timer can be found by its object name and follows this object to another
    // thread. Being a member too, it is destroyed, and so detached, before the base class deletes
    // its children.
    m_renewalTimer.setParent(this);
    m_renewalTimer.setObjectName(QStringLiteral("tokenRenewal"));
    // One start covers one renewal; the refresh that follows, or its failure, sets the next one.
    m_renewalTimer.setSingleShot(true);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited. renewOnSchedule() therefore handles its own failures.
    connect(&m_renewalTimer, &QTimer::timeout, this, [this] { renewOnSchedule(); });
}

IdentityClient::~IdentityClient() = default;

// Translates the interface's message into the short codes used by callers. "WEAK_PASSWORD :
// details" is cut at the colon and trimmed to "WEAK_PASSWORD", which gives "weak-password".
QString IdentityClient::errorCodeFor(const QString& restMessage)
{
    // The interface words some messages "CODE : details".
    const QString key = restMessage.section(QLatin1Char(':'), 0, 0).trimmed();
    static const QHash<QString, QString> codes = {
        {QStringLiteral("EMAIL_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("USER_NOT_FOUND"), QStringLiteral("user-not-found")},
        {QStringLiteral("INVALID_PASSWORD"), QStringLiteral("wrong-password")},
        {QStringLiteral("INVALID_LOGIN_CREDENTIALS"), QStringLiteral("invalid-credential")},
        {QStringLiteral("INVALID_EMAIL"), QStringLiteral("invalid-email")},
        {QStringLiteral("MISSING_EMAIL"), QStringLiteral("invalid-email")},
        {QStringLiteral("MISSING_PASSWORD"), QStringLiteral("missing-password")},
        {QStringLiteral("USER_DISABLED"), QStringLiteral("user-disabled")},
        {QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"), QStringLiteral("too-many-requests")},
        {QStringLiteral("EMAIL_EXISTS"), QStringLiteral("email-already-in-use")},
        {QStringLiteral("WEAK_PASSWORD"), QStringLiteral("weak-password")},
        {QStringLiteral("OPERATION_NOT_ALLOWED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("PASSWORD_LOGIN_DISABLED"), QStringLiteral("operation-not-allowed")},
        {QStringLiteral("ADMIN_ONLY_OPERATION"), QStringLiteral("admin-restricted-operation")},
        {QStringLiteral("TOKEN_EXPIRED"), QStringLiteral("user-token-expired")},
        {QStringLiteral("INVALID_ID_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("INVALID_REFRESH_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("MISSING_REFRESH_TOKEN"), QStringLiteral("invalid-user-token")},
        {QStringLiteral("CREDENTIAL_TOO_OLD_LOGIN_AGAIN"), QStringLiteral("requires-recent-login")},
        {QStringLiteral("API_KEY_INVALID"), QStringLiteral("invalid-api-key")},
        {QStringLiteral("INVALID_API_KEY"), QStringLiteral("invalid-api-key")},
        {QStringLiteral("CONFIGURATION_NOT_FOUND"), QStringLiteral("unknown-error")},
        {QStringLiteral("PROJECT_NOT_FOUND"), QStringLiteral("unknown-error")},
    };
    // This message is a sentence instead of a code, so it is matched by its beginning, outside the
    // table.
    if (key.startsWith(u"API key not valid"))
        return QStringLiteral("invalid-api-key");
    // An unlisted code becomes "internal-error", which does not end a session during a refresh.
    return codes.value(key, QStringLiteral("internal-error"));
}

QString IdentityClient::currentUid() const
{
    return m_session ? m_session->user.uid : QString();
}

std::optional<IdentityUser> IdentityClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

// Posts one request and returns its JSON object, turning refusals and transport failures into
// IdentityError. The arguments are references, so callers await the call in the same expression,
// which keeps their temporaries alive until it ends.
QCoro::Task<Json> IdentityClient::call(const QUrl& base, const QString& path,
                                       const QByteArray& contentType, const QByteArray& body)
{
    QUrl url = base;
    // The base's own path stays in front: a base path "/a" with "/v1/token" gives "/a/v1/token".
    url.setPath(base.path() + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), m_endpoints.apiKey);
    // Replaces a query the base may have had.
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);

    RestReply reply;
    try {
        reply = co_await RestCall::send(m_network, request, "POST", body,
                                        std::chrono::milliseconds(kRequestTimeout));
    } catch (const RequestError& e) {
        // Being offline gets a code of its own, so a refresh that never reached the service does
        // not end the session.
        throw IdentityError(QStringLiteral("network-request-failed"), e.message());
    }
    // Tested before the status, because an error page that is not JSON has no message to
    // translate.
    if (!reply.isJson || !reply.body.is_object())
        throw unexpectedReply(QStringLiteral("HTTP %1 without a JSON object").arg(reply.status));
    // An "error" member counts as a refusal even with a status below 400. A status of 400 or more
    // without a usable message is reported as an unexpected reply.
    if (reply.status >= 400 || reply.body.contains("error")) {
        const Json error = reply.body.value("error", Json::object());
        const QString message = textOf(error, "message");
        if (message.isEmpty())
            throw unexpectedReply(QStringLiteral("HTTP %1").arg(reply.status));
        throw IdentityError(errorCodeFor(message), message);
    }
    co_return reply.body;
}

// Turns a successful sign-in or sign-up reply into the current session. It is built in a local
// first, so a reply lacking the uid or a token throws while the earlier session still stands.
// `reply` refers to a local of the caller, which stays alive because the caller awaits this.
QCoro::Task<IdentityUser> IdentityClient::startSession(const Json& reply)
{
    Session session;
    session.user.uid = textOf(reply, "localId");
    session.user.email = textOf(reply, "email");
    session.idToken = textOf(reply, "idToken");
    session.refreshToken = textOf(reply, "refreshToken");
    if (session.user.uid.isEmpty() || session.idToken.isEmpty() || session.refreshToken.isEmpty())
        throw unexpectedReply(QStringLiteral("no account in the reply"));
    // Counted from the local clock at arrival: "3600" received at 12:00 gives 13:00.
    session.expiresAt = utcNow().addSecs(secondsOf(reply, "expiresIn"));

    // The creation time comes only with the account's look-up.
    try {
        Json body = {{"idToken", toStd(session.idToken)}};
        const Json lookup = co_await call(m_endpoints.accountsUrl, QStringLiteral("/v1/accounts:lookup"),
                                          QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()));
        const Json users = lookup.value("users", Json::array());
        if (users.is_array() && !users.empty()) {
            // The creation time is expected as milliseconds in decimal text. A value of another
            // JSON type makes value() throw, which the handler below turns into a log line.
            const qint64 createdMs = QString::fromStdString(
                                         users[0].value("createdAt", std::string())).toLongLong();
            if (createdMs > 0)
                session.user.creationTime = QDateTime::fromMSecsSinceEpoch(createdMs, Qt::UTC);
        }
    } catch (const std::exception& e) {
        // Only the creation time is lost; the sign-in goes on with it unset.
        Log::line(kLog, QStringLiteral("account look-up failed: %1").arg(RequestError::textOf(e)));
    }

    // The state is complete before the signals go out, since a listener may ask for the user or a
    // token from within its slot.
    m_session = session;
    m_known = true;
    m_refreshing.reset(); // one under way belongs to the previous session
    ++m_generation;
    scheduleRenewalBeforeExpiry();
    Q_EMIT accountStateChanged();
    Q_EMIT idTokenChanged();
    // Reads m_session afresh, so nothing is written if a listener has just signed out.
    keepInBackground();
    co_return session.user;
}

QCoro::Task<IdentityUser> IdentityClient::signInWithEmailAndPassword(const QString& email,
                                                                     const QString& password)
{
    // returnSecureToken asks for the tokens that startSession() requires.
    const Json body = {{"email", toStd(email)}, {"password", toStd(password)}, {"returnSecureToken", true}};
    const Json reply = co_await call(m_endpoints.accountsUrl, QStringLiteral("/v1/accounts:signInWithPassword"),
                                     QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()));
    co_return co_await startSession(reply);
}

QCoro::Task<IdentityCredential> IdentityClient::createUserWithEmailAndPassword(const QString& email,
                                                                               const QString& password)
{
    const Json body = {{"email", toStd(email)}, {"password", toStd(password)}, {"returnSecureToken", true}};
    const Json reply = co_await call(m_endpoints.accountsUrl, QStringLiteral("/v1/accounts:signUp"),
                                     QByteArrayLiteral("application/json"), QByteArray::fromStdString(body.dump()));
    IdentityCredential credential;
    // The new account becomes the current session by the same path as a sign-in, signals and
    // keychain included.
    credential.user = co_await startSession(reply);
    co_return credential;
}

// Nothing here suspends, so the session is gone and the listeners have been told by the time the
// call returns.
QCoro::Task<> IdentityClient::signOut()
{
    const bool wasSignedIn = m_session.has_value();
    endSession();
    if (wasSignedIn) {
        Q_EMIT accountStateChanged();
        Q_EMIT idTokenChanged();
    }
    // Done even when nobody was signed in, because the keychain may hold a session that has not
    // been restored yet.
    forgetInBackground();
    co_return;
}

// Emits nothing; telling listeners is left to signOut(). The raised generation makes an exchange
// still waiting for its reply discard it.
void IdentityClient::endSession()
{
    m_session.reset();
    m_renewalTimer.stop();
    // A refresh still under way belongs to the ended session: the next
    // account's callers get an exchange of their own.
    m_refreshing.reset();
    ++m_generation;
}

// Returns the held token when it is fresh enough, and otherwise waits for a refresh. The failure
// of that refresh reaches the caller.
QCoro::Task<QString> IdentityClient::idToken(bool forceRefresh)
{
    if (!m_session)
        throw IdentityError(QStringLiteral("no-current-user"),
                            QStringLiteral("Nobody is signed in"));
    const quint64 generation = m_generation;
    // A restored session has no valid expiry and so counts as stale. Were the margin 5 minutes, a
    // token expiring at 13:00 would be stale from 12:55.
    const bool stale =
        !m_session->expiresAt.isValid() ||
        utcNow().addSecs(std::chrono::seconds(kRefreshMargin).count()) >= m_session->expiresAt;
    if (forceRefresh || stale)
        co_await refresh();
    // Another account may have signed in during the wait, and its token must not go to a caller
    // who asked for the previous one.
    if (!m_session || generation != m_generation)
        throw IdentityError(QStringLiteral("no-current-user"),
                            QStringLiteral("The account changed during the token refresh"));
    co_return QString(
        m_session->idToken); // a copy: QCoro 0.8 moves from an lvalue given to co_return
}

// Joins the exchange under way or starts one. Three callers arriving together cause one request
// and share its result or its failure.
QCoro::Task<> IdentityClient::refresh()
{
    if (!m_refreshing) {
        Completion<> flight;
        // Set before runRefresh() starts, which compares it with its own flight when it ends.
        m_refreshing = flight;
        runRefresh(flight);
    }
    // A copy, because m_refreshing is emptied before the waiters resume.
    const Completion<> flight = *m_refreshing;
    co_await flight.wait();
}

// Carries one exchange to its end and passes the outcome to the flight. Nobody awaits this task,
// so an exception is stored and handed over instead of leaving it.
QCoro::Task<> IdentityClient::runRefresh(Completion<> flight)
{
    QPointer<IdentityClient> self(this);
    std::exception_ptr failure;
    try {
        co_await refreshOnce();
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared before the waiters resume, so that one of them asking again
    // gets a new exchange rather than this one's result.
    if (self && m_refreshing && m_refreshing->sameAs(flight))
        m_refreshing.reset();
    // Each path must end the flight, or those waiting in refresh() would never resume.
    if (failure)
        flight.fail(failure);
    else
        flight.complete();
}

// Exchanges the refresh token for a new identity token. A session must be present on entry;
// idToken() and renewOnSchedule() check that before they call refresh().
QCoro::Task<> IdentityClient::refreshOnce()
{
    // Copied before the first suspension, since m_session may be replaced or emptied while the
    // request runs.
    const quint64 generation = m_generation;
    const QString refreshToken = m_session->refreshToken;
    const QString uid = m_session->user.uid;

    // Percent-encoding keeps the token one form value: "a+b&c" is sent as "a%2Bb%26c".
    const QByteArray form = "grant_type=refresh_token&refresh_token="
                            + QUrl::toPercentEncoding(refreshToken);
    Json reply;
    // Carries the refusal out of the handler, because co_await is not allowed inside a catch block
    // and signing out is awaited.
    std::optional<IdentityError> refused;
    try {
        reply = co_await call(m_endpoints.tokenUrl, QStringLiteral("/v1/token"),
                              QByteArrayLiteral("application/x-www-form-urlencoded"), form);
    } catch (const IdentityError& e) {
        refused = e;
    }
    if (refused) {
        // The refusal of an earlier account's token must not sign out the one that has replaced
        // it.
        if (endsSession(refused->code()) && generation == m_generation) {
            Log::line(kLog, QStringLiteral("the session was refused (%1): signed out").arg(refused->code()));
            co_await signOut();
        }
        // Thrown after a sign-out too, so that waiting callers learn the reason.
        throw *refused;
    }

    // Writing this reply now would put one account's token into another's session.
    if (generation != m_generation || !m_session)
        throw IdentityError(QStringLiteral("no-current-user"),
                            QStringLiteral("The account changed during the token refresh"));
    // The token endpoint names its members with underscores ("id_token", "expires_in"), unlike the
    // sign-in replies ("idToken", "expiresIn").
    const QString idToken = textOf(reply, "id_token");
    const QString userId = textOf(reply, "user_id");
    // The user id may be absent, but one that is given must match the account that asked.
    if (idToken.isEmpty() || (!userId.isEmpty() && userId != uid))
        throw unexpectedReply(QStringLiteral("no token for this account"));

    m_session->idToken = idToken;
    m_session->expiresAt = utcNow().addSecs(secondsOf(reply, "expires_in"));
    const QString newRefresh = textOf(reply, "refresh_token");
    // The keychain holds the refresh token and not the identity token, so it is rewritten only
    // when the refresh token has changed.
    const bool rotated = !newRefresh.isEmpty() && newRefresh != m_session->refreshToken;
    if (rotated)
        m_session->refreshToken = newRefresh;
    // Any fresh token moves the renewal to its own expiry.
    scheduleRenewalBeforeExpiry();
    if (rotated)
        keepInBackground();
}

void IdentityClient::scheduleRenewal(std::chrono::milliseconds nominal)
{
    // Starting a running timer restarts it, so at most one renewal is pending.
    m_renewalTimer.start(Timing::scaled(nominal));
}

// Sets the renewal ahead of the expiry by the refresh margin. Were that margin 5 minutes, a token
// with 60 minutes left would be renewed in 55; with 3 minutes left the difference is -2, and the
// retry pause is used.
void IdentityClient::scheduleRenewalBeforeExpiry()
{
    if (!m_session || !m_session->expiresAt.isValid()) {
        m_renewalTimer.stop();
        return;
    }
    // Never sooner than the retry pause: a service that gives short-lived
    // (or no) expiry times must not turn the renewals into a loop.
    const std::chrono::milliseconds untilDue =
        std::chrono::milliseconds(utcNow().msecsTo(m_session->expiresAt)) -
        std::chrono::milliseconds(kRefreshMargin);
    scheduleRenewal(std::max<std::chrono::milliseconds>(untilDue, kRenewalRetry));
}

// Run by the timer. Success needs no new start here, since refreshOnce() has already scheduled the
// next renewal; only a failure sets the timer itself.
QCoro::Task<> IdentityClient::renewOnSchedule()
{
    if (!m_session)
        co_return;
    QPointer<IdentityClient> self(this);
    const quint64 generation = m_generation;
    try {
        co_await refresh();
    } catch (const std::exception& e) {
        // A refusal that ended the session has raised the generation through signOut(), so retries
        // stop here. The same holds when the user signed out or changed account meanwhile.
        if (!self || generation != m_generation)
            co_return;
        Log::line(kLog, QStringLiteral("token renewal failed, tried again later: %1")
                            .arg(RequestError::textOf(e)));
        scheduleRenewal(kRenewalRetry);
        co_return;
    }
    // The one refresh that listeners hear of: nobody asked for it, so
    // their reaction cannot lead back here.
    if (self && generation == m_generation && m_session)
        Q_EMIT idTokenChanged();
}

// Starts a keychain write without making the caller wait; a failure is only logged, and the
// session goes on in memory.
void IdentityClient::keepInBackground()
{
    if (!m_keychain || !m_session)
        return;
    // The identity token and its expiry are left out, which is why a restored session has to fetch
    // a token first. An unknown creation time is stored as 0, which restoreSession() reads as
    // unset.
    const Json kept = {
        {"uid", toStd(m_session->user.uid)},
        {"email", toStd(m_session->user.email)},
        {"created_at", m_session->user.creationTime.isValid()
                           ? m_session->user.creationTime.toMSecsSinceEpoch() : 0},
        {"refresh_token", toStd(m_session->refreshToken)},
    };
    // The task is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would die with the temporary lambda at its first suspension.
    [](QCoro::Task<QString> write) -> QCoro::Task<> {
        const QString error = co_await write;
        if (!error.isEmpty())
            Log::line(kLog,
                      QStringLiteral("no usable keychain, the session is not kept: %1").arg(error));
    }(m_keychain->write(fromStd(kept.dump())));
}

void IdentityClient::forgetInBackground()
{
    if (!m_keychain)
        return;
    // Passed as a parameter for the same reason as in keepInBackground().
    [](QCoro::Task<QString> removal) -> QCoro::Task<> {
        const QString error = co_await removal;
        if (!error.isEmpty())
            Log::line(kLog, QStringLiteral("the kept session could not be removed: %1").arg(error));
    }(m_keychain->remove());
}

Completion<> IdentityClient::keychainIdle() const
{
    if (m_keychain)
        return m_keychain->idle();
    // Without a keychain there is nothing to wait for, so the caller gets a completion that has
    // already ended.
    Completion<> none;
    none.complete();
    return none;
}

// Reads the kept session and announces the result, which may be that nobody is signed in.
// Time-outs, keychain errors and unreadable contents are logged and lead to that same result.
QCoro::Task<> IdentityClient::restoreSession()
{
    QPointer<IdentityClient> self(this);
    const quint64 generation = m_generation;
    std::optional<Session> restored;
    if (m_keychain) {
        // An empty optional means no answer in time, `ok` false means the keychain failed, and a
        // good read without a secret means nothing was kept, which is not logged.
        const std::optional<SessionKeychain::Read> read =
            co_await completionOf(m_keychain->read())
                .waitFor(Timing::forReadiness(kKeychainReadTimeout));
        if (!self)
            co_return;
        if (!read) {
            m_keychain->stopReads(); // its helper is not left behind
            Log::line(kLog,
                      QStringLiteral("the keychain did not answer within %1 s: nobody is signed in")
                          .arg(std::chrono::seconds(kKeychainReadTimeout).count()));
        } else if (!read->ok) {
            Log::line(kLog,
                      QStringLiteral("no usable keychain, no session kept: %1").arg(read->error));
        } else if (read->secret) {
            try {
                const Json kept = JsonUtil::parse(*read->secret);
                Session session;
                session.user.uid = textOf(kept, "uid");
                session.user.email = textOf(kept, "email");
                const auto createdAt = kept.is_object() ? kept.find("created_at") : kept.end();
                const qint64 createdMs = createdAt != kept.end() && createdAt->is_number_integer()
                                             ? createdAt->get<qint64>()
                                             : 0;
                if (createdMs > 0)
                    session.user.creationTime = QDateTime::fromMSecsSinceEpoch(createdMs, Qt::UTC);
                session.refreshToken = textOf(kept, "refresh_token");
                // Both are needed later: the refresh token for the exchange, the uid to check the
                // account in its reply.
                if (!session.user.uid.isEmpty() && !session.refreshToken.isEmpty())
                    restored = session;
            } catch (const std::exception&) {
            }
            if (!restored)
                Log::line(kLog, QStringLiteral("the kept session is unreadable, ignored"));
        }
    }
    // A sign-in during the read wins over the kept session.
    if (generation != m_generation)
        co_return;
    // Set whether or not a session was found, before the signal that tells listeners.
    m_known = true;
    if (restored) {
        m_session = restored; // its identity token is fetched on first use
        // The renewal timer is not started here; the first token fetch does that through
        // refreshOnce().
        ++m_generation;
        Log::line(kLog, QStringLiteral("kept session restored"));
    }
    // Emitted without a session too, so that listeners waiting for the outcome hear that the
    // restore has ended.
    Q_EMIT accountStateChanged();
    if (restored)
        Q_EMIT idTokenChanged();
}
