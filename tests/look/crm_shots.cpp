/*
 * Captures the CRM screen with its dialogs, its vCard import and the import done by the daemon, in
 * both themes, against a local peer serving sample contacts. Each picture loads the screen anew
 * and a prepare step brings it to its state by calling the screen's own QML functions, pressing
 * buttons or driving the import controller. Between pictures the peer's handlers are swapped to
 * hold, refuse or accept requests, then installed again, so the order of the captures matters. The
 * contact list is emptied only after the full pictures, for the empty ones.
 */
#include "crm_shots.h"

#include "core/providers/crm_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "crm_records.h"
#include "support/daemon_peer.h"
#include "crm_import.h"
#include "sandbox_records.h"
#include "sandbox/scripted_dialogs.h"
#include "support/qml_find.h"
#include "ui/screens/crm/crm_daemon_import.h"
#include "ui/screens/crm/crm_import_export.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Built during static initialisation, before main() runs, so Router::screenFileOf() must work
// without an application object.
const QByteArray kScreen = "import Quorval\nAppShell { screen: \"CrmScreen\"; screenFile: \"" +
                           Router::screenFileOf(QStringLiteral("CrmScreen")).toUtf8() + "\" }";

QQuickItem* crmScreen(QQuickItem* root)
{
    return waitForShown(root, QStringLiteral("crmScreen"));
}

// The contact whose card is shown under that name, as the card holds it.
QVariant contactOf(QQuickItem* root, const QString& card)
{
    // When the card does not show up, the result is an invalid QVariant and not a null contact
    // object.
    QQuickItem* item = waitForShown(root, card);
    return item ? item->property("contact") : QVariant();
}

// The import/export dialog opened on the screen, and its state.
CrmImportExport* openImportExport(QQuickItem* root)
{
    // The QML function hands its dialog back as a QVariant, and the controller is read from the
    // dialog's property. If the call fails, the variant stays empty and the result is null, so
    // callers test the pointer before using it.
    QVariant dialog;
    QMetaObject::invokeMethod(crmScreen(root), "_showImportExport", Q_RETURN_ARG(QVariant, dialog));
    QObject* d = dialog.value<QObject*>();
    waitForShown(root, QStringLiteral("exportHeading"));
    return d ? d->property("controller").value<CrmImportExport*>() : nullptr;
}

// A phone's address book: a new client, one already in the CRM (by its
// e-mail) and a plumber's company.
QByteArray sampleCards(const QString& knownEmail)
{
    // The three cards become rows 0 to 2 of the preview, which is why the preview's picture waits
    // for candidateRow_2. The address given replaces %1 in the second card and makes it the
    // contact already known.
    return QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nN:Lefèvre;Anne;;;\nEMAIL:anne.lefevre@orange.fr\n"
                          "ORG:Cabinet Lefèvre\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:Dupont;Marie;;;\nEMAIL:%1\nEND:VCARD\n"
                          "BEGIN:VCARD\nVERSION:3.0\nN:Roux;Léa;;;\nORG:Roux Plomberie\n"
                          "EMAIL:contact@roux-plomberie.fr\nEND:VCARD\n")
        .arg(knownEmail)
        .toUtf8();
}

// Picks the cards through the scripted file dialog and waits until the controller has reached its
// preview, where the candidates can be selected and imported. A null controller is let through, so
// the result of openImportExport() can be passed on directly.
void pickSample(CrmImportExport* io)
{
    if (!io)
        return;
    io->pickVcard();
    QTest::qWaitFor([io] { return io->stage() == QLatin1String("preview"); }, 5000);
}

} // namespace

// Returns false early when the peer or the link fails; later on, only a failed capture makes the
// result false. Missing contacts or sample cards give a warning and the run goes on.
bool captureCrmScreens(const QString& out, const Capture& capture)
{
    HolderRegistry::instance().tearDown();
    // The returned theme is not needed; the call makes sure that it exists before the first
    // capture.
    Theme::instance();
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    CrmRecords contacts;
    contacts.install(peer);
    SandboxRecords sandbox(peer, false);
    // Built from the two stores above and declared after them, so it is destroyed before them.
    CrmImport contactImport(contacts, sandbox);
    contactImport.install(peer);
    // The folder is removed with its files when this function returns, so the paths in it are good
    // until then.
    QTemporaryDir dir;
    const QString cardsPath = dir.filePath(QStringLiteral("carnet.vcf"));
    {
        // The inner block closes the file, which writes it out before a dialog can hand over its
        // path. The address is that of the store's first contact, so the store must not be empty.
        QFile cards(cardsPath);
        if (!cards.open(QIODevice::WriteOnly) ||
            !cards.write(sampleCards(QString::fromStdString(contacts.contacts().front().value("email", "")))))
            qWarning("[screenshots] no sample cards");
    }
    auto dialogs = std::make_unique<ScriptedDialogs>();
    // Ownership goes to FileDialogs on the next lines; this plain pointer is kept to change the
    // answer later, and is valid until the instance is replaced at the end.
    ScriptedDialogs* scripted = dialogs.get();
    scripted->openAnswer = {cardsPath};
    FileDialogs::setInstance(std::move(dialogs));
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    HolderRegistry& registry = HolderRegistry::instance();
    if (!QTest::qWaitFor([&] { return !registry.crm().contacts().isEmpty(); }, 10000))
        qWarning("[screenshots] no CRM contacts came");
    // value(0) gives a default contact when the list is empty, where an index would be out of
    // range. An id of ct_1 gives the card name contactCard_ct_1.
    const QString first = registry.crm().filtered().value(0).id();
    const QString cardName = QStringLiteral("contactCard_") + first;

    bool ok = true;
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
        };
        ok &= capture(kScreen, file("crm-list"), [&](QQuickItem* root) { waitForShown(root, cardName); });
        ok &= capture(kScreen, file("crm-form-new"), [](QQuickItem* root) {
            QMetaObject::invokeMethod(crmScreen(root), "_showAddDialog");
            waitForShown(root, QStringLiteral("saveButton"));
        });
        ok &= capture(kScreen, file("crm-form-edit"), [&](QQuickItem* root) {
            const QVariant contact = contactOf(root, cardName);
            // The dialog receives the contact as the card holds it, not a copy looked up again in
            // the provider.
            QMetaObject::invokeMethod(crmScreen(root), "_showEditDialog", Q_ARG(QVariant, contact));
            waitForShown(root, QStringLiteral("saveButton"));
        });
        ok &= capture(kScreen, file("crm-quick-log"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            // This function takes the card and not its contact. It is wrapped explicitly as a
            // QObject*, the form in which QML receives an object.
            QMetaObject::invokeMethod(crmScreen(root), "_showQuickLog",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            if (QQuickItem* text = waitForShown(root, QStringLiteral("quickLogText")))
                text->setProperty("text", QStringLiteral("Rappel pour le devis de la terrasse"));
        });
        // The same sheet with its field left untouched, to show it before anything is typed.
        ok &= capture(kScreen, file("crm-quick-log-empty"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_showQuickLog",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            waitForShown(root, QStringLiteral("quickLogAdd"));
        });
        ok &= capture(kScreen, file("crm-delete"), [&](QQuickItem* root) {
            QQuickItem* card = waitForShown(root, cardName);
            QMetaObject::invokeMethod(crmScreen(root), "_confirmDelete",
                                      Q_ARG(QVariant, QVariant::fromValue<QObject*>(card)));
            waitForShown(root, QStringLiteral("confirmDelete"));
        });
        // A card dragged leftwards, over the deletion behind it.
        ok &= capture(kScreen, file("crm-swipe"), [&](QQuickItem* root) {
            if (QQuickItem* card = waitForShown(root, cardName)) {
                // The face is placed directly, with no drag and so no release that could end the
                // swipe: a card 400 wide is shifted to x = -180 and stays there.
                if (QQuickItem* face = QmlFind::item(card, QStringLiteral("cardFace")))
                    face->setX(-card->width() * 0.45);
            }
        });
        ok &= capture(kScreen, file("crm-reminder-time"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("reminderSwitch"));
            waitForShown(root, QStringLiteral("timeOk"));
        });
        ok &= capture(kScreen, file("crm-import-export"), [](QQuickItem* root) { openImportExport(root); });
        ok &= capture(kScreen, file("crm-import-preview"), [](QQuickItem* root) {
            pickSample(openImportExport(root));
            waitForShown(root, QStringLiteral("candidateRow_2"));
        });
        // The import held at its first contact, then one that failed.
        peer.replyNever(QStringLiteral("crm.create"));
        ok &= capture(kScreen, file("crm-import-progress"), [](QQuickItem* root) {
            // The crm.create request gets no answer, so the import cannot move on and the progress
            // stays on screen.
            CrmImportExport* io = openImportExport(root);
            pickSample(io);
            if (io)
                io->startImport();
            waitForShown(root, QStringLiteral("progressText"));
        });
        // The plumber's card refused, the others created.
        peer.setHandler(QStringLiteral("crm.create"), [&contacts](const Json& request) -> std::optional<Json> {
            // Missing parameters fall back to an empty object and a missing last name to an empty
            // string, so neither matches the refused name. In a vCard's N field the family name
            // comes first, hence "Roux" for the third card.
            const Json params = request.value("params", Json::object());
            if (params.value("last_name", "") == "Roux")
                return DaemonPeer::errorReply(request, QStringLiteral("Refusé"));
            // The others go through the store's own handling, so they get its usual reply.
            return DaemonPeer::okReply(request, contacts.handle(QStringLiteral("crm.create"), params).result);
        });
        ok &= capture(kScreen, file("crm-import-done"), [](QQuickItem* root) {
            CrmImportExport* io = openImportExport(root);
            pickSample(io);
            if (io) {
                io->candidates()->toggleAll();
                io->startImport();
            }
            waitForShown(root, QStringLiteral("doneCloseButton"));
        });
        // Puts the store's handlers back in place of the refusing one; the next import would
        // otherwise fail on the same card.
        contacts.install(peer);
        // Every card created: the summary without a failure line.
        ok &= capture(kScreen, file("crm-import-done-clean"), [](QQuickItem* root) {
            CrmImportExport* io = openImportExport(root);
            pickSample(io);
            if (io) {
                // toggleAll() switches the selection over, so calling it with all rows already
                // selected would clear them.
                if (!io->candidates()->allSelected())
                    io->candidates()->toggleAll();
                io->startImport();
            }
            waitForShown(root, QStringLiteral("doneCloseButton"));
        });
        peer.replyNever(QStringLiteral("crm.import"));
        scripted->openAnswer = {cardsPath};
        ok &= capture(kScreen, file("crm-daemon-import-progress"), [](QQuickItem* root) {
            CrmImportExport* io = openImportExport(root);
            // The importer is found by its type among the objects below the root, with no object
            // name needed.
            if (auto* daemonImport = root->findChild<CrmDaemonImport*>())
                daemonImport->start(io);
            // Waits for a fixed time and not for a named item; the daemon's import is left
            // unanswered, so its progress does not end meanwhile.
            QTest::qWait(300);
        });
        // Ends the silence on crm.import by installing its handler again.
        contactImport.install(peer);
        ok &= capture(kScreen, file("crm-daemon-import-result"), [](QQuickItem* root) {
            QStringList warnings;
            for (int line = 4; line <= 15; ++line)
                warnings << QStringLiteral("Ligne %1 : ni nom, ni entreprise, ni e-mail").arg(line);
            const QVariantMap result{{QStringLiteral("imported"), 42},
                                     {QStringLiteral("skipped"), 3},
                                     {QStringLiteral("totalInCrm"), 51},
                                     {QStringLiteral("errors"), warnings.mid(0, CrmDaemonImport::kShownErrors)}};
            if (auto* daemonImport = root->findChild<CrmDaemonImport*>())
                Q_EMIT daemonImport->finished(result);
            waitForShown(root, QStringLiteral("resultCloseButton"));
        });
        // A file with nothing new: zero counts and no warnings.
        ok &= capture(kScreen, file("crm-daemon-import-result-clean"), [](QQuickItem* root) {
            const QVariantMap result{{QStringLiteral("imported"), 0},
                                     {QStringLiteral("skipped"), 0},
                                     {QStringLiteral("totalInCrm"), 0},
                                     {QStringLiteral("errors"), QStringList{}}};
            if (auto* daemonImport = root->findChild<CrmDaemonImport*>())
                Q_EMIT daemonImport->finished(result);
            waitForShown(root, QStringLiteral("resultCloseButton"));
        });
    }

    // Without contacts: the empty list, and the empty search.
    Json none = Json::object();
    // An empty array and not a missing key, so the reply keeps the shape of a contact list.
    none["contacts"] = Json::array();
    peer.replyOk(QStringLiteral("crm.list"), none);
    registry.crm().refresh();
    // Both conditions are needed: an empty list that is still loading is not yet the empty state
    // to be captured.
    if (!QTest::qWaitFor(
            [&] { return registry.crm().contacts().isEmpty() && !registry.crm().isLoading(); }, 10000))
        qWarning("[screenshots] the CRM contacts stayed");
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(kScreen, QStringLiteral("%1/crm-empty-%2.png").arg(out, suffix),
                      [](QQuickItem* root) { waitForShown(root, QStringLiteral("emptyState")); });
        ok &= capture(kScreen, QStringLiteral("%1/crm-import-export-empty-%2.png").arg(out, suffix),
                      [](QQuickItem* root) { openImportExport(root); });
        // A file without a card: the menu's banner.
        ok &= capture(kScreen, QStringLiteral("%1/crm-import-export-error-%2.png").arg(out, suffix),
                      [&](QQuickItem* root) {
                          scripted->openAnswer = {dir.filePath(QStringLiteral("vide.vcf"))};
                          // Opening for writing is enough to create the file with no bytes in it,
                          // and the temporary QFile closes it at the end of the statement.
                          QFile(dir.filePath(QStringLiteral("vide.vcf"))).open(QIODevice::WriteOnly);
                          // pickSample() would wait in vain here, since a file without a card does
                          // not lead to the preview.
                          if (CrmImportExport* io = openImportExport(root))
                              io->pickVcard();
                          waitForShown(root, QStringLiteral("errorText"));
                      });
    }
    // From here on the scripted pointer must not be used any more.
    FileDialogs::setInstance(nullptr);
    registry.tearDown();
    return ok;
}
