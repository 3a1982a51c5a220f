/*
 * Draws the catalogue and the photo quote in both themes, then the photo quote without the daemon.
 * A DaemonPeer answers the requests, and scripted dialogs return a small picture made here in
 * place of a file chosen by hand. Between shots, handlers are replaced to get an empty or a busy
 * state and then put back for the dark round. The offline shots come last, since the link is not
 * restored after them.
 */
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
#include "ui/router.h"

#include <QImage>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

namespace {

void type(QQuickItem* root, const QString& name, const QString& text)
{
    // Sets the property directly, so no key events are sent. Nothing happens when the item does
    // not show.
    if (QQuickItem* item = waitForShown(root, name))
        item->setProperty("text", text);
}

// Picks the picture through the scripted dialog, then runs the generation.
void generate(QQuickItem* root, const QString& output)
{
    if (QQuickItem* area = waitForShown(root, QStringLiteral("pickArea"))) {
        // The click is sent to the window, so the area's middle is mapped to scene coordinates: an
        // area of 400 × 200 at (20, 100) is clicked at (220, 200).
        const QPointF centre = area->mapToScene(QPointF(area->width() / 2, area->height() / 2));
        QTest::mouseClick(area->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // The picture's name shows that the dialog's answer has arrived; the generation must not start
    // before it.
    waitForShown(root, QStringLiteral("pickedName"));
    pressShown(root, QStringLiteral("docType_devis"));
    type(root, QStringLiteral("outputField"), output);
    // Returns without waiting for the outcome, so that each caller can wait for its own: the
    // result, the error or the busy button.
    pressShown(root, QStringLiteral("generateButton"));
}

} // namespace

// Gives up with false if the peer cannot listen or the link fails. Later failures only clear `ok`,
// and the other pictures are still taken.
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
    if (!connectLinkTo(peer, pings))
        return false;

    // The folder and the picture in it are deleted when this function returns, so the path is good
    // only until then.
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("chantier-durand.jpg"));
    // A plain 64 × 48 picture is enough, as the quote comes from the peer's handlers. RGB32 has no
    // transparency, which JPEG could not store.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0x8d, 0x6e, 0x63));
    picture.save(photo, "JPG");
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // The answer is set before the move below, which leaves `dialogs` null. Each opening of a file
    // during the shots can then return this same picture.
    dialogs->openAnswer = {photo};
    FileDialogs::setInstance(std::move(dialogs));

    const QByteArray catalogueScreen =
        "import Quorval\nAppShell { screen: \"CatalogueScreen\"; screenFile: "
        "\"" + Router::screenFileOf(QStringLiteral("CatalogueScreen")).toUtf8() + "\" }";
    const QByteArray photoScreen = "import Quorval\nDevisFromImageContent {}";
    bool ok = true;
    // The photo quote answering again after the busy picture (each outlives its handler).
    std::vector<std::unique_ptr<PhotoQuote>> answering;
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark
                                                        : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, name, suffix);
        };
        ok &= capture(catalogueScreen, file("catalogue"), [](QQuickItem* root) {
            waitForShown(root, QStringLiteral("catalogueCard_cat_1"));
        });
        // A new item.
        ok &= capture(catalogueScreen, file("catalogue-add-dialog"), [](QQuickItem* root) {
            waitForShown(root, QStringLiteral("catalogueCard_cat_1"));
            pressShown(root, QStringLiteral("addButton"));
            waitForShown(root, QStringLiteral("nomField"));
        });
        // A price that does not read, refused by the dialog.
        ok &= capture(catalogueScreen, file("catalogue-dialog"), [](QQuickItem* root) {
            // The card is passed along so that the edit button pressed is that of cat_4.
            if (QQuickItem* card = waitForShown(root, QStringLiteral("catalogueCard_cat_4")))
                pressShown(root, QStringLiteral("editButton"), card);
            type(root, QStringLiteral("prixField"), QStringLiteral("38,5 € le m2"));
            pressShown(root, QStringLiteral("saveButton"));
            waitForShown(root, QStringLiteral("prixFieldHelp"));
        });
        peer.setHandler(QStringLiteral("catalogue.list"), [](const Json& request) {
            return DaemonPeer::okReply(request, Json::array());
        });
        ok &= capture(catalogueScreen, file("catalogue-empty"),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("emptyState")); });
        // Brings the sample items back: the dark round starts by waiting for the card of cat_1.
        catalogue.install(peer);

        // No function drives this shot: the screen is taken as it first shows, before a picture is
        // picked.
        ok &= capture(photoScreen, file("devis-photo"), nullptr);
        ok &= capture(photoScreen, file("devis-photo-result"), [](QQuickItem* root) {
            generate(root, QString());
            waitForShown(root, QStringLiteral("resultCard"));
        });
        // The output name climbs out of its folder with "..", and the shot waits for the error
        // card that this brings up.
        ok &= capture(photoScreen, file("devis-photo-error"), [](QQuickItem* root) {
            generate(root, QStringLiteral("../devis.docx"));
            waitForShown(root, QStringLiteral("errorCard"));
        });
        // While the daemon writes the document.
        peer.setHandler(QStringLiteral("devis.from_image"),
                        [](const Json&) { return std::optional<Json>(); });
        // The handler above never replies, so the button stays busy once the request is made. The
        // wait ends as soon as `busy` is true, or after 5 s.
        ok &= capture(photoScreen, file("devis-photo-busy"), [](QQuickItem* root) {
            generate(root, QString());
            if (QQuickItem* button = waitForShown(root, QStringLiteral("generateButton")))
                QTest::qWaitFor([&] { return button->property("busy").toBool(); }, 5000);
        });
        // Making a new PhotoQuote on the peer replaces the silent handler for the next round. The
        // vector holds pointers, so the objects keep their addresses when it grows, and it is
        // destroyed before the peer and the sandbox.
        answering.push_back(
            std::make_unique<PhotoQuote>(peer, sandbox, std::chrono::milliseconds(0)));
    }
    // Without the daemon.
    HolderRegistry::instance().daemon().disconnect();
    // A loop of its own, because disconnecting inside the first one would leave the dark round
    // without answers.
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark
                                                        : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(photoScreen, QStringLiteral("%1/devis-photo-offline-%2.png").arg(out, suffix),
                      [](QQuickItem* root) {
                          // Only picks the picture, with the same click as in `generate`; nothing
                          // is generated here, and the shot waits for the offline line.
                          if (QQuickItem* area = waitForShown(root, QStringLiteral("pickArea"))) {
                              const QPointF centre = area->mapToScene(
                                  QPointF(area->width() / 2, area->height() / 2));
                              QTest::mouseClick(area->window(), Qt::LeftButton, {},
                                                centre.toPoint());
                          }
                          waitForShown(root, QStringLiteral("offlineLine"));
                      });
    }
    // Removes the scripted dialogs, whose answer points into the folder about to be deleted, so
    // that later captures do not get it.
    FileDialogs::setInstance(nullptr);
    HolderRegistry::instance().daemon().disconnect();
    // The holders go while the peer, the sandbox and the photo quotes still exist.
    HolderRegistry::instance().tearDown();
    return ok;
}
