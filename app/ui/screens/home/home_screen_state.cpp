/*
 * Keeps a display-ready copy of what the home screen shows, built from the holders in
 * HolderRegistry. A changed signal from any followed holder runs rebuild(), which recomputes
 * everything with one shared "now", then emits a single changed. askForFiles() runs after each
 * rebuild because it depends on the connection state just read. User actions are passed on to the
 * holders, and their effects come back through the same signals.
 */
#include "home_screen_state.h"

#include "home_dashboard.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/platform/url_launcher.h"
#include "core/providers/auth_provider.h"
#include "core/providers/chat_provider.h"
#include "core/providers/crm_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/observation_provider.h"
#include "core/providers/profile_provider.h"
#include "core/providers/sandbox_provider.h"
#include "core/providers/scheduler_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "core/providers/update_provider.h"
#include "core/services/formats.h"
#include "ui/router.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// A fraction is cut off, so 12.9 gives 12. Values of 1e15 or more in size give 0, which also keeps
// the conversion within the range of qint64.
qint64 wholeOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return 0;
    const double v = it->get<double>();
    return std::isfinite(v) && std::fabs(v) < 1e15 ? qint64(v) : 0;
}

} // namespace

HomeScreenState::HomeScreenState(QObject* parent) : QObject(parent)
{
    HolderRegistry& r = HolderRegistry::instance();
    // A generic lambda, because each holder class declares its own changed signal and the pointer
    // to it needs the concrete type. A new holder read in rebuild() must be followed here too, or
    // its changes will not reach the screen.
    const auto follow = [this](auto& holder) {
        using Holder = std::remove_reference_t<decltype(holder)>;
        connect(&holder, &Holder::changed, this, &HomeScreenState::rebuild);
    };
    follow(r.auth());
    follow(r.daemon());
    follow(r.settings());
    follow(r.sandbox());
    follow(r.scheduler());
    follow(r.profile());
    follow(r.crm());
    follow(r.devis());
    follow(r.tresorerie());
    follow(r.observations());
    // The holders may already have data and would then send no signal, so the first state is built
    // directly.
    rebuild();
    askForFiles();
}

void HomeScreenState::askForFiles()
{
    // The sandbox's list loads when a screen asks: the recent files are
    // asked for once the link is up, unless a list is there already.
    SandboxProvider& sandbox = HolderRegistry::instance().sandbox();
    if (m_filesAsked || !m_connected || sandbox.isLoading() || sandbox.hasFiles())
        return;
    // Set before the reload: if that signals changed at once, the nested rebuild() comes back here
    // and must not ask again. The flag is not cleared in this code, so an empty result does not
    // lead to repeated requests.
    m_filesAsked = true;
    sandbox.reload();
}

HomeScreenState::~HomeScreenState() = default;

// The noun takes its "s" from 2 on: 0 gives "0 point à surveiller", and 3 critical ones give "3
// alertes à traiter". The critical wording applies to the whole count, even when just one
// observation is critical.
QString HomeScreenState::headline(qsizetype count, bool critical)
{
    const QString s = count >= 2 ? QStringLiteral("s") : QString();
    return critical ? QStringLiteral("%1 alerte%2 à traiter").arg(count).arg(s)
                    : QStringLiteral("%1 point%2 à surveiller").arg(count).arg(s);
}

void HomeScreenState::rebuild()
{
    HolderRegistry& r = HolderRegistry::instance();
    // Read once, so that the indicators, the chart and the relative times agree even when midnight
    // passes during the rebuild.
    const QDateTime now = Clock::now();

    // Header.
    const auto& user = r.auth().user();
    m_email = user ? user->email : QString();
    const QString userName = r.profile().profile().userName();
    m_firstName = HomeDashboard::firstName(userName, m_email);
    m_initials = HomeDashboard::initials(userName, m_email);

    // Status row.
    DaemonProvider& daemon = r.daemon();
    m_connected = daemon.isConnected();
    const BrowserStatus browser = r.settings().browserStatus();
    // A browser counts as ready whether it was configured or found automatically. One that is
    // ready but has no name shows "Prêt".
    m_browserReady = browser == BrowserStatus::configured || browser == BrowserStatus::autoDetected;
    m_browserValue = !m_browserReady ? QStringLiteral("Non trouvé")
                     : r.settings().browserName().isEmpty() ? QStringLiteral("Prêt")
                                                            : r.settings().browserName();
    const QList<SandboxFile> files = r.sandbox().files();
    m_filesCountText = HomeDashboard::filesCount(files.size());
    m_unseenCount = r.sandbox().unseenCount();

    // Observations.
    ObservationProvider& observations = r.observations();
    m_observationHeadline = headline(observations.active().size(), observations.hasCritical());

    // Indicators and chart.
    const QList<DevisDocument>& documents = r.devis().documents();
    const HomeDashboard::Indicators k =
        HomeDashboard::indicators(documents, r.tresorerie().stats(), now);
    // Amounts and counts are stored as formatted text. soldePositive and overdueCount stay raw, so
    // they can be tested without parsing a text.
    m_kpi = {
        {QStringLiteral("monthRevenue"), Formats::moneyFr(k.monthRevenue)},
        {QStringLiteral("monthLabel"), Formats::monthYearFr(now.date())},
        {QStringLiteral("solde"), Formats::moneyFr(k.solde)},
        {QStringLiteral("soldePositive"), k.soldePositive},
        {QStringLiteral("soldeSubtitle"),
         k.soldePositive ? QStringLiteral("Solde positif") : QStringLiteral("Solde négatif")},
        {QStringLiteral("quotesSent"), QString::number(k.quotesSent)},
        {QStringLiteral("quotesSubtitle"), k.quotesSent == 0 ? QStringLiteral("Aucun en attente")
                                                             : Formats::moneyFr(k.quotesSentAmount)},
        {QStringLiteral("overdue"), QString::number(k.overdue)},
        {QStringLiteral("overdueCount"), k.overdue},
        {QStringLiteral("overdueSubtitle"), k.overdue == 0 ? QStringLiteral("Tout est à jour")
                                                           : Formats::moneyFr(k.overdueAmount)},
    };
    const bool anyInvoice = std::any_of(documents.cbegin(), documents.cend(),
                                        [](const DevisDocument& d) { return d.isFacture(); });
    const HomeDashboard::RevenueMonths months = HomeDashboard::revenueMonths(documents, now);
    // The chart needs a connection, at least one invoice and a positive month. m_chart is still
    // filled when this is false, so visibility has to be read from here.
    m_chartVisible = m_connected && anyInvoice && months.max > 0;
    m_chart = HomeDashboard::revenueChart(months);

    // Today: follow-ups and tasks.
    const QList<const CrmContact*> due = HomeDashboard::urgentFollowups(r.crm().contacts(), now);
    // The count covers all due contacts, while the rows below stop at three.
    m_followupCount = int(due.size());
    m_followups.clear();
    for (qsizetype i = 0; i < due.size() && i < 3; ++i) {
        const CrmContact& c = *due[i];
        // The late flag is read from the label's wording, so a change to the text of
        // followupLabelAt() that drops "retard" would also turn the flag off.
        const QString label = c.followupLabelAt(now);
        m_followups.append(QVariantMap{{QStringLiteral("name"), c.displayName()},
                                       {QStringLiteral("company"), c.company()},
                                       {QStringLiteral("initials"), HomeDashboard::contactInitials(c)},
                                       {QStringLiteral("label"), label},
                                       {QStringLiteral("late"), label.contains(QStringLiteral("retard"))}});
    }
    // With 5 contacts due, three have rows and this reads "+ 2 contacts…".
    m_followupMore = due.size() > 3 ? HomeDashboard::moreLine(due.size() - 3, QStringLiteral("contact"))
                                    : QString();
    // Tasks follow the same pattern with two rows: 3 enabled tasks give "+ 1 tâche…".
    const QList<ScheduledTask> upcoming = HomeDashboard::upcomingTasks(r.scheduler().tasks());
    m_taskCount = int(upcoming.size());
    m_tasks.clear();
    for (qsizetype i = 0; i < upcoming.size() && i < 2; ++i) {
        m_tasks.append(QVariantMap{{QStringLiteral("name"), upcoming[i].name()},
                                   {QStringLiteral("nextRun"), upcoming[i].nextRunLabel(now)}});
    }
    m_taskMore = upcoming.size() > 2 ? HomeDashboard::moreLine(upcoming.size() - 2, QStringLiteral("tâche"))
                                     : QString();

    // Recent sessions and files.
    m_sessions.clear();
    const QString activeId = daemon.activeSessionId();
    for (const Json& s : HomeDashboard::recentSessions(daemon.sessions())) {
        const QString id = textOf(s, "id");
        const QString title = textOf(s, "title");
        const qint64 updated = wholeOf(s, "updated_at");
        // A session without an id is given "default" as the id to open. The active mark compares
        // the raw id instead, so such a session is not marked active when activeId is empty too.
        // An update time below 1 leaves the subtitle empty.
        m_sessions.append(QVariantMap{
            {QStringLiteral("id"), id.isEmpty() ? QStringLiteral("default") : id},
            {QStringLiteral("title"), title.isEmpty() ? QStringLiteral("Conversation") : title},
            {QStringLiteral("subtitle"), updated >= 1 ? HomeDashboard::relativeTime(updated, now) : QString()},
            {QStringLiteral("countText"), QStringLiteral("%1 msg").arg(wholeOf(s, "message_count"))},
            {QStringLiteral("active"), !id.isEmpty() && id == activeId},
        });
    }
    m_files.clear();
    // The first three files are taken in the order the sandbox holds them; no sorting happens
    // here.
    for (qsizetype i = 0; i < files.size() && i < 3; ++i) {
        const HomeDashboard::FileIcon icon = HomeDashboard::fileIcon(files[i].iconType());
        m_files.append(QVariantMap{{QStringLiteral("name"), files[i].name()},
                                   {QStringLiteral("size"), files[i].readableSize()},
                                   {QStringLiteral("icon"), icon.icon},
                                   {QStringLiteral("color"), icon.color}});
    }
    // Emitted once all members are set, so a listener never reads a mix of old and new values.
    Q_EMIT changed();
    askForFiles();
}

void HomeScreenState::openSession(const QString& id)
{
    _openSession(id);
}

QCoro::Task<> HomeScreenState::_openSession(const QString& idIn)
{
    // A coroutine keeps a reference parameter as a reference, and the caller's string may be gone
    // once it suspends. The copy is made before the first co_await and lives in the coroutine's
    // frame.
    const QString id = idIn;
    QPointer<HomeScreenState> self(this);
    try {
        // The wait comes before the navigation, so the agents page is not opened on the previous
        // session. A failure leaves the user on this screen.
        co_await HolderRegistry::instance().chat().switchToSession(id);
    } catch (const std::exception& e) {
        // Nobody awaits the tap: the failure ends here.
        Log::line(u"HomeScreenState", QStringLiteral("Changement de session impossible : %1")
                                          .arg(QString::fromUtf8(e.what())));
        co_return;
    }
    // If this object was destroyed during the wait, the session has still switched but no
    // navigation is forced on the user.
    if (self)
        Router::instance().go(QStringLiteral("/agents"));
}

void HomeScreenState::signOut()
{
    HolderRegistry::instance().auth().signOut();
}

void HomeScreenState::connectDaemon()
{
    // Returns without a result; the outcome shows when the daemon holder signals changed and
    // rebuild() reads isConnected().
    HolderRegistry::instance().daemon().connectInBackground();
}

void HomeScreenState::openDownload()
{
    // Without a download address the call does nothing.
    const std::optional<QString>& address = HolderRegistry::instance().update().downloadUrl();
    if (address)
        UrlLauncher::instance().launch(QUrl(*address), UrlLauncher::Mode::externalApplication);
}
