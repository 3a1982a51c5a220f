/*
 * Takes pictures of the treasury screen against a test peer that stands in for the daemon. The
 * registry is torn down first, then the peer listens, gets its records and is linked; if listening
 * or linking fails, the function returns false before any picture. One lambda then takes the whole
 * series in light and dark mode. It runs first on the records, then again once the peer's list
 * reply has been replaced by an empty one and the ledger refreshed. The results of the captures
 * are gathered in one flag, which is returned at the end.
 */
#include "tresorerie_shots.h"

#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "support/daemon_peer.h"
#include "tresorerie_records.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QTest>
#include <QTimer>

namespace {

// The QML source given to each capture: the shell opened directly on this screen, with the file
// name asked from the router so that it is not written twice.
const QByteArray kScreen = "import Quorval\nAppShell { screen: \"TresorerieScreen\"; screenFile: "
                           "\"" + Router::screenFileOf(QStringLiteral("TresorerieScreen")).toUtf8() +
                           "\" }";

} // namespace

bool captureTreasuryScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    TresorerieRecords records;
    records.install(peer);
    // Passed to connectLinkTo by reference, so it lives in this function, as long as the pictures
    // are taken. Being declared after the peer, it is destroyed before it.
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    HolderRegistry& registry = HolderRegistry::instance();
    TresorerieProvider& ledger = registry.tresorerie();
    QTest::qWaitFor([&] { return !ledger.entries().isEmpty(); }, 10000);

    const auto shown = [](const char* name) {
        return [name](QQuickItem* root) { waitForShown(root, QString::fromLatin1(name)); };
    };
    // Presses one item, then waits for another that only the new tab shows. The pointers are
    // captured by value and come from string literals, so they stay valid when the capture runs
    // the step later.
    const auto tab = [](const char* name, const char* then) {
        return [name, then](QQuickItem* root) {
            pressShown(root, QString::fromLatin1(name));
            waitForShown(root, QString::fromLatin1(then));
        };
    };
    bool ok = true;
    // Takes one series per colour mode. What is waited for depends on empty, since an empty ledger
    // has no entry tile and no chart to wait for.
    const auto pictures = [&](bool empty) {
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            // With empty set and dark mode, the suffix is "empty-dark" and file("tresorerie")
            // gives "<out>/tresorerie-empty-dark.png". The two rounds therefore never write over
            // each other.
            const QString suffix = (empty ? QStringLiteral("empty-") : QString()) +
                                   (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const auto file = [&](const char* name) {
                return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
            };
            // The &= operator does not short-circuit: after a failed capture the others are still
            // taken, and the result stays false.
            ok &= capture(kScreen, file("tresorerie"), shown(empty ? "emptyList" : "entryTile0"));
            ok &= capture(kScreen, file("tresorerie-analyse"),
                          tab("tab3", empty ? "noAnalysis" : "chartCard"));
            ok &= capture(kScreen, file("tresorerie-dialog"), [](QQuickItem* root) {
                pressShown(root, QStringLiteral("addButton"));
                waitForShown(root, QStringLiteral("montantField"));
            });
            // The pictures below press or wait for entry tiles, which an empty ledger does not
            // have.
            if (empty)
                continue;
            ok &= capture(kScreen, file("tresorerie-dialog-edit"), [](QQuickItem* root) {
                pressShown(root, QStringLiteral("entryTile1"));
                waitForShown(root, QStringLiteral("deleteButton"));
            });
            // An amount of 0 is the refused case: saving it must bring up the error text, which is
            // what the picture shows.
            ok &= capture(kScreen, file("tresorerie-dialog-refused"), [](QQuickItem* root) {
                pressShown(root, QStringLiteral("addButton"));
                if (QQuickItem* field = waitForShown(root, QStringLiteral("montantField")))
                    field->setProperty("text", QStringLiteral("0"));
                pressShown(root, QStringLiteral("saveButton"));
                waitForShown(root, QStringLiteral("errorText"));
            });
            ok &= capture(kScreen, file("tresorerie-previous-month"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("entryTile0"));
                pressShown(root, QStringLiteral("previousMonthButton"));
                pressShown(root, QStringLiteral("tab3"));
                waitForShown(root, QStringLiteral("breakdownCard"));
            });
        }
    };
    pictures(false);
    // The new reply is set before the refresh, which would otherwise read the records again.
    peer.replyOk(QStringLiteral("tresorerie.list"), Json{{"entries", Json::array()}});
    ledger.refresh();
    // Waits for both: the old entries gone and the load finished, so that no picture shows a
    // loading state.
    QTest::qWaitFor([&] { return ledger.entries().isEmpty() && !ledger.isLoading(); }, 10000);
    pictures(true);
    registry.tearDown();
    return ok;
}
