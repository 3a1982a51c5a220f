/*
 * Adapts the account data held by SettingsProvider for the settings cards and runs account actions
 * on it. It stores no account state: each getter reads the provider and reshapes its loosely typed
 * maps, and the provider's change signal is forwarded so that bindings read again. Adding an
 * account and switching a tool group are coroutines that report by snackRequested(), while
 * switching and removing an account are passed straight on. The service switches lead to one of
 * these coroutines or to an explanatory message.
 */
#include "account_connections.h"

#include "core/log.h"
#include "core/providers/holder_registry.h"
#include "core/providers/settings_provider.h"

#include <QPointer>
#include <QVariantMap>

namespace {

QVariantMap service(const char* id, const char* emoji, const char* label, const char* description)
{
    return {{QStringLiteral("id"), QString::fromUtf8(id)},
            {QStringLiteral("emoji"), QString::fromUtf8(emoji)},
            {QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("description"), QString::fromUtf8(description)}};
}

// A service map with one more key, needsAccount, which toggleMicrosoftService() takes back to
// choose between the account flow and a tool-group switch. For rows where it is false, the id
// doubles as the group name sent to the provider.
QVariantMap msService(const char* id, const char* emoji, const char* label, const char* description,
                      bool needsAccount)
{
    QVariantMap map = service(id, emoji, label, description);
    map.insert(QStringLiteral("needsAccount"), needsAccount);
    return map;
}

// A member of an account map that is a text (anything else: none).
std::optional<QString> textOf(const QVariantMap& account, const QString& key)
{
    const QVariant value = account.value(key);
    // The stored type is tested because QVariant::toString() would convert: a number 42 would come
    // out as "42" instead of counting as missing.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

bool isActive(const QVariantMap& account)
{
    const QVariant value = account.value(QStringLiteral("is_active"));
    // Only a real boolean counts. The number 1 or the text "true" would convert to true, but here
    // leaves the account inactive.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

SettingsProvider& settings()
{
    return HolderRegistry::instance().settings();
}

} // namespace

AccountConnections::AccountConnections(QObject* parent) : QObject(parent)
{
    // Signal connected to signal: a change in the provider makes all the account properties be
    // read again.
    QObject::connect(&settings(), &SettingsProvider::changed, this, &AccountConnections::changed);
}

QVariantList AccountConnections::googleServices()
{
    return {service("gmail", "✉️", "Gmail", "Créer des brouillons de messages"),
            service("calendar", "📅", "Agenda", "Lire et créer des événements"),
            service("drive", "🗂️", "Drive", "Accéder aux fichiers de l'app"),
            service("docs", "📄", "Docs", "Lire et créer des documents"),
            service("sheets", "📊", "Sheets", "Lire et modifier des feuilles")};
}

QVariantList AccountConnections::microsoftServices()
{
    return {msService("outlook_email", "✉️", "Outlook Email", "Lire, rechercher, créer des brouillons", true),
            msService("outlook_calendar", "📅", "Outlook Calendar", "Lire et créer des événements", true),
            msService("office_word", "📝", "Word", "Créer et lire des documents Word (.docx)", false),
            msService("office_excel", "📊", "Excel", "Créer et analyser des feuilles de calcul (.xlsx)", false)};
}

// Yields one row per entry, in the same order. An entry that is not a map becomes an empty map,
// and so a row of default values.
QVariantList AccountConnections::rowsOf(const QVariantList& accounts)
{
    QVariantList rows;
    for (const QVariant& entry : accounts) {
        const QVariantMap account = entry.toMap();
        rows << QVariantMap{{QStringLiteral("id"), textOf(account, QStringLiteral("id")).value_or(QString())},
                            {QStringLiteral("email"),
                             textOf(account, QStringLiteral("email")).value_or(QStringLiteral("—"))},
                            {QStringLiteral("isActive"), isActive(account)}};
    }
    return rows;
}

QString AccountConnections::accountSummary(const QVariantList& accounts, const QString& placeholder)
{
    std::optional<QString> email;
    // The first active account decides, and the search stops there even if it has no text e-mail;
    // the summary then falls back to the count.
    for (const QVariant& entry : accounts) {
        const QVariantMap account = entry.toMap();
        if (isActive(account)) {
            email = textOf(account, QStringLiteral("email"));
            break;
        }
    }
    const qsizetype n = accounts.size();
    // With 3 accounts the active e-mail is followed by " (+2)", the active one not being counted;
    // with 1 it stands alone.
    if (email && *email != placeholder)
        return n < 2 ? *email : QStringLiteral("%1 (+%2)").arg(*email).arg(n - 1);
    // The suffix fills both %2 places, for noun and participle: 1 gives "1 compte connecté", 3
    // gives "3 comptes connectés". Zero takes the singular, as French does.
    const QString plural = n >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("%1 compte%2 connecté%2").arg(n).arg(plural);
}

QVariantList AccountConnections::googleAccounts() const
{
    return rowsOf(settings().googleAccounts());
}

QVariantList AccountConnections::microsoftAccounts() const
{
    return rowsOf(settings().microsoftAccounts());
}

QString AccountConnections::googleSummary() const
{
    return accountSummary(settings().googleAccounts(), QStringLiteral("Compte principal"));
}

QString AccountConnections::microsoftSummary() const
{
    return accountSummary(settings().microsoftAccounts(), QStringLiteral("Compte Microsoft"));
}

// The returned task is dropped on purpose: a QCoro coroutine starts at once and runs on by itself,
// reporting through the signal.
void AccountConnections::addAccount(bool google)
{
    _addAccount(google);
}

QCoro::Task<> AccountConnections::_addAccount(bool google)
{
    // The wait may outlast the card. The weak pointer tells afterwards whether this object can
    // still emit.
    QPointer<AccountConnections> self(this);
    SettingsProvider& holder = settings();
    // Each branch awaited in a statement of its own: GCC 12 destroys what a co_await
    // inside a conditional expression leaves twice.
    bool added = false;
    if (google)
        added = co_await holder.addGoogleAccount();
    else
        added = co_await holder.addMicrosoftAccount();
    if (!self)
        co_return;
    if (added) {
        Q_EMIT snackRequested(
            google ? QStringLiteral("✅ Compte Google connecté ! Gmail, Agenda, Drive, Docs et Sheets actifs.")
                   : QStringLiteral("✅ Compte Microsoft connecté ! Outlook Email et Calendar sont actifs."),
            QStringLiteral("success"), 0);
        co_return;
    }
    // Read after the wait, when the attempt is over. A missing or empty reason gives way to the
    // generic text, so the message never ends after the cross.
    const std::optional<QString>& error = google ? holder.googleError() : holder.microsoftError();
    const QString fallback = google ? QStringLiteral("Échec de la connexion Google.")
                                    : QStringLiteral("Échec de la connexion Microsoft.");
    Q_EMIT snackRequested(QStringLiteral("❌ ") + (error && !error->isEmpty() ? *error : fallback),
                          QString(), 0);
}

// No outcome is reported here; the rows follow when the provider emits its change signal.
void AccountConnections::switchAccount(bool google, const QString& id)
{
    if (google)
        settings().switchGoogleAccount(id);
    else
        settings().switchMicrosoftAccount(id);
}

void AccountConnections::removeAccount(bool google, const QString& id)
{
    if (google)
        settings().removeGoogleAccount(id);
    else
        settings().removeMicrosoftAccount(id);
}

// Takes no service id because access is granted per account: any of the Google switches turned on
// starts the same account flow, and turned off changes nothing but shows the explanation for 3
// seconds.
void AccountConnections::toggleGoogleService(bool on)
{
    if (on)
        _addAccount(true);
    else
        Q_EMIT snackRequested(QStringLiteral("Pour désactiver un service, supprimez le compte correspondant."),
                              QString(), 3000);
}

void AccountConnections::toggleMicrosoftService(const QString& id, bool needsAccount, bool on)
{
    // Local tool groups need no sign-in, so both positions of the switch go to the provider and
    // the account flow is skipped.
    if (!needsAccount) {
        _toggleToolGroup(id, on);
        return;
    }
    if (on)
        _addAccount(false);
    else
        Q_EMIT snackRequested(QStringLiteral("Pour désactiver Outlook, supprimez le compte correspondant."),
                              QString(), 3000);
}

QCoro::Task<> AccountConnections::_toggleToolGroup(const QString& groupArg, bool enabled)
{
    // Copied into the coroutine's own frame: the parameter is a reference, and the caller's string
    // may be gone once the coroutine has suspended.
    const QString group = groupArg;
    QPointer<AccountConnections> self(this);
    const bool done = co_await settings().toggleToolGroup(group, enabled);
    if (!self)
        co_return;
    if (!done)
        Q_EMIT snackRequested(QStringLiteral("❌ Impossible de modifier la préférence."), QString(), 4000);
    // The switch shows the holder's value again, whatever it was moved to.
    Q_EMIT changed();
}
