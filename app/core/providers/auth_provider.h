#pragma once
// The signed-in account: follows the identity service's account state,
// decides when the application may leave its loading screen, reads the
// administrator right from the identity token, keeps the account's document
// in "users", signs in, up and out with French error texts, and offers
// administrators the list of user documents and a soft delete.

#include "core/completion.h"
#include "core/platform/identity_service.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <chrono>
#include <optional>

class DocumentStore;

class AuthProvider : public QObject {
    Q_OBJECT
    // A map with "uid", "email" and "creationTime", or null when signed out.
    Q_PROPERTY(QVariant user READ userForQml NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
public:
    // The loading screen stays at least this long after start.
    static constexpr std::chrono::milliseconds kMinSplash{2200};
    // The users-document step gives up after this long.
    static constexpr std::chrono::seconds kUserDocumentTimeout{10};

    // Takes the identity service and document store of the run and follows
    // the account state at once.
    explicit AuthProvider(QObject* parent = nullptr);

    const std::optional<IdentityUser>& user() const { return m_user; }
    QVariant userForQml() const;
    bool isLoading() const { return m_isLoading; }
    // Null when there is none.
    QString errorMessage() const { return m_errorMessage; }
    bool isAdmin() const { return m_isAdmin; }

    // Never fail: a failure ends in errorMessage.
    QCoro::Task<> signIn(const QString& email, const QString& password);
    QCoro::Task<> signUp(const QString& email, const QString& password);
    // A failure of the identity service reaches the caller.
    QCoro::Task<> signOut();
    // One map per user document ("uid" first, then its fields), newest first;
    // empty for a non-administrator or on failure.
    QCoro::Task<QVariantList> adminListUsers();
    // Marks the user's document deleted; a failure reaches the caller.
    QCoro::Task<> adminDeleteUser(const QString& uid);

    // The reading of the administrator claim from a token's payload, and the
    // French text of an identity error code (public for their tests).
    static bool _jwtAdminClaim(const std::optional<QString>& token);
    static QString _authErrorMessage(const QString& code);

Q_SIGNALS:
    void changed();

private:
    // Coroutines take their arguments by reference and copy them before
    // their first suspension (GCC 12 mishandles by-value temporaries there).
    QCoro::Task<> _onAuthStateChanged(const std::optional<IdentityUser>& user);
    QCoro::Task<> _loadAdminClaim(const IdentityUser& user, quint64 event, bool forceRefresh = false);
    QCoro::Task<> _loadUserDocument(const QString& uid, const QString& email, quint64 event);
    QCoro::Task<> attempt(bool signingUp, const QString& email, const QString& password);
    bool isLatest(quint64 event) const { return event == m_latestEvent; }

    QPointer<IdentityService> m_identity;
    QPointer<DocumentStore> m_documents;
    std::optional<IdentityUser> m_user;
    bool m_isLoading = true;
    QString m_errorMessage;
    bool m_isAdmin = false;
    Completion<> _minSplashFuture; // completes kMinSplash after construction
    quint64 m_latestEvent = 0;     // serial of the last account-state event
    quint64 m_latestUserEvent = 0; // serial of the last one that carried a user
};
