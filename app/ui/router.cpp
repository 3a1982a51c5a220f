/*
 * Decides which screens the window shows, from a stack of locations. go(), push() and pop() change
 * m_stack and emit changed() at once, while syncPages() brings the pages model into line on a
 * later turn of the event loop. Between the two, location() is already new and the pages are still
 * the old ones. The redirect rules apply to the bottom entry only, through go() and refresh(); a
 * pushed location is not checked. Matching, redirecting and the tab rules are static functions
 * that work from their arguments and the constant tables.
 */
#include "router.h"

#include "cpp_owned.h"

#include "core/log.h"

#include <QJSEngine>
#include <QUrl>
#include <array>

namespace {

const QString kLoading = QStringLiteral("/loading");
const QString kOnboarding = QStringLiteral("/onboarding");
const QString kLogin = QStringLiteral("/login");
const QString kHome = QStringLiteral("/");

struct RouteDef {
    const char* pattern;
    const char* screen;
    // The QML file that shows the screen, relative to the UI module; empty
    // while the screen is not built (a placeholder with its name shows).
    const char* file;
    bool inShell;
};

// In matching order: the first pattern that matches a location wins.
// Full-window routes first, then the routes shown inside the shell.
constexpr std::array<RouteDef, 20> kRoutes{{
    {"/loading", "LoadingScreen", "LoadingScreen.qml", false},
    {"/onboarding", "OnboardingScreen", "screens/start/OnboardingScreen.qml", false},
    {"/login", "LoginScreen", "screens/start/LoginScreen.qml", false},
    {"/admin", "AdminScreen", "screens/admin/AdminScreen.qml", false},
    {"/legal", "LegalScreen", "screens/start/LegalScreen.qml", false},
    {"/crm/:id", "ContactDetailScreen", "screens/crm/ContactDetailScreen.qml", false},
    {"/devis/from_image", "DevisFromImageContent", "screens/documents/DevisFromImageContent.qml", false},
    {"/devis/new", "DevisFormScreen", "screens/documents/DevisFormScreen.qml", false},
    {"/devis/:id", "DevisFormScreen", "screens/documents/DevisFormScreen.qml", false},
    {"/", "HomeScreen", "screens/home/HomeScreen.qml", true},
    {"/agents", "AgentsScreen", "screens/agents/AgentsScreen.qml", true},
    {"/sandbox", "SandboxScreen", "screens/sandbox/SandboxScreen.qml", true},
    {"/settings", "SettingsScreen", "screens/settings/SettingsScreen.qml", true},
    {"/scheduler", "SchedulerScreen", "screens/scheduler/SchedulerScreen.qml", true},
    {"/procedures", "ProceduresScreen", "screens/procedures/ProceduresScreen.qml", true},
    {"/crm", "CrmScreen", "screens/crm/CrmScreen.qml", true},
    {"/devis", "DevisScreen", "screens/documents/DevisScreen.qml", true},
    {"/tresorerie", "TresorerieScreen", "screens/treasury/TresorerieScreen.qml", true},
    {"/coffre", "CoffreScreen", "screens/vault/CoffreScreen.qml", true},
    {"/catalogue", "CatalogueScreen", "screens/catalogue/CatalogueScreen.qml", true},
}};

// The index here is the tab number, so the order must agree with the numbers tabForLocation()
// returns.
constexpr std::array<const char*, Router::tabCount> kTabPaths{{"/", "/agents", "/sandbox", "/settings"}};

// The path of a location, without its query or fragment.
QString pathOf(const QString& location)
{
    for (qsizetype i = 0; i < location.size(); ++i) {
        if (location[i] == u'?' || location[i] == u'#')
            return location.left(i);
    }
    return location;
}

// Matches `path` against `pattern`; ":name" segments capture one segment.
std::optional<QVariantMap> matchPattern(const QString& pattern, const QString& path)
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    if (pattern == kHome)
        return path == kHome ? std::optional<QVariantMap>(QVariantMap{}) : std::nullopt;
    const QStringList want = pattern.mid(1).split(u'/');
    const QStringList got = path.mid(1).split(u'/');
    // A parameter stands for exactly one segment: "/crm/5/notes" has three and does not match
    // "/crm/:id".
    if (want.size() != got.size())
        return std::nullopt;
    QVariantMap params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(u':')) {
            // "/crm/" splits into "crm" and an empty segment, which must not pass for a contact
            // with an empty id.
            if (got[i].isEmpty())
                return std::nullopt;
            // Decoded after the split, so an encoded slash stays inside its segment: "/crm/a%2Fb"
            // gives the id "a/b".
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(got[i].toUtf8()));
        } else if (want[i] != got[i]) {
            return std::nullopt;
        }
    }
    return params;
}

// What the screen of a matched route is made with.
QVariantMap argumentsFor(const QString& pattern, const QVariantMap& params, const QVariant& extra)
{
    const QString devis = QStringLiteral("devis");
    if (pattern == QLatin1String("/crm/:id"))
        return {{QStringLiteral("contactId"), params.value(QStringLiteral("id"))}};
    if (pattern == QLatin1String("/devis/:id"))
        return {{QStringLiteral("documentId"), params.value(QStringLiteral("id"))},
                {QStringLiteral("typeDoc"), devis}};
    if (pattern == QLatin1String("/devis/new")) {
        const QVariantMap map = extra.toMap();
        const QVariant type = map.value(QStringLiteral("type_doc"));
        // A missing, empty or non-text type falls back to "devis", so the screen gets a usable
        // type even when `extra` is not a map.
        const bool typeIsText = type.typeId() == QMetaType::QString && !type.toString().isEmpty();
        return {{QStringLiteral("typeDoc"), typeIsText ? type.toString() : devis},
                {QStringLiteral("contact"), map.value(QStringLiteral("contact"))}};
    }
    return {};
}

} // namespace

Router& Router::instance()
{
    // Created on first use and not deleted, so it is still there while other objects are torn down
    // at exit.
    static Router* router = new Router();
    return *router;
}

Router* Router::create(QQmlEngine*, QJSEngine*)
{
    return cppOwned(instance());
}

Router::Router(QObject* parent) : QObject(parent)
{
    // The first page is put in the model directly, without waiting for the event loop, so the
    // window finds the loading screen as soon as it reads the pages.
    m_stack = {{kLoading, {}}};
    syncPages();
}

QString Router::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.last().location;
}

QVariant Router::extra() const
{
    return m_stack.isEmpty() ? QVariant() : m_stack.last().extra;
}

void Router::go(const QString& location, const QVariant& extra)
{
    Entry target{location, extra};
    if (m_redirectSource) {
        // The extra was meant for the location asked for, so a redirected "go" drops it. The rules
        // see the path alone: "/login?x=1" counts as "/login".
        if (const auto to = redirect(pathOf(location), m_redirectSource()))
            target = {*to, {}};
    }
    // Going to the location already shown does nothing, but only when it stands alone with an
    // equal extra; with pages above it, the "go" still closes them.
    const bool same = m_stack.size() == 1 && m_stack.first().location == target.location
                      && m_stack.first().extra == target.extra;
    if (same)
        return;
    replaceStack(target);
}

void Router::push(const QString& location, const QVariant& extra)
{
    m_stack.append({location, extra});
    stackChanged();
}

void Router::pop(const QVariant& result)
{
    // The bottom entry cannot be popped, so the stack keeps at least one location; popped() is not
    // emitted in that case.
    if (m_stack.size() <= 1)
        return;
    const Entry top = m_stack.takeLast();
    stackChanged();
    // Emitted after the stack has changed, so a listener that reads location() gets the page
    // returned to, and learns from the argument which one was left.
    Q_EMIT popped(top.location, result);
}

void Router::setRedirectSource(RedirectSource source)
{
    m_redirectSource = std::move(source);
    refresh();
}

void Router::refresh()
{
    if (!m_redirectSource || m_stack.isEmpty())
        return;
    // Only the bottom entry is tested. When the rules leave it alone, the pages stacked above it
    // stay open too.
    if (const auto to = redirect(pathOf(m_stack.first().location), m_redirectSource()))
        replaceStack({*to, {}});
}

int Router::selectedTab() const
{
    return tabForLocation(location());
}

void Router::selectTab(int index)
{
    if (index < 0 || index >= tabCount) {
        Log::line(u"Router", QStringLiteral("Onglet inconnu : %1").arg(index));
        return;
    }
    go(tabPath(index));
}

void Router::reset()
{
    // Cleared first, so that a refresh() set off by the changed() below redirects nothing.
    m_redirectSource = nullptr;
    replaceStack({kLoading, {}});
}

void Router::replaceStack(const Entry& entry)
{
    m_stack = {entry};
    stackChanged();
}

void Router::stackChanged()
{
    // Several changes in one turn share one queued syncPages(), which compares only the final
    // stack; changed() is still emitted for each.
    if (!m_syncQueued) {
        m_syncQueued = true;
        QMetaObject::invokeMethod(this, &Router::syncPages, Qt::QueuedConnection);
    }
    Q_EMIT changed();
}

void Router::syncPages()
{
    m_syncQueued = false;
    // Pages under the first difference stay as they are (with their state).
    qsizetype keep = 0;
    // With "/" and "/crm/1" shown and "/" and "/crm/2" stacked, `keep` stops at 1: the home page
    // stays and only the top page is replaced. A different extra counts as a difference too, since
    // the screen was made with it.
    while (keep < m_shown.size() && keep < m_stack.size()
           && m_shown[keep].location == m_stack[keep].location
           && m_shown[keep].extra == m_stack[keep].extra)
        ++keep;
    // m_shown and m_pages grow and shrink together, so that an index means the same page in both.
    while (m_shown.size() > keep) {
        m_shown.removeLast();
        m_pages.removeLast();
    }
    for (qsizetype i = keep; i < m_stack.size(); ++i) {
        m_shown.append(m_stack[i]);
        m_pages.append(pageFor(m_stack[i]));
    }
}

RoutePage Router::pageFor(const Entry& entry) const
{
    // A location that matches no route still gets a page, with an empty screen, which keeps one
    // row per stacked entry.
    RoutePage page{entry.location, {}, {}, false, {}};
    if (const auto found = match(entry.location, entry.extra)) {
        page.screen = found->screen;
        page.screenFile = found->screenFile;
        page.inShell = found->inShell;
        page.arguments = found->arguments;
    }
    return page;
}

// The order of the tests matters: while the account loads, its other flags are not consulted. Each
// target is accepted by the same rules under the same state, so one pass is enough and a redirect
// cannot loop. For example, signed out with onboarding seen, "/" gives "/login", and "/login"
// gives nothing.
std::optional<QString> Router::redirect(const QString& location, const RedirectState& state)
{
    if (state.isLoading)
        return location == kLoading ? std::nullopt : std::optional<QString>(kLoading);
    if (!state.signedIn) {
        if (location == kOnboarding)
            return std::nullopt;
        if (!state.hasSeenOnboarding)
            return kOnboarding;
        return location == kLogin ? std::nullopt : std::optional<QString>(kLogin);
    }
    if (location == kLoading || location == kLogin)
        return kHome;
    return std::nullopt;
}

std::optional<RouteMatch> Router::match(const QString& location, const QVariant& extra)
{
    const QString path = pathOf(location);
    // "/devis/new" stands before "/devis/:id" in the table; the other way round, "new" would be
    // taken for a document's id.
    for (const RouteDef& route : kRoutes) {
        const QString pattern = QString::fromLatin1(route.pattern);
        if (const auto params = matchPattern(pattern, path)) {
            return RouteMatch{pattern, QString::fromLatin1(route.screen), QString::fromLatin1(route.file),
                              route.inShell, argumentsFor(pattern, *params, extra)};
        }
    }
    return std::nullopt;
}

QString Router::screenFileOf(const QString& screen)
{
    // A screen may have several routes, as DevisFormScreen does; the first row's file is returned,
    // so such rows must name the same file.
    for (const RouteDef& route : kRoutes) {
        if (screen == QLatin1String(route.screen))
            return QString::fromLatin1(route.file);
    }
    return {};
}

int Router::tabForLocation(const QString& location)
{
    // Compared by prefix, so a query or a deeper path keeps its tab: "/agents?x=1" gives 1.
    // Whatever matches none of the three, such as "/crm", belongs to the home tab, 0.
    if (location.startsWith(QLatin1String("/settings")))
        return 3;
    if (location.startsWith(QLatin1String("/sandbox")))
        return 2;
    if (location.startsWith(QLatin1String("/agents")))
        return 1;
    return 0;
}

QString Router::tabPath(int index)
{
    if (index < 0 || index >= tabCount)
        return {};
    return QString::fromLatin1(kTabPaths[size_t(index)]);
}
