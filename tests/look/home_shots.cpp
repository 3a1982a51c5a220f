/*
 * Draws the home dashboard for a sample account, for the same account once disconnected, and for
 * an account without records, each in both themes. Each account has a block with its own
 * DaemonPeer and QML engine, and `pictures` takes the light and dark shots with the current
 * engine. A block ends by destroying the engine, then the registry's holders, and last the peer as
 * the scope closes. The timing scale and the update endpoint are shared by the whole process, so
 * they are set at the start and put back at the end.
 */
#include "home_shots.h"

#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/update_provider.h"
#include "core/timing.h"
#include "crm_records.h"
#include "devis_records.h"
#include "sandbox_records.h"
#include "sandbox_shots.h"
#include "session_store.h"
#include "settings_records.h"
#include "support/daemon_peer.h"
#include "support/loopback_http_server.h"
#include "support/qml_find.h"
#include "task_store.h"
#include "tresorerie_records.h"
#include "ui/router.h"
#include "ui/theme.h"
#include "ui/widgets/chart_data.h"

#include <QTest>
#include <QTimer>
#include <algorithm>

namespace {

std::unique_ptr<QQmlEngine> newEngine()
{
    // The module is looked up under the resource root, so without this path `import Quorval` would
    // not resolve.
    auto engine = std::make_unique<QQmlEngine>();
    engine->addImportPath(QStringLiteral("qrc:/"));
    return engine;
}

const QByteArray kScreen = "import Quorval\nAppShell { screen: \"HomeScreen\"; screenFile: \"" +
                           Router::screenFileOf(QStringLiteral("HomeScreen")).toUtf8() + "\" }";
const QSize kSize(1280, 1500);

} // namespace

bool captureHomeScreens(const QString& out, const EngineCapture& capture)
{
    HolderRegistry::instance().tearDown();
    Theme::instance();
    // The dashboard reads seven holders and the update check at once: on a
    // busy machine their answers need their real time-outs.
    const double scale = Timing::scale();
    Timing::setScale(1.0);
    LoopbackHttpServer updates;
    updates.respond(200, R"({"version":"0.5.0","url":"https://www.quorval.example/telecharger"})");
    HolderRegistry& registry = HolderRegistry::instance();
    // Set before the first link, so that the update check already asks the local server. The
    // server must live until the endpoint is replaced at the end.
    registry.setUpdateEndpoint(updates.url());

    bool ok = true;
    std::unique_ptr<QQmlEngine> engine;
    // Holds `engine` by reference and so draws with the one current at the call; it must not be
    // null then. `waitFor` names an item that tells the dashboard has reached the wanted state.
    const auto pictures = [&](const char* name, const char* waitFor) {
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            const QString file = QStringLiteral("%1/%2-%3.png")
                                     .arg(out, QLatin1String(name),
                                          dark ? QStringLiteral("dark") : QStringLiteral("light"));
            ok &= capture(*engine, kScreen, file, [waitFor](QQuickItem* root) {
                waitForShown(root, QString::fromLatin1(waitFor));
                QTest::qWait(1000); // the holders' answers and the chart's rise
                // The tallest bar's value, as pointing at it shows it.
                if (QQuickItem* chart = QmlFind::item(root, QStringLiteral("revenueChart"),
                                                      QmlFind::Visibility::VisibleOnly)) {
                    // Finds the first highest value of the first series: 1200, 3400, 2100 gives
                    // index 1, so `hovered` becomes "0,1", series then bar. Without a series
                    // `value(0)` yields an empty one, and nothing is marked.
                    const ChartData data = chart->property("chart").value<ChartData>();
                    const QList<qreal> values = data.series().value(0).values();
                    const auto tallest = std::max_element(values.cbegin(), values.cend());
                    if (tallest != values.cend())
                        chart->setProperty("hovered", QStringLiteral("0,%1").arg(tallest - values.cbegin()));
                }
            }, kSize);
        }
    };

    {
        // The braces end the peer's life before the next account's peer is made.
        DaemonPeer peer;
        if (!peer.listen())
            return false;
        DevisRecords devis;
        devis.install(peer);
        TresorerieRecords ledger;
        ledger.install(peer);
        CrmRecords crm;
        crm.install(peer);
        TaskStore tasks;
        tasks.install(peer);
        SandboxRecords files(peer);
        SessionStore sessions;
        sessions.addSamples();
        sessions.install(peer);
        SettingsRecords settings(peer);
        settings.addSamples();
        QTimer pings;
        if (!connectLinkTo(peer, pings))
            return false;
        engine = newEngine();
        // Both answers come through the event loop, so each gets up to 10 s before the pictures
        // are taken.
        QTest::qWaitFor([&] { return !registry.devis().documents().isEmpty(); }, 10000);
        QTest::qWaitFor([&] { return registry.update().updateAvailable(); }, 10000);
        pictures("home", "chartPanel");
        // The online pictures come first because the link is not restored. The engine and the
        // holders stay, so the offline pair shows the same account.
        registry.daemon().disconnect();
        pictures("home-offline", "connectButton");
        // The engine goes first: its QML objects use the holders, which `tearDown` then destroys
        // while the peer is still alive.
        engine.reset();
        registry.tearDown();
    }
    {
        // An account with nothing yet, and no new version.
        updates.respond(200, R"({"version":"0.4.0"})");
        // No records are installed on this peer, hence no wait for documents below.
        DaemonPeer peer;
        if (!peer.listen())
            return false;
        QTimer pings;
        if (!connectLinkTo(peer, pings))
            return false;
        engine = newEngine();
        pictures("home-empty", "kpiPanel");
        engine.reset();
        registry.tearDown();
    }
    // The server is destroyed on return, so the registry must not keep its address.
    registry.setUpdateEndpoint(QUrl());
    Timing::setScale(scale);
    return ok;
}
