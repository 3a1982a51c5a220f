/*
 * Takes pictures of the vault screen on a test peer, in light and dark mode. The peer gets vault
 * and treasury records, and scripted file dialogs answer in place of the real ones, so that import
 * and export run without a user. A shared lambda takes the series on the filled vault; the list
 * reply is then turned into an error for the banner, and last into an empty list for a second
 * series. The order matters, since each stage relies on the reply the peer holds at that time.
 * Captures add their result to one flag, while a failed listen or link returns false at once.
 */
#include "vault_shots.h"

#include "coffre_records.h"
#include "core/providers/coffre_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "sandbox/scripted_dialogs.h"
#include "support/daemon_peer.h"
#include "support/qml_find.h"
#include "tresorerie_records.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QByteArray kScreen = "import Quorval\nAppShell { screen: \"CoffreScreen\"; screenFile: \"" +
                           Router::screenFileOf(QStringLiteral("CoffreScreen")).toUtf8() + "\" }";

// Calls a function of the vault screen with the first shown card's document.
void onFirstCard(QQuickItem* root, const char* function)
{
    // Waiting for the card first makes sure that the list is loaded and that the card holds its
    // document before the property is read.
    QQuickItem* card = waitForShown(root, QStringLiteral("docCard_cf_1"));
    QQuickItem* screen = QmlFind::item(root, QStringLiteral("coffreScreen"));
    // QML functions take their arguments as QVariant, so the document is passed in that form. The
    // call goes straight to the screen, without going through the card's menu.
    if (card && screen)
        QMetaObject::invokeMethod(screen, function, Q_ARG(QVariant, card->property("document")));
}

} // namespace

bool captureVaultScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    // Declared before the records that use its path, so the directory is removed only after they
    // are destroyed.
    QTemporaryDir storage;
    CoffreRecords records({}, {}, storage.path());
    records.install(peer);
    TresorerieRecords ledger;
    ledger.install(peer);
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;

    // A small supplier invoice for the import, and a folder for the export.
    QTemporaryDir files;
    const QString pdf = files.filePath(QStringLiteral("Facture-Quincaillerie.pdf"));
    QFile file(pdf);
    if (file.open(QIODevice::WriteOnly))
        file.write(CoffreRecords::samplePdf({QStringLiteral("Quincaillerie Martin"),
                                             QStringLiteral("Facture F-2026-031 du 14/01/2026"),
                                             QStringLiteral("Colle carrelage flex 25 kg x 3"),
                                             QStringLiteral("Total TTC : 89,90 EUR")}));
    // Closing writes out what is still buffered; the import later reads the file by its path.
    file.close();
    auto scripted = std::make_unique<ScriptedDialogs>();
    // The plain pointer is taken before the move, because the answers are set after ownership has
    // gone to FileDialogs. It must not be used once the instance is replaced at the end.
    ScriptedDialogs* dialogs = scripted.get();
    FileDialogs::setInstance(std::move(scripted));
    // The same folder serves twice: the import picks the PDF in it, and the export is given it as
    // its target.
    dialogs->openAnswer = {pdf};
    dialogs->folderAnswer = files.path();

    HolderRegistry& registry = HolderRegistry::instance();
    CoffreProvider& vault = registry.coffre();
    const auto shown = [](const char* name) {
        return [name](QQuickItem* root) { waitForShown(root, QString::fromLatin1(name)); };
    };
    bool ok = true;
    // The first five pictures are taken in both rounds; the rest need a document card or a filled
    // list. Each step starts on a newly captured screen, so it opens its own dialog rather than
    // relying on the picture before it.
    const auto pictures = [&](bool empty) {
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            // For example, fileOf("coffre-menu") in light mode gives
            // "<out>/coffre-menu-light.png", and fileOf("coffre") on the empty vault in dark mode
            // gives "<out>/coffre-empty-dark.png".
            const QString suffix = (empty ? QStringLiteral("empty-") : QString()) +
                                   (dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const auto fileOf = [&](const char* name) {
                return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
            };
            ok &= capture(kScreen, fileOf("coffre"), shown(empty ? "emptyState" : "docCard_cf_1"));
            // The steps shared by both rounds wait for the tabs instead of a card, because the
            // tabs are there on an empty vault too.
            ok &= capture(kScreen, fileOf("coffre-categories"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("coffreTabs"));
                pressShown(root, QStringLiteral("addButton"));
                waitForShown(root, QStringLiteral("categoryOption_autre"));
            });
            // The press opens no real file dialog: the scripted answer hands over the sample
            // invoice. The amount field appears once the import form is up.
            ok &= capture(kScreen, fileOf("coffre-import"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("coffreTabs"));
                pressShown(root, QStringLiteral("importPdfButton"));
                waitForShown(root, QStringLiteral("importMontantField"));
            });
            // The export takes the scripted folder as its answer; the open button belongs to the
            // result shown afterwards.
            ok &= capture(kScreen, fileOf("coffre-export"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("coffreTabs"));
                pressShown(root, QStringLiteral("exportButton"));
                waitForShown(root, QStringLiteral("exportOpenButton"));
            });
            // The address is reached in two presses: the export button first, then the email
            // button that it brings up.
            ok &= capture(kScreen, fileOf("coffre-email"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("coffreTabs"));
                pressShown(root, QStringLiteral("exportButton"));
                pressShown(root, QStringLiteral("exportEmailButton"));
                waitForShown(root, QStringLiteral("emailAddressField"));
            });
            if (empty)
                continue;
            // After the list of the tab is shown, another 400 ms pass with events being handled
            // before the picture is taken.
            ok &= capture(kScreen, fileOf("coffre-contrats"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("docCard_cf_1"));
                pressShown(root, QStringLiteral("tab3"));
                waitForShown(root, QStringLiteral("docList3"));
                QTest::qWait(400);
            });
            // The text matches no document, so the search ends on the same emptyState item that
            // the empty vault shows, here with documents still in the vault.
            ok &= capture(kScreen, fileOf("coffre-search-none"), [](QQuickItem* root) {
                if (QQuickItem* field = waitForShown(root, QStringLiteral("searchField")))
                    field->setProperty("text", QStringLiteral("introuvable"));
                waitForShown(root, QStringLiteral("emptyState"));
            });
            ok &= capture(kScreen, fileOf("coffre-edit"),
                          [](QQuickItem* root) { onFirstCard(root, "_showEditSheet");
                                                 waitForShown(root, QStringLiteral("editSaveButton")); });
            ok &= capture(kScreen, fileOf("coffre-delete"),
                          [](QQuickItem* root) { onFirstCard(root, "_confirmDelete");
                                                 waitForShown(root, QStringLiteral("confirmDelete")); });
            // This one goes through the menu button itself, since the open menu is the subject of
            // the picture; the edit and delete pictures call the screen's functions instead.
            ok &= capture(kScreen, fileOf("coffre-menu"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("docCard_cf_1"));
                pressShown(root, QStringLiteral("docMenuButton"));
                waitForShown(root, QStringLiteral("deleteItem"));
            });
            // An amount of 0 is submitted to get the refusal. No item is named to wait for here,
            // so a fixed 100 ms lets the screen react.
            ok &= capture(kScreen, fileOf("coffre-import-refused"), [](QQuickItem* root) {
                waitForShown(root, QStringLiteral("coffreTabs"));
                pressShown(root, QStringLiteral("importPdfButton"));
                if (QQuickItem* field = waitForShown(root, QStringLiteral("importMontantField")))
                    field->setProperty("text", QStringLiteral("0"));
                pressShown(root, QStringLiteral("importSubmitButton"));
                QTest::qWait(100);
            });
        }
    };
    vault.refresh();
    // A filled list is not enough: the load must also be over, so that the first picture does not
    // show the screen still loading.
    QTest::qWaitFor([&] { return !vault.documents().isEmpty() && !vault.isLoading(); }, 10000);
    pictures(false);

    // A failure in the banner.
    peer.replyError(QStringLiteral("coffre.list"), QStringLiteral("Stockage du daemon indisponible"));
    // The banner has a loop of its own because it needs one picture per mode only, named
    // coffre-error-light.png and coffre-error-dark.png.
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        ok &= capture(kScreen,
                      QStringLiteral("%1/coffre-error-%2.png")
                          .arg(out, dark ? QStringLiteral("dark") : QStringLiteral("light")),
                      shown("errorBanner"));
    }

    // Replaces the error set above, so that the refresh succeeds and brings an empty list; an
    // error here would show the banner instead of the empty state.
    peer.replyOk(QStringLiteral("coffre.list"), Json{{"documents", Json::array()}});
    vault.refresh();
    QTest::qWaitFor([&] { return vault.documents().isEmpty() && !vault.isLoading(); }, 10000);
    pictures(true);
    // Takes the scripted dialogs out of the shared instance, so that code running later in the
    // process does not get their answers.
    FileDialogs::setInstance(nullptr);
    // Done while the peer and its records still exist, since they are locals destroyed on return.
    registry.tearDown();
    return ok;
}
