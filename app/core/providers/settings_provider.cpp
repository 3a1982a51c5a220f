/*
 * Mirrors the daemon's configuration in memory and passes the user's account and tool-group
 * changes on to it. A load runs when the link comes up with the browser status still unknown, when
 * the identity token changes, or on refresh(); its requests go out one after another, and a failed
 * one does not stop the next. Requests go through _request, which turns exceptions into an
 * Outcome. The provider may be destroyed while a reply is awaited, so code that resumes tests a
 * QPointer before it touches a member. Screens follow through the single changed() signal.
 */
#include "settings_provider.h"

#include "core/log.h"
#include "core/platform/identity_service.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>
#include <algorithm>

namespace {

// QSet has no defined order, so the list is sorted to give the screens the same sequence at each
// read. The comparison goes by character code: {"b", "a", "C"} becomes ["C", "a", "b"].
QStringList sorted(const QSet<QString>& set)
{
    QStringList out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

// {"id": account id}. Built outside the co_await expression: GCC 12 cannot
// compile a braced JSON initialiser there.
Json idParams(const QString& accountId)
{
    Json params = Json::object();
    params["id"] = toStd(accountId);
    return params;
}

// Duplicates collapse: ["a", "b", "a"] gives a set of two.
QSet<QString> toSet(const QStringList& list)
{
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

SettingsProvider::SettingsProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    connect(&m_daemon, &DaemonProvider::changed, this, &SettingsProvider::_onDaemonChanged);
    // A link that is already up may not notify again, so the first load cannot wait for
    // _onDaemonChanged.
    if (m_daemon.isConnected())
        _loadConfig();
    // The constructor's load covers the account current at subscription;
    // later reports reload or clear.
    if (IdentityService* identity = IdentityService::instance())
        connect(identity, &IdentityService::idTokenChanged, this, &SettingsProvider::_onIdTokenChanged);
}

SettingsProvider::~SettingsProvider() = default;

// Cuts each connection from the daemon to this object. A request already sent still completes and
// updates the state.
void SettingsProvider::dispose()
{
    disconnect(&m_daemon, nullptr, this, nullptr);
}

bool SettingsProvider::isServiceAuthorized(const QString& serviceId) const
{
    return m_authorizedServices.contains(serviceId);
}

// The set holds what is switched off, so a group the daemon never named counts as enabled, and so
// does every group until the preferences are read.
bool SettingsProvider::isGroupEnabled(const QString& groupId) const
{
    return !m_disabledGroups.contains(groupId);
}

QStringList SettingsProvider::authorizedServicesList() const
{
    return sorted(m_authorizedServices);
}

QStringList SettingsProvider::disabledGroupsList() const
{
    return sorted(m_disabledGroups);
}

// The match is exact and case-sensitive: "not_found" gives notFound, while "Not_Found" or a word
// added later by the daemon gives unknown.
BrowserStatus SettingsProvider::_parseStatus(const QString& wire)
{
    if (wire == QLatin1String("configured"))
        return BrowserStatus::configured;
    if (wire == QLatin1String("auto_detected"))
        return BrowserStatus::autoDetected;
    if (wire == QLatin1String("not_found"))
        return BrowserStatus::notFound;
    if (wire == QLatin1String("path_invalid"))
        return BrowserStatus::pathInvalid;
    return BrowserStatus::unknown;
}

// The unknown status doubles as "not read yet". After a failed config.get it is unknown again, so
// the next report from a connected link retries the load.
void SettingsProvider::_onDaemonChanged()
{
    // Not while the configuration is asked for already: the link reports
    // each step of its identification, and each would ask again.
    if (m_daemon.isConnected() && m_browserStatus == BrowserStatus::unknown && !m_isLoading)
        _loadConfig();
}

// Only an empty uid counts as signed out. A token change with a uid present reloads everything,
// whether or not the account is the same.
void SettingsProvider::_onIdTokenChanged()
{
    IdentityService* identity = IdentityService::instance();
    if (!identity || identity->currentUid().isEmpty()) {
        _resetAfterSignOut();
        return;
    }
    if (m_daemon.isConnected())
        _loadConfig();
}

// Going back to the unknown status also re-arms _onDaemonChanged: the next report from a connected
// link loads the configuration again.
void SettingsProvider::_resetAfterSignOut()
{
    // A pending authorisation's flag and the last error texts stay.
    m_browserStatus = BrowserStatus::unknown;
    m_browserName.clear();
    m_googleAuthorized = false;
    m_authorizedServices.clear();
    m_googleAccounts.clear();
    m_microsoftAuthorized = false;
    m_microsoftAccounts.clear();
    m_disabledGroups.clear();
    Q_EMIT changed();
}

void SettingsProvider::_logShapeError(const QString& method, const std::exception& e) const
{
    Log::line(u"SettingsProvider",
              QStringLiteral("Réponse inattendue de %1 : %2").arg(method, QString::fromUtf8(e.what())));
}

// Callers test reply: it is set on success, and errorMessage is filled in when a std::exception
// was caught. Method and params are taken by value so that they live in the coroutine's frame
// across the wait. No member is used after the wait, hence no QPointer here.
QCoro::Task<SettingsProvider::Outcome> SettingsProvider::_request(QString method, Json params,
                                                                 std::chrono::milliseconds timeout)
{
    Outcome outcome;
    try {
        outcome.reply = co_await m_daemon.sendMcpRequest(method, std::move(params), timeout);
    } catch (const std::exception& e) {
        outcome.errorMessage = RequestError::messageOf(e);
    }
    co_return outcome;
}

QCoro::Task<> SettingsProvider::refresh()
{
    co_await _loadConfig();
}

// Asks in turn for the browser state, Google, Microsoft and the tool groups, and notifies along
// the way so that screens fill in progressively. isLoading covers only the first request,
// config.get. With the link down nothing changes and no signal is sent.
QCoro::Task<> SettingsProvider::_loadConfig()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);

    m_isLoading = true;
    Q_EMIT changed();

    {
        // The block frees the reply before the next request; otherwise it would stay in the
        // coroutine's frame until the whole load ends.
        const Outcome config = co_await _request(QStringLiteral("config.get"), Json::object());
        if (!self)
            co_return;
        bool ok = false;
        if (config.reply) {
            try {
                // This refers into config.reply, which must outlive it. Both texts are read before
                // either member is set, so an unreadable reply cannot leave a new name beside an
                // old status.
                const Json& result = ReplyShape::result(*config.reply);
                const QString name = ReplyShape::text(result, "browser_name");
                const QString status =
                    ReplyShape::text(result, "browser_status", QStringLiteral("unknown"));
                m_browserName = name;
                m_browserStatus = _parseStatus(status);
                ok = true;
            } catch (const ReplyShape::Error& e) {
                _logShapeError(QStringLiteral("config.get"), e);
            }
        }
        // A failure drops the former status but keeps the former browser name.
        if (!ok)
            m_browserStatus = BrowserStatus::unknown;
        m_isLoading = false;
        Q_EMIT changed();
    }

    {
        const Outcome profile = co_await _request(QStringLiteral("browser.profile_status"), Json::object());
        if (!self)
            co_return;
        if (profile.reply)
            Q_EMIT changed();
    }

    // With true, the "authorized" value of the reply is taken along with the services.
    const bool statusLoaded = co_await _loadGoogleStatus(true);
    if (!self)
        co_return;
    if (statusLoaded)
        Q_EMIT changed();

    // Unlike a reload after an account operation, this step leaves
    // googleAuthorized as "google.status" gave it.
    std::optional<QVariantList> google = co_await _fetchAccounts(QStringLiteral("google.accounts_list"));
    if (!self)
        co_return;
    // No value means that the read failed, and the former accounts stay. An empty list is a valid
    // answer and replaces them.
    if (google) {
        m_googleAccounts = *google;
        Q_EMIT changed();
    }

    // This step sends no signal of its own; its result is announced by the next changed(), at the
    // latest the one that ends the load.
    co_await _loadMicrosoftStatus();
    if (!self)
        co_return;

    std::optional<QVariantList> microsoft =
        co_await _fetchAccounts(QStringLiteral("microsoft.accounts_list"));
    if (!self)
        co_return;
    if (microsoft) {
        m_microsoftAccounts = *microsoft;
        Q_EMIT changed();
    }

    {
        const Outcome prefs = co_await _request(QStringLiteral("tools.prefs.get"), Json::object());
        if (!self)
            co_return;
        // Starts empty and is stored even after a failure, so preferences that cannot be read show
        // every group as enabled, unlike the account lists, which keep their former content.
        QSet<QString> disabled;
        if (prefs.reply) {
            try {
                disabled = toSet(ReplyShape::elementsAsText(
                    ReplyShape::list(ReplyShape::result(*prefs.reply), "disabled_groups")));
            } catch (const ReplyShape::Error& e) {
                _logShapeError(QStringLiteral("tools.prefs.get"), e);
            }
        }
        m_disabledGroups = disabled;
    }
    Q_EMIT changed();
}

// Returns nothing when the request fails or the reply has an unexpected shape, so that callers can
// tell a failure from an account list that is really empty.
QCoro::Task<std::optional<QVariantList>> SettingsProvider::_fetchAccounts(QString method)
{
    QPointer<SettingsProvider> self(this);
    const Outcome outcome = co_await _request(method, Json::object());
    if (!self || !outcome.reply)
        co_return std::nullopt;
    try {
        co_return ReplyShape::objects(ReplyShape::list(ReplyShape::result(*outcome.reply), "accounts"));
    } catch (const ReplyShape::Error& e) {
        _logShapeError(method, e);
    }
    co_return std::nullopt;
}

// True only when the whole reply was readable. Both values are read before a member is set, so a
// bad service list leaves the flag untouched too. With takeAuthorized false, only the services are
// replaced. The caller sends changed().
QCoro::Task<bool> SettingsProvider::_loadGoogleStatus(bool takeAuthorized)
{
    QPointer<SettingsProvider> self(this);
    const Outcome outcome = co_await _request(QStringLiteral("google.status"), Json::object());
    if (!self || !outcome.reply)
        co_return false;
    try {
        const Json& result = ReplyShape::result(*outcome.reply);
        const bool authorized = ReplyShape::boolean(result, "authorized");
        const QStringList services = ReplyShape::elementsAsText(ReplyShape::list(result, "authorized_services"));
        if (takeAuthorized)
            m_googleAuthorized = authorized;
        m_authorizedServices = toSet(services);
        co_return true;
    } catch (const ReplyShape::Error& e) {
        _logShapeError(QStringLiteral("google.status"), e);
    }
    co_return false;
}

// Unlike its Google counterpart, a failed or unreadable reply counts as not authorised. Only a
// link that is already down leaves the flag as it was.
QCoro::Task<> SettingsProvider::_loadMicrosoftStatus()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);
    const Outcome outcome = co_await _request(QStringLiteral("microsoft.status"), Json::object());
    if (!self)
        co_return;
    bool authorized = false;
    if (outcome.reply) {
        try {
            authorized = ReplyShape::boolean(ReplyShape::result(*outcome.reply), "authorized");
        } catch (const ReplyShape::Error& e) {
            _logShapeError(QStringLiteral("microsoft.status"), e);
        }
    }
    m_microsoftAuthorized = authorized;
}

// Derives the flag from the list: two accounts give true, none gives false. On failure both keep
// their former values. The caller sends changed().
QCoro::Task<bool> SettingsProvider::_reloadGoogleAccounts()
{
    QPointer<SettingsProvider> self(this);
    std::optional<QVariantList> accounts = co_await _fetchAccounts(QStringLiteral("google.accounts_list"));
    if (!self || !accounts)
        co_return false;
    m_googleAccounts = *accounts;
    m_googleAuthorized = !m_googleAccounts.isEmpty();
    co_return true;
}

QCoro::Task<bool> SettingsProvider::_reloadMicrosoftAccounts()
{
    QPointer<SettingsProvider> self(this);
    std::optional<QVariantList> accounts =
        co_await _fetchAccounts(QStringLiteral("microsoft.accounts_list"));
    if (!self || !accounts)
        co_return false;
    m_microsoftAccounts = *accounts;
    m_microsoftAuthorized = !m_microsoftAccounts.isEmpty();
    co_return true;
}

QCoro::Task<bool> SettingsProvider::addGoogleAccount()
{
    return _addAccount(true);
}

QCoro::Task<bool> SettingsProvider::addMicrosoftAccount()
{
    return _addAccount(false);
}

// Common path of both providers. The result tells whether the daemon added the account; it stays
// true even if the reloads that follow fail.
QCoro::Task<bool> SettingsProvider::_addAccount(bool google)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<SettingsProvider> self(this);
    // These references point into this object, so after a wait they may be used only once self has
    // been checked.
    bool& connecting = google ? m_googleConnecting : m_microsoftConnecting;
    std::optional<QString>& error = google ? m_googleError : m_microsoftError;
    const QString method = google ? QStringLiteral("google.account_add") : QStringLiteral("microsoft.account_add");

    // Announced before the request, because the wait can last up to 360 seconds and the screens
    // must show it meanwhile. The former error goes at the same moment.
    connecting = true;
    error.reset();
    Q_EMIT changed();

    const Outcome outcome = co_await _request(method, Json::object(), kAccountAddTimeout);
    if (!self)
        co_return false;

    if (!outcome.reply) {
        error = outcome.errorMessage;
        connecting = false;
        Q_EMIT changed();
        co_return false;
    }

    const Json& reply = *outcome.reply;
    // A reply that arrives is not yet a success: "status" is read at its top level, and a missing
    // value or one other than "ok" is a refusal.
    const auto status = reply.find("status");
    if (status == reply.end() || *status != "ok") {
        // The daemon's own message when it gave one as text, else ours.
        const QString message = google ? QStringLiteral("Échec de la connexion Google.")
                                 : QStringLiteral("Échec de la connexion Microsoft.");
        // For example, {"status": "error", "error": {"message": "Refus"}} gives "Refus"; without
        // an "error" entry the prepared sentence is used.
        error = JsonUtil::textOr(reply.value("error", Json::object()), "message", message);
        connecting = false;
        Q_EMIT changed();
        co_return false;
    }

    // The flag is raised first so that it holds even if the account list cannot be reloaded. A
    // successful reload then sets it from the list.
    if (google) {
        m_googleAuthorized = true;
        m_googleConnecting = false;
        co_await _reloadGoogleAccounts();
        if (!self)
            co_return true;
        // False keeps the flag just derived from the accounts and refreshes only the services.
        co_await _loadGoogleStatus(false);
        if (!self)
            co_return true;
    } else {
        m_microsoftAuthorized = true;
        m_microsoftConnecting = false;
        co_await _reloadMicrosoftAccounts();
        if (!self)
            co_return true;
    }
    Q_EMIT changed();
    co_return true;
}

// Without a reply from the daemon nothing changes locally, and the failure's text is not kept. The
// id is taken by value because a coroutine may outlive its caller's string.
QCoro::Task<> SettingsProvider::removeGoogleAccount(QString accountId)
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);
    const Outcome removed = co_await _request(QStringLiteral("google.account_remove"),
                                              idParams(accountId));
    if (!self || !removed.reply)
        co_return;
    co_await _reloadGoogleAccounts();
    if (!self)
        co_return;
    // Removal does not ask "google.status" again, so the services are cleared here once no account
    // is left. While accounts remain, the services read earlier stay.
    if (m_googleAccounts.isEmpty()) {
        m_googleAuthorized = false;
        m_authorizedServices.clear();
    }
    Q_EMIT changed();
}

QCoro::Task<> SettingsProvider::switchGoogleAccount(QString accountId)
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);
    const Outcome switched = co_await _request(QStringLiteral("google.account_switch"),
                                               idParams(accountId));
    if (!self || !switched.reply)
        co_return;
    co_await _reloadGoogleAccounts();
    if (!self)
        co_return;
    // The services are read again after the switch. True gives "google.status" the last word on
    // the flag that the reload derived from the list.
    co_await _loadGoogleStatus(true);
    if (!self)
        co_return;
    Q_EMIT changed();
}

QCoro::Task<> SettingsProvider::removeMicrosoftAccount(QString accountId)
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);
    const Outcome removed = co_await _request(QStringLiteral("microsoft.account_remove"),
                                              idParams(accountId));
    if (!self || !removed.reply)
        co_return;
    co_await _reloadMicrosoftAccounts();
    if (!self)
        co_return;
    if (m_microsoftAccounts.isEmpty())
        m_microsoftAuthorized = false;
    Q_EMIT changed();
}

// Only the account list is read again; "microsoft.status" is not asked, and the authorised flag
// follows whether the list is empty.
QCoro::Task<> SettingsProvider::switchMicrosoftAccount(QString accountId)
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<SettingsProvider> self(this);
    const Outcome switched = co_await _request(QStringLiteral("microsoft.account_switch"),
                                               idParams(accountId));
    if (!self || !switched.reply)
        co_return;
    co_await _reloadMicrosoftAccounts();
    if (!self)
        co_return;
    Q_EMIT changed();
}

// The local set follows the daemon, never precedes it: on failure it stays as it was and no signal
// is sent. Disabling a group adds its id and enabling removes it; repeating either is harmless,
// since a set holds an id once.
QCoro::Task<bool> SettingsProvider::toggleToolGroup(QString groupId, bool enabled)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<SettingsProvider> self(this);
    Json params = Json::object();
    params["group"] = toStd(groupId);
    params["enabled"] = enabled;
    const Outcome outcome = co_await _request(QStringLiteral("tools.prefs.set"), std::move(params));
    if (!self || !outcome.reply)
        co_return false;
    if (enabled)
        m_disabledGroups.remove(groupId);
    else
        m_disabledGroups.insert(groupId);
    Q_EMIT changed();
    co_return true;
}
