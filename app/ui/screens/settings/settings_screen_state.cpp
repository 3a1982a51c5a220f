/*
 * Computes the small texts of the settings page and runs its actions on the shared providers taken
 * from the registry. Reconnecting and signing out are coroutines that may outlive the page, so
 * they hold a QPointer and test it before using the page again; their outcome reaches QML through
 * snackRequested. The endpoint used for reconnecting is the build's unless a process-wide override
 * is set.
 */
#include "settings_screen_state.h"

#include "core/build_config.h"
#include "core/platform/url_launcher.h"
#include "core/providers/daemon_provider.h"
#include "core/log.h"
#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/settings_provider.h"
#include "core/request_error.h"

#include <QPointer>

namespace {

// A static inside a function is created on first use and shared by all instances, so an override
// lasts until it is replaced.
std::optional<SettingsScreenState::Endpoint>& overriddenEndpoint()
{
    static std::optional<SettingsScreenState::Endpoint> endpoint;
    return endpoint;
}

} // namespace

SettingsScreenState::Endpoint SettingsScreenState::defaultEndpoint()
{
    if (overriddenEndpoint())
        return *overriddenEndpoint();
    return {QString::fromUtf8(BuildConfig::defaultDaemonHost), BuildConfig::defaultDaemonPort,
            BuildConfig::defaultDaemonTls};
}

// Passing std::nullopt removes the override and brings the build's endpoint back.
void SettingsScreenState::setDefaultEndpoint(std::optional<Endpoint> endpoint)
{
    overriddenEndpoint() = std::move(endpoint);
}

SettingsScreenState::SettingsScreenState(QObject* parent) : QObject(parent) {}

// "ab.cd" before the "@" gives "AB"... taken from the first letters only, so "ab.cd.ef" gives
// "AC", the third piece being ignored. "ab--cd" has an empty second piece and falls back to "A".
// Without an "@", the whole text is split; with nothing before it, the result is "?".
QString SettingsScreenState::_initials(const std::optional<QString>& email)
{
    const QString unknown = QStringLiteral("?");
    if (!email || email->isEmpty())
        return unknown;
    const qsizetype at = email->indexOf(u'@');
    const QString local = at < 0 ? *email : email->left(at);
    QStringList pieces;
    QString piece;
    for (const QChar c : local) {
        if (c == u'.' || c == u'-' || c == u'_') {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece has no separator after it, so the loop leaves it to be added here.
    pieces << piece;
    // A letter outside the BMP (an emoji) is kept whole.
    const auto firstOf = [](const QString& text) {
        return text.size() > 1 && text[0].isHighSurrogate() ? text.left(2) : text.left(1);
    };
    if (pieces.size() >= 2 && !pieces[0].isEmpty() && !pieces[1].isEmpty())
        return (firstOf(pieces[0]) + firstOf(pieces[1])).toUpper();
    if (!local.isEmpty())
        return firstOf(local).toUpper();
    return unknown;
}

QString SettingsScreenState::initialsOf(const QVariant& email)
{
    // QML's undefined arrives as an invalid variant and null as a null one; both mean no e-mail.
    if (email.isNull() || !email.isValid())
        return _initials(std::nullopt);
    return _initials(email.toString());
}

QString SettingsScreenState::categoryCountLabel(int count)
{
    // Zero stays singular, as French requires: "0 catégorie", "1 catégorie", "2 catégories".
    return QStringLiteral("%1 catégorie%2").arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
}

QUrl SettingsScreenState::guideUrl()
{
    QString site = QString::fromUtf8(BuildConfig::websiteUrl);
    // Strips all trailing slashes, so the path added below never produces a double one.
    while (site.endsWith(u'/'))
        site.chop(1);
    return QUrl(site + QStringLiteral("/guide.html"));
}

void SettingsScreenState::openGuide()
{
    UrlLauncher::instance().launch(guideUrl(), UrlLauncher::Mode::externalApplication);
}

void SettingsScreenState::reconnect()
{
    if (!m_reconnecting)
        _reconnect();
}

QCoro::Task<> SettingsScreenState::_reconnect()
{
    QPointer<SettingsScreenState> self(this);
    // Set before the first wait, so that a second press finds the flag up and is ignored by
    // reconnect().
    m_reconnecting = true;
    Q_EMIT changed();
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    // The old connection is closed before the address changes, and the new address is awaited
    // before connecting, so that connect() works with the new endpoint.
    if (daemon.isConnected())
        daemon.disconnect();
    const Endpoint endpoint = defaultEndpoint();
    co_await daemon.setDaemonUrl(endpoint.host, endpoint.port, endpoint.useTls);
    co_await daemon.connect();
    // Not needed between the two waits, which use only the provider and a local copy: closing the
    // page midway does not stop the reconnection.
    if (!self)
        co_return;
    m_reconnecting = false;
    Q_EMIT changed();
    // Success is read from the provider's state after the attempt.
    if (daemon.isConnected())
        Q_EMIT snackRequested(QStringLiteral("✅ Connecté au serveur QUORVAL"), QStringLiteral("success"), 3000);
    else
        Q_EMIT snackRequested(
            QStringLiteral("❌ Connexion au serveur impossible. Réessaie dans un instant."), QString(), 3000);
}

void SettingsScreenState::refresh()
{
    HolderRegistry::instance().settings().refresh();
}

void SettingsScreenState::signOut()
{
    _signOut();
}

QCoro::Task<> SettingsScreenState::_signOut()
{
    QPointer<SettingsScreenState> self(this);
    // Success shows nothing here. A failure is logged even when the page is gone, and shown only
    // if it still exists.
    try {
        co_await HolderRegistry::instance().auth().signOut();
    } catch (const std::exception& e) {
        Log::line(u"SettingsScreen", QStringLiteral("Déconnexion impossible : ") + RequestError::textOf(e));
        if (self)
            Q_EMIT snackRequested(QStringLiteral("❌ Déconnexion impossible : ") + RequestError::messageOf(e),
                                  QStringLiteral("error"), 4000);
    }
}
