/*
 * Keeps the signed-in state that the interface shows: user, admin right, loading flag and error
 * message. Each account-state change starts a new numbered event, which loads the admin claim and
 * the users document side by side, waits for the minimum splash time and then announces the
 * result. signIn and signUp start an attempt; its success shows through the event that follows,
 * its failure through the error message. The object can be destroyed or the account can change
 * during a wait, so coroutines that touch members afterwards hold a QPointer to it, and late
 * answers are told apart by event number.
 */
#include "auth_provider.h"

#include "core/log.h"
#include "core/platform/document_store.h"
#include "core/platform/jwt.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QTimer>

namespace {
constexpr auto kLog = u"AuthProvider";
const QString kUsers = QStringLiteral("users");

// Only a JSON true counts: the text "true", the number 1, a missing key or claims that are not an
// object give false.
bool isBooleanTrue(const Json& claims, const char* key)
{
    if (!claims.is_object())
        return false;
    const auto it = claims.find(key);
    return it != claims.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

AuthProvider::AuthProvider(QObject* parent)
    : QObject(parent), m_identity(IdentityService::instance()), m_documents(DocumentStore::instance())
{
    // A precise timer: a coarse one may fire 5 % early, and this is a minimum.
    QTimer::singleShot(Timing::scaled(kMinSplash), Qt::PreciseTimer, this,
                       [splash = _minSplashFuture]() mutable { splash.complete(); });

    // Takes the same path as a sign-out, so the loading still ends once the splash time is over.
    if (!m_identity) {
        Log::line(kLog, QStringLiteral("no identity service: nobody can sign in"));
        _onAuthStateChanged(std::nullopt);
        return;
    }
    connect(m_identity, &IdentityService::accountStateChanged, this,
            [this] { _onAuthStateChanged(m_identity->currentUser()); });
    // The stream hands over the current state on subscription, once known.
    if (m_identity->isAccountStateKnown())
        _onAuthStateChanged(m_identity->currentUser());
}

QVariant AuthProvider::userForQml() const
{
    // QML receives null rather than undefined, so a strict test against null works when nobody is
    // signed in.
    if (!m_user)
        return QVariant::fromValue(nullptr);
    return QVariantMap{{QStringLiteral("uid"), m_user->uid},
                       {QStringLiteral("email"), m_user->email},
                       {QStringLiteral("creationTime"), m_user->creationTime}};
}

QCoro::Task<> AuthProvider::_onAuthStateChanged(const std::optional<IdentityUser>& eventUser)
{
    const std::optional<IdentityUser> user = eventUser;
    QPointer<AuthProvider> self(this);
    // Numbers this event: an answer that arrives for event 1 after event 2 has begun is recognised
    // as late and leaves the admin flag alone.
    const quint64 event = ++m_latestEvent;
    m_user = user;
    m_errorMessage = QString();
    if (!user) {
        m_isAdmin = false;
    } else {
        // A sign-out does not raise this number. If event 3 signs in a deleted account and its
        // forced sign-out is event 4, this stays 3 and _loadUserDocument still sets its message; a
        // new sign-in as event 5 makes it 5, and the message is dropped.
        m_latestUserEvent = event;
        // Both start at once and write different fields.
        auto claim = _loadAdminClaim(*user, event);
        auto document = _loadUserDocument(user->uid, user->email, event);
        // Awaited in turn, yet the wait lasts as long as the slower one: 2 s and 3 s give about 3
        // s. Both handle standard exceptions themselves, so a failed load does not keep the
        // loading from ending.
        co_await claim;
        co_await document;
        if (!self)
            co_return;
    }
    if (!_minSplashFuture.isDone()) {
        const Completion<> splash = _minSplashFuture;
        co_await splash.wait();
        if (!self)
            co_return;
    }
    m_isLoading = false;
    Q_EMIT changed();
}

// Asks the service for the parsed claims first and, if they do not say admin, decodes the token
// itself. An error at either step counts as not admin.
QCoro::Task<> AuthProvider::_loadAdminClaim(const IdentityUser& user, quint64 event, bool forceRefresh)
{
    Q_UNUSED(user); // the service answers for its signed-in user; `event` tells whether it still counts
    QPointer<AuthProvider> self(this);
    bool admin = false;
    try {
        if (!m_identity)
            throw IdentityError(QStringLiteral("no-app"), QStringLiteral("No identity service"));
        QPointer<IdentityService> identity = m_identity;
        const IdTokenResult result = co_await identity->idTokenResult(forceRefresh);
        admin = isBooleanTrue(result.claims, "admin");
        if (!admin && identity) {
            const QString token = co_await identity->idToken(forceRefresh);
            admin = _jwtAdminClaim(token);
        }
    } catch (const std::exception& e) {
        if (self)
            Log::line(
                kLog,
                QStringLiteral("erreur lecture custom claims : %1").arg(RequestError::textOf(e)));
        admin = false;
    }
    // A late answer for an earlier event must not touch a newer account state.
    if (self && isLatest(event))
        m_isAdmin = admin;
}

bool AuthProvider::_jwtAdminClaim(const std::optional<QString>& token)
{
    if (!token)
        return false;
    const auto payload = Jwt::payload(*token);
    return payload && isBooleanTrue(*payload, "admin");
}

// Reads the account's users document, records the email and first sign-in if created_at is
// missing, and signs the account out if its status is "deleted". A failed read or write is logged
// and the user stays signed in.
QCoro::Task<> AuthProvider::_loadUserDocument(const QString& uidArg, const QString& emailArg, quint64 event)
{
    const QString uid = uidArg;
    const QString email = emailArg;
    QPointer<AuthProvider> self(this);
    // A wait on the service: a busy machine answers no faster in a test.
    const auto deadline =
        std::chrono::steady_clock::now() + Timing::forReadiness(kUserDocumentTimeout);
    // The read and the write share one deadline: with 10 s in all and a read of 4 s, the write
    // gets 6 s. At least 1 ms is left, so a passed deadline does not give a zero or negative
    // time-out.
    const auto remaining = [deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return std::max(left, std::chrono::milliseconds(1));
    };

    bool signOutDeleted = false;
    try {
        QPointer<DocumentStore> store = m_documents;
        if (!store)
            throw RequestError::general(QStringLiteral("pas de base de documents"));
        const DocumentSnapshot snapshot = co_await store->get(kUsers, uid, remaining());
        // An answer for an older event must neither write a document nor sign out the account that
        // is now current.
        if (!self || !isLatest(event) || !store)
            co_return;
        // A document without a status counts as not deleted: the step ends here, after created_at
        // is added if absent.
        if (!snapshot.exists || snapshot.fields.isEmpty() || !snapshot.fields.contains(QStringLiteral("status"))) {
            // Written once, so that "created_at" stays the account's first sign-in.
            if (!snapshot.fields.contains(QStringLiteral("created_at"))) {
                QVariantMap first{{QStringLiteral("email"), email},
                                  {QStringLiteral("created_at"), DocumentStore::serverTimestamp()}};
                co_await store->setMerge(kUsers, uid, std::move(first), remaining());
            }
            co_return;
        }
        const QVariant status = snapshot.fields.value(QStringLiteral("status"));
        if (status.typeId() != QMetaType::QString)
            throw RequestError::general(QStringLiteral("\"status\" n'est pas un texte"));
        signOutDeleted = status.toString() == u"deleted";
    } catch (const std::exception& e) {
        if (self)
            Log::line(
                kLog,
                QStringLiteral("users document step failed: %1").arg(RequestError::textOf(e)));
        co_return;
    }
    if (!signOutDeleted || !self || !m_identity)
        co_return;

    // Kept apart from the document step, so a failed sign-out has its own log line and sets no
    // message about the account.
    try {
        co_await m_identity->signOut();
    } catch (const std::exception& e) {
        if (self)
            Log::line(kLog, QStringLiteral("sign-out of a deleted account failed: %1")
                                .arg(RequestError::textOf(e)));
        co_return;
    }
    // The sign-out's own event may already have been handled; the message
    // stands unless another account signed in since.
    if (self && m_latestUserEvent == event)
        m_errorMessage = QStringLiteral("Ce compte a été supprimé. Contactez le support.");
}

// Shared by signIn and signUp. The loading flag is raised and announced before the first wait;
// success leaves it raised for the account-state event to lower, while failure lowers it at the
// end and sets the message.
QCoro::Task<> AuthProvider::attempt(bool signingUp, const QString& emailArg, const QString& passwordArg)
{
    const QString email = emailArg;
    const QString password = passwordArg;
    QPointer<AuthProvider> self(this);
    const QString what = signingUp ? QStringLiteral("signUp") : QStringLiteral("signIn");
    m_isLoading = true;
    m_errorMessage = QString();
    Q_EMIT changed();

    QString failure;
    try {
        if (!m_identity)
            throw std::runtime_error("No identity service");
        QPointer<IdentityService> identity = m_identity;
        // Only the email is trimmed; spaces in a password are part of it and go as typed.
        const QString trimmed = email.trimmed();
        if (signingUp) {
            const IdentityCredential credential =
                co_await identity->createUserWithEmailAndPassword(trimmed, password);
            // The account exists by now, so a failed write of the accepted terms is logged without
            // turning the sign-up into a failure.
            if (credential.user && self && m_documents) {
                try {
                    QVariantMap terms{{QStringLiteral("cgu_accepted_at"), DocumentStore::serverTimestamp()},
                                      {QStringLiteral("cgu_version"), QStringLiteral("1.0-projet")}};
                    co_await m_documents->setMerge(kUsers, credential.user->uid, std::move(terms));
                } catch (const std::exception& e) {
                    if (self)
                        Log::line(kLog, QStringLiteral("CGU acceptance write failed: %1")
                                            .arg(RequestError::textOf(e)));
                }
            }
        } else {
            co_await identity->signInWithEmailAndPassword(trimmed, password);
        }
        co_return; // the account-state event that follows ends the loading
    } catch (const IdentityError& e) {
        if (self) {
            Log::line(kLog, QStringLiteral("%1 error — code: %2 | message: %3").arg(what, e.code(), e.message()));
            failure = _authErrorMessage(e.code());
        }
    } catch (const std::exception& e) {
        if (self) {
            Log::line(kLog,
                      QStringLiteral("%1 error inattendu : %2").arg(what, RequestError::textOf(e)));
            failure = QStringLiteral("Erreur inattendue : ") + RequestError::textOf(e);
        }
    }
    if (!self)
        co_return;
    m_errorMessage = failure;
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> AuthProvider::signIn(const QString& email, const QString& password)
{
    return attempt(false, email, password);
}

QCoro::Task<> AuthProvider::signUp(const QString& email, const QString& password)
{
    return attempt(true, email, password);
}

// Unlike in signIn, errors reach the caller as exceptions and set no message.
QCoro::Task<> AuthProvider::signOut()
{
    QPointer<AuthProvider> self(this);
    if (!m_identity)
        throw IdentityError(QStringLiteral("no-app"), QStringLiteral("No identity service"));
    co_await m_identity->signOut();
    if (!self)
        co_return;
    m_isAdmin = false;
    Q_EMIT changed();
}

// Newest created_at first. An empty list stands for no users, no admin right and a failed load
// alike; the last is logged.
QCoro::Task<QVariantList> AuthProvider::adminListUsers()
{
    QVariantList users;
    if (!m_isAdmin)
        co_return users;
    QPointer<AuthProvider> self(this);
    try {
        if (!m_documents)
            throw RequestError::general(QStringLiteral("pas de base de documents"));
        const QList<DocumentSnapshot> documents =
            co_await m_documents->orderedDescending(kUsers, QStringLiteral("created_at"));
        for (const DocumentSnapshot& document : documents) {
            QVariantMap entry{{QStringLiteral("uid"), document.id}};
            for (auto it = document.fields.begin(); it != document.fields.end(); ++it)
                entry.insert(it.key(), it.value());
            users << entry;
        }
    } catch (const std::exception& e) {
        if (self)
            Log::line(kLog,
                      QStringLiteral("adminListUsers error : %1").arg(RequestError::textOf(e)));
        users.clear();
    }
    co_return users;
}

// Marks the document and leaves the account itself in place: at its next sign-in _loadUserDocument
// reads the status and signs it out. Without the admin right it returns quietly; a missing store
// throws.
QCoro::Task<> AuthProvider::adminDeleteUser(const QString& uidArg)
{
    const QString uid = uidArg;
    if (!m_isAdmin)
        co_return;
    if (!m_documents)
        throw RequestError::general(QStringLiteral("pas de base de documents"));
    // The status text must stay equal to the one _loadUserDocument compares with.
    QVariantMap deletion{{QStringLiteral("status"), QStringLiteral("deleted")},
                         {QStringLiteral("deleted_at"), DocumentStore::serverTimestamp()}};
    co_await m_documents->update(kUsers, uid, std::move(deletion));
}

QString AuthProvider::_authErrorMessage(const QString& code)
{
    static const QList<std::pair<QString, QString>> texts = {
        {QStringLiteral("user-not-found"), QStringLiteral("Aucun compte trouvé pour cet email.")},
        {QStringLiteral("wrong-password"), QStringLiteral("Mot de passe incorrect.")},
        {QStringLiteral("invalid-email"), QStringLiteral("Adresse email invalide.")},
        {QStringLiteral("user-disabled"), QStringLiteral("Ce compte a été désactivé. Contactez le support.")},
        {QStringLiteral("too-many-requests"), QStringLiteral("Trop de tentatives. Réessayez dans quelques minutes.")},
        {QStringLiteral("invalid-credential"), QStringLiteral("Email ou mot de passe incorrect.")},
        {QStringLiteral("network-request-failed"), QStringLiteral("Pas de connexion Internet. Vérifiez votre réseau.")},
        {QStringLiteral("email-already-in-use"), QStringLiteral("Un compte existe déjà avec cet email.")},
        {QStringLiteral("weak-password"), QStringLiteral("Mot de passe trop faible (minimum 6 caractères).")},
        {QStringLiteral("operation-not-allowed"),
         QStringLiteral("Connexion email/mot de passe non activée dans Firebase.")},
        {QStringLiteral("unknown-error"),
         QStringLiteral("Erreur de configuration Firebase.\n"
                        "Vérifiez que \"Identity Toolkit API\" est activée dans Google Cloud Console.")},
    };
    // Codes are compared exactly, and one outside the list, such as no-app, gives the general text
    // with the code in it, starting "Erreur Firebase (no-app)."
    for (const auto& [known, text] : texts) {
        if (code == known)
            return text;
    }
    return QStringLiteral("Erreur Firebase (") + code
           + QStringLiteral(").\nActivez \"Identity Toolkit API\" dans Google Cloud Console si ce "
                            "n'est pas fait.");
}
