/*
 * Fetches the account list through the auth holder, keeps it as received and derives the shown
 * rows from it on each read, so the filter can flip without another fetch. A deletion goes to the
 * same holder and, once accepted, runs the load again before reporting success. The coroutines
 * suspend while the holder works, so each checks that the object still exists before using it
 * again.
 */
#include "admin_screen_state.h"

#include "core/log.h"
#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"
#include "core/request_error.h"

#include <QDateTime>
#include <QPointer>
#include <QVariantMap>

namespace {

bool isDeleted(const QVariantMap& user)
{
    // A missing status or one that is not a string counts as not deleted, so such an account stays
    // visible.
    const QVariant status = user.value(QStringLiteral("status"));
    return status.typeId() == QMetaType::QString && status.toString() == QLatin1String("deleted");
}

QString textOf(const QVariantMap& user, const QString& key)
{
    const QVariant value = user.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

} // namespace

AdminScreenState::AdminScreenState(QObject* parent) : QObject(parent) {}

void AdminScreenState::setShowDeleted(bool show)
{
    if (show == m_showDeleted)
        return;
    m_showDeleted = show;
    Q_EMIT changed();
}

QVariantList AdminScreenState::_visibleUsers(const QVariantList& users, bool showDeleted)
{
    QVariantList rows;
    for (const QVariant& entry : users) {
        const QVariantMap user = entry.toMap();
        const bool deleted = isDeleted(user);
        if (deleted && !showDeleted)
            continue;
        const QString uid = textOf(user, QStringLiteral("uid"));
        const QString email = textOf(user, QStringLiteral("email"));
        // An account with neither e-mail nor uid still gets a row, with an empty label.
        rows << QVariantMap{{QStringLiteral("uid"), uid},
                            {QStringLiteral("label"), email.isEmpty() ? uid : email},
                            {QStringLiteral("deleted"), deleted},
                            {QStringLiteral("created"),
                             QStringLiteral("Créé : ") + _formatDate(user.value(QStringLiteral("created_at")))}};
    }
    return rows;
}

QString AdminScreenState::_formatDate(const QVariant& value)
{
    const QString none = QStringLiteral("—");
    // The stored type must be QDateTime itself: a date held as text gives the dash, with no
    // attempt to convert it.
    if (value.typeId() != QMetaType::QDateTime)
        return none;
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return none;
    return time.toLocalTime().date().toString(QStringLiteral("d/M/yyyy"));
}

void AdminScreenState::load()
{
    _load();
}

QCoro::Task<> AdminScreenState::_load()
{
    QPointer<AdminScreenState> self(this);
    m_loading = true;
    Q_EMIT changed();
    const QVariantList users = co_await HolderRegistry::instance().auth().adminListUsers();
    if (!self)
        co_return;
    m_users = users;
    m_loading = false;
    Q_EMIT changed();
}

void AdminScreenState::deleteUser(const QString& uid, const QString& label)
{
    _deleteUser(uid, label);
}

QCoro::Task<> AdminScreenState::_deleteUser(const QString& uidArg, const QString& labelArg)
{
    // The parameters are references and the caller goes on at the first suspension, so the
    // coroutine keeps its own copies for use after it.
    const QString uid = uidArg;
    const QString label = labelArg;
    QPointer<AdminScreenState> self(this);
    try {
        co_await HolderRegistry::instance().auth().adminDeleteUser(uid);
    } catch (const std::exception& e) {
        Log::line(u"AdminScreen",
                  QStringLiteral("Suppression de %1 impossible : %2").arg(uid, RequestError::textOf(e)));
        if (self)
            Q_EMIT snackRequested(QStringLiteral("❌ Suppression impossible : ") + RequestError::messageOf(e),
                                  QStringLiteral("error"));
        co_return;
    }
    if (!self)
        co_return;
    // Awaited so that the success message follows the refreshed list.
    co_await _load();
    if (!self)
        co_return;
    Q_EMIT snackRequested(QStringLiteral("🗑️ Compte ") + label + QStringLiteral(" supprimé."),
                          QStringLiteral("success"));
}
