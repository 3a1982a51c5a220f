/*
 * Renders the sandbox screen in each state worth a picture, once in light and once in dark,
 * against an in-process peer that plays the daemon. The peer has to listen first, then gets its
 * records, and only then is the registry's link pointed at it. Each picture goes through the
 * caller's capture function, whose prepare step clicks and waits until the wanted state is on
 * screen. The loading and error pictures replace a handler of the peer, so they come late in a
 * theme pass, and the records are built anew before the next pass.
 */
#include "sandbox_shots.h"

#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/timing.h"
#include "sandbox_records.h"
#include "support/daemon_peer.h"
#include "support/qml_find.h"
#include "ui/quick_file_dialogs.h"

#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <memory>

QQuickItem* waitForShown(QQuickItem* root, const QString& name)
{
    // Captured by reference, so the item found by the last poll is still there after the wait. The
    // search starts at the window's content item and not at root, because popups and dialogs are
    // placed in the window's overlay, outside the page. root must therefore already be in a
    // window.
    QQuickItem* found = nullptr;
    QTest::qWaitFor(
        [&] {
            found = QmlFind::item(root->window()->contentItem(), name,
                                  QmlFind::Visibility::VisibleOnly);
            return found != nullptr;
        },
        10000);
    if (!found)
        qWarning("[screenshots] no item %s", qPrintable(name));
    return found;
}

void pressShown(QQuickItem* root, const QString& name, QQuickItem* within)
{
    // With `within` the lookup is done once, without waiting or warning, so the caller must
    // already have waited for that container. Without it, the item gets up to ten seconds to show.
    QQuickItem* item = within ? QmlFind::item(within, name, QmlFind::Visibility::VisibleOnly)
                              : waitForShown(root, name);
    // Calls clicked by name, with no mouse event, so the item's position and whatever lies over it
    // play no part.
    if (item)
        QMetaObject::invokeMethod(item, "clicked");
}

bool connectLinkTo(DaemonPeer& peer, QTimer& pings)
{
    pings.callOnTimeout(&peer, &DaemonPeer::sendPing);
    // Five pings fall in each scaled heartbeat period: a period of 300 ms gives one every 60 ms.
    // The timer needs a running event loop, so long work that does not spin it also holds back the
    // pings.
    pings.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
    Preferences& prefs = Preferences::instance();
    // The link learns the address through the preferences, so they are written before it is told
    // to connect. The peer must be listening by now for its port to be known.
    prefs.setString(QStringLiteral("daemon_host"), peer.host());
    prefs.setInt(QStringLiteral("daemon_port"), peer.port());
    prefs.setBool(QStringLiteral("daemon_use_tls"), false);
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    daemon.connectInBackground();
    // The wait spins the event loop, which the socket and the ping timer need to make progress on
    // this thread.
    return QTest::qWaitFor([&] { return daemon.isConnected(); }, 10000);
}

namespace {

// Opens the preview of the sandbox file at `path` and waits for its content.
std::function<void(QQuickItem*)> previewOf(const QString& path)
{
    // Holds its own copy of the path, since the returned function runs later, inside capture.
    return [path](QQuickItem* root) {
        if (QQuickItem* card = waitForShown(root, QStringLiteral("file_") + path))
            pressShown(root, QStringLiteral("previewButton"), card);
        // Waits for the loading item to be gone. The result is ignored, so after ten seconds the
        // picture is taken with whatever is shown.
        QTest::qWaitFor(
            [&] {
                return !QmlFind::item(root, QStringLiteral("previewLoading"),
                                      QmlFind::Visibility::VisibleOnly);
            },
            10000);
    };
}

} // namespace

bool captureSandboxScreens(QQmlEngine& engine, const QString& out, const Capture& capture)
{
    // Locals are destroyed in reverse order: the ping timer stops first, then the records go, and
    // the peer they were installed on goes last.
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    auto records = std::make_unique<SandboxRecords>(peer);
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;

    const QByteArray screen = "import Quorval\nSandboxScreen {}";
    const auto explorer = [](QQuickItem* root) {
        waitForShown(root, QStringLiteral("sandboxExplorer"));
    };
    // `&=` does not short-circuit, so a failed picture turns the result false but the remaining
    // ones are still taken.
    bool ok = true;
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark
                                                        : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            // With the folder "shots", the name "sandbox" and the dark pass this gives
            // shots/sandbox-dark.png.
            return QStringLiteral("%1/%2-%3.png").arg(out, name, suffix);
        };
        ok &= capture(screen, file("sandbox"), explorer);
        ok &= capture(screen, file("sandbox-preview-markdown"),
                      previewOf(QStringLiteral("rapport-activite-2025.md")));
        ok &= capture(screen, file("sandbox-preview-csv"),
                      previewOf(QStringLiteral("données/clients.csv")));
        ok &= capture(screen, file("sandbox-preview-json"),
                      previewOf(QStringLiteral("config-agent.json")));
        ok &= capture(screen, file("sandbox-preview-image"),
                      previewOf(QStringLiteral("images/logo-atelier.png")));
        ok &= capture(screen, file("sandbox-preview-html"), [](QQuickItem* root) {
            previewOf(QStringLiteral("web/index.html"))(root);
            // The web engine starts with the first page and draws a moment later.
            if (QQuickItem* view = waitForShown(root, QStringLiteral("htmlView")))
                QTest::qWaitFor([&] { return !view->property("loading").toBool(); }, 20000);
            QTest::qWait(1500);
        });
        ok &= capture(screen, file("sandbox-preview-none"),
                      previewOf(QStringLiteral("données/suivi-chantiers.xlsx")));
        ok &= capture(screen, file("sandbox-organise"), [&explorer](QQuickItem* root) {
            explorer(root);
            pressShown(root, QStringLiteral("organiseButton"));
            waitForShown(root, QStringLiteral("organiseMoves"));
        });
        ok &= capture(screen, file("sandbox-save-dialog"), [&engine, &explorer](QQuickItem* root) {
            explorer(root);
            // The picker is tied to one window and each picture has a window of its own, so a new
            // instance is set inside the prepare step, before the button that opens it is pressed.
            FileDialogs::setInstance(std::make_unique<QuickFileDialogs>(engine, *root->window()));
            if (QQuickItem* card =
                    waitForShown(root, QStringLiteral("file_documents/facture-F2025-014.pdf")))
                pressShown(root, QStringLiteral("downloadButton"), card);
            waitForShown(root, QStringLiteral("pickerEntries"));
        });
        // The application's own picker choosing a folder (where the desktop has no dialog).
        ok &= capture(screen, file("sandbox-folder-dialog"), [&engine, &explorer](QQuickItem* root) {
            explorer(root);
            FileDialogs::setInstance(std::make_unique<QuickFileDialogs>(engine, *root->window()));
            FileDialogs::instance().chooseFolder(QStringLiteral("Dossier de l'export comptable"));
            waitForShown(root, QStringLiteral("pickerEntries"));
        });
        // The pickers' windows ended with their captures, so the instance must not stay set for
        // the pictures that follow.
        FileDialogs::setInstance(nullptr);
        // The dialog is opened but not confirmed, so the file is still listed for the preview
        // pictures below.
        ok &= capture(screen, file("sandbox-delete-dialog"), [&explorer](QQuickItem* root) {
            explorer(root);
            if (QQuickItem* card =
                    waitForShown(root, QStringLiteral("file_rapport-activite-2025.md")))
                pressShown(root, QStringLiteral("deleteButton"), card);
            waitForShown(root, QStringLiteral("confirmText"));
        });

        // A preview on its way, then one whose read fails.
        const auto openPreview = [](const QString& path, const char* shownName) {
            // Waits for a named item to appear, where previewOf waits for the loading item to
            // vanish: here the loading state is itself the subject. The name is kept as a bare
            // pointer, so it must be a string literal.
            return [path, shownName](QQuickItem* root) {
                if (QQuickItem* card = waitForShown(root, QStringLiteral("file_") + path))
                    pressShown(root, QStringLiteral("previewButton"), card);
                waitForShown(root, QString::fromLatin1(shownName));
            };
        };
        // An empty optional means no reply is sent, so the preview stays in its loading state
        // while the picture is taken.
        peer.setHandler(QStringLiteral("sandbox.read_file"),
                        [](const Json&) { return std::optional<Json>(); });
        ok &= capture(screen, file("sandbox-preview-loading"),
                      openPreview(QStringLiteral("rapport-activite-2025.md"), "previewLoading"));
        peer.setHandler(QStringLiteral("sandbox.read_file"), [](const Json& request) {
            return std::optional<Json>(DaemonPeer::errorReply(
                request, QStringLiteral("Fichier introuvable dans le sandbox")));
        });
        ok &= capture(screen, file("sandbox-preview-error"),
                      openPreview(QStringLiteral("rapport-activite-2025.md"), "previewErrorText"));

        // An empty sandbox.
        records = std::make_unique<SandboxRecords>(peer, false);
        ok &= capture(screen, file("sandbox-empty"),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("sandboxEmpty")); });
        // The dark pass needs the full set of files and answered reads again. The new records are
        // built before the old ones are destroyed.
        records = std::make_unique<SandboxRecords>(peer);
    }
    // The registry outlives this function while the peer does not, so the link is closed before
    // the peer goes.
    HolderRegistry::instance().daemon().disconnect();
    return ok;
}
