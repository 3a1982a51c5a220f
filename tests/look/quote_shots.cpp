#include "quote_shots.h"

#include "catalogue_records.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "core/timing.h"
#include "photo_quote.h"
#include "sandbox/scripted_dialogs.h"
#include "sandbox_records.h"
#include "support/daemon_peer.h"
#include "support/qml_find.h"
#include "ui/theme.h"

#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QQuickItem* shown(QQuickItem* root, const QString& name)
{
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

void press(QQuickItem* root, const QString& name)
{
    if (QQuickItem* item = shown(root, name))
        QMetaObject::invokeMethod(item, "clicked");
}

void type(QQuickItem* root, const QString& name, const QString& text)
{
    if (QQuickItem* item = shown(root, name))
        item->setProperty("text", text);
}

// Picks the picture through the scripted dialog, then runs the generation.
void generate(QQuickItem* root, const QString& output)
{
    if (QQuickItem* area = shown(root, QStringLiteral("pickArea"))) {
        const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
        QTest::mouseClick(area->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    shown(root, QStringLiteral("pickedName"));
    press(root, QStringLiteral("docType_devis"));
    type(root, QStringLiteral("outputField"), output);
    press(root, QStringLiteral("generateButton"));
}

} // namespace

bool captureQuoteScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    // The theme follows the registry's new ThemeProvider from here on.
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    CatalogueRecords catalogue;
    catalogue.install(peer);
    SandboxRecords sandbox(peer, false);
    PhotoQuote photoQuote(peer, sandbox, std::chrono::milliseconds(0));
    QTimer pings;
    pings.callOnTimeout(&peer, &DaemonPeer::sendPing);
    pings.start(Timing::scaled(DaemonProvider::kHeartbeatPeriod) / 5);
    Preferences& prefs = Preferences::instance();
    prefs.setString(QStringLiteral("daemon_host"), peer.host());
    prefs.setInt(QStringLiteral("daemon_port"), peer.port());
    prefs.setBool(QStringLiteral("daemon_use_tls"), false);
    DaemonProvider& daemon = HolderRegistry::instance().daemon();
    daemon.connectInBackground();
    if (!QTest::qWaitFor([&] { return daemon.isConnected(); }, 10000))
        return false;

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("chantier-durand.jpg"));
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x8d, 0x6e, 0x63));
    picture.save(photo, "JPG");
    auto dialogs = std::make_unique<ScriptedDialogs>();
    dialogs->openAnswer = {photo};
    FileDialogs::setInstance(std::move(dialogs));

    const QByteArray catalogueScreen =
        "import Quorval\nAppShell { screen: \"CatalogueScreen\"; screenFile: "
        "\"screens/CatalogueScreen.qml\" }";
    const QByteArray photoScreen = "import Quorval\nDevisFromImageContent {}";
    bool ok = true;
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark
                                                        : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, name, suffix);
        };
        ok &= capture(catalogueScreen, file("catalogue"),
                      [](QQuickItem* root) { shown(root, QStringLiteral("catalogueCard_cat_1")); });
        // A price that does not read, refused by the dialog.
        ok &= capture(catalogueScreen, file("catalogue-dialog"), [](QQuickItem* root) {
            if (QQuickItem* card = shown(root, QStringLiteral("catalogueCard_cat_4")))
                QMetaObject::invokeMethod(QmlFind::item(card, QStringLiteral("editButton")),
                                          "clicked");
            type(root, QStringLiteral("prixField"), QStringLiteral("38,5 € le m2"));
            press(root, QStringLiteral("saveButton"));
            shown(root, QStringLiteral("prixFieldHelp"));
        });
        peer.setHandler(QStringLiteral("catalogue.list"), [](const Json& request) {
            return DaemonPeer::okReply(request, Json::array());
        });
        ok &= capture(catalogueScreen, file("catalogue-empty"),
                      [](QQuickItem* root) { shown(root, QStringLiteral("emptyState")); });
        catalogue.install(peer);

        ok &= capture(photoScreen, file("devis-photo"), nullptr);
        ok &= capture(photoScreen, file("devis-photo-result"), [](QQuickItem* root) {
            generate(root, QString());
            shown(root, QStringLiteral("resultCard"));
        });
        ok &= capture(photoScreen, file("devis-photo-error"), [](QQuickItem* root) {
            generate(root, QStringLiteral("../devis.docx"));
            shown(root, QStringLiteral("errorCard"));
        });
    }
    FileDialogs::setInstance(nullptr);
    daemon.disconnect();
    HolderRegistry::instance().tearDown();
    return ok;
}
