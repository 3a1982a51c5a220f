/*
 * Draws the document list, the editor with its dialogs, the preview and the PDF page in both
 * themes, against a DaemonPeer that plays the daemon. The record objects install their replies on
 * the peer, the link is connected, and the shots start once documents and contacts have loaded.
 * Each shot gives `capture` a QML source, a file name and a function that drives the loaded root
 * to the state to show. Some shots swap a handler of the peer, so their order matters. The last
 * pass answers with empty lists, refreshes the holders and draws the empty states.
 */
#include "devis_shots.h"

#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/theme_provider.h"
#include "crm_records.h"
#include "devis/stored_documents.h"
#include "devis_mailbox.h"
#include "devis_records.h"
#include "support/daemon_peer.h"
#include "support/task_wait.h"
#include "support/qml_find.h"
#include "ui/screens/documents/devis_form.h"
#include "ui/theme.h"
#include "ui/router.h"

#include <QTest>
#include <QTimer>

namespace {

// The id is pasted unescaped into a QML string literal, so it must hold no quote or backslash. For
// "doc_1" the arguments read `documentId: "doc_1", typeDoc: "devis"`; the type stays "devis" for
// the invoice ids passed below too.
QByteArray editorOf(const QString& id)
{
    return QByteArrayLiteral(
               "import Quorval\nDevisFormScreen { routeArguments: ({ documentId: \"") +
           id.toUtf8() + QByteArrayLiteral("\", typeDoc: \"devis\" }) }");
}

// Built while the program's statics are initialised, so Router::screenFileOf runs here without the
// registry having been set up by a capture function.
const QByteArray kList = "import Quorval\nAppShell { screen: \"DevisScreen\"; screenFile: "
                         "\"" + Router::screenFileOf(QStringLiteral("DevisScreen")).toUtf8() + "\" }";
const QByteArray kNewInvoice =
    "import Quorval\nDevisFormScreen { routeArguments: ({ typeDoc: \"facture\" }) }";

} // namespace

// Returns false at once when the peer cannot listen or the link does not come up. After that a
// failed shot only clears `ok`: `&=` still evaluates its right side, so the remaining pictures are
// taken all the same.
bool captureDocumentScreens(const QString& out, const Capture& capture)
{
    // Drops the holders left by an earlier capture, so that those made from here on load from this
    // function's peer.
    HolderRegistry::instance().tearDown();
    // The theme follows the registry's new ThemeProvider from here on.
    Theme::instance();
    // Declared before the records and the timer, so it is destroyed after them.
    DaemonPeer peer;
    if (!peer.listen())
        return false;
    DevisRecords documents;
    documents.install(peer);
    CrmRecords contacts;
    contacts.install(peer);
    DevisMailbox mailbox; // no daemon PDF: the PDF page shows the local layout
    mailbox.install(peer);
    QTimer pings;
    if (!connectLinkTo(peer, pings))
        return false;
    HolderRegistry& registry = HolderRegistry::instance();
    // The ids below are looked up in the loaded list, so the documents must be there first. After
    // 10 s the run goes on with whatever has arrived.
    QTest::qWaitFor(
        [&] {
            return !registry.devis().documents().isEmpty() && !registry.crm().contacts().isEmpty();
        },
        10000);
    // Searches the registry's current list at each call, so it must be used before the lists are
    // emptied further down.
    const auto firstOf = [&](const char* type, const char* status) {
        return StoredDocuments::firstId(registry.devis().documents(), type, status);
    };
    const QString quote = firstOf("devis", "envoyé");
    // The returned function keeps the pointer, not a copy of the text, so `name` must outlive the
    // shot; the string literals passed here do.
    const auto shown = [](const char* name) {
        return [name](QQuickItem* root) { waitForShown(root, QString::fromLatin1(name)); };
    };

    bool ok = true;
    // The whole set is drawn in light, then again in dark. A handler changed during the first
    // round must therefore be put back before the second.
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // With `out` "/tmp/shots" and the name "devis-list", the light round gives
        // "/tmp/shots/devis-list-light.png". The three values go in with one `arg` call, so a "%2"
        // inside the folder's name is not replaced.
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
        };
        ok &= capture(kList, file("devis-list"), shown("devisCard_doc_1"));
        // A message of the list, above the tab bar.
        ok &= capture(kList, file("devis-list-snack"), [](QQuickItem* root) {
            waitForShown(root, QStringLiteral("devisCard_doc_1"));
            // The arguments are wrapped in QVariant because that is the parameter type of an
            // untyped QML function; with other types the call by name would not match.
            if (QObject* snack = root->findChild<QObject*>(QStringLiteral("snackBar")))
                QMetaObject::invokeMethod(snack, "show",
                                          Q_ARG(QVariant, QStringLiteral("Facture F-2026-008 créée")),
                                          Q_ARG(QVariant, QString()), Q_ARG(QVariant, 60000));
        });
        ok &= capture(kList, file("devis-invoices"), [&](QQuickItem* root) {
            pressShown(root, QStringLiteral("tab1"));
            // Cards are named after their document: an id of doc_7 gives "devisCard_doc_7".
            const QString late = QStringLiteral("devisCard_") + firstOf("facture", "en_retard");
            // The card goes along with the press so that the menu opened is the late invoice's and
            // not another card's.
            if (QQuickItem* card = waitForShown(root, late))
                pressShown(root, QStringLiteral("menuButton"), card);
            waitForShown(root, QStringLiteral("duplicateItem"));
        });
        ok &= capture(editorOf(quote), file("devis-editor"), shown("contactPill"));
        ok &= capture(editorOf(quote), file("devis-editor-lines"), [](QQuickItem* root) {
            // Scrolls to the end: with a content of 1500 and a view of 800, contentY becomes 700
            // and the last line sits at the bottom edge.
            if (QQuickItem* body = waitForShown(root, QStringLiteral("formBody")))
                body->setProperty("contentY",
                                  body->property("contentHeight").toReal() - body->height());
        });
        // A line's unit list open, all eight units whole.
        ok &= capture(editorOf(quote), file("devis-editor-units"), [](QQuickItem* root) {
            if (QQuickItem* body = waitForShown(root, QStringLiteral("formBody")))
                body->setProperty("contentY",
                                  body->property("contentHeight").toReal() - body->height());
            // Lets the event loop run after the jump, so that the lines are in place before the
            // list opens next to one of them.
            QTest::qWait(100);
            // The popup is reached through the choice's `popup` property and opened directly,
            // without a click. If either is null, the picture is taken with the list closed.
            if (QQuickItem* unit = waitForShown(root, QStringLiteral("uniteChoice")))
                if (QObject* popup = unit->property("popup").value<QObject*>())
                    QMetaObject::invokeMethod(popup, "open");
        });
        ok &= capture(editorOf(firstOf("facture", "payée")), file("devis-editor-locked"),
                      shown("origineChip"));
        // The pickers are opened from a new invoice, so no stored document has to be found for
        // them.
        ok &= capture(kNewInvoice, file("devis-editor-contact-picker"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("linkContactButton"));
            waitForShown(root, QStringLiteral("contact0"));
        });
        ok &= capture(kNewInvoice, file("devis-editor-templates"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("loadTemplateButton"));
            waitForShown(root, QStringLiteral("template0"));
        });
        ok &= capture(editorOf(quote), file("devis-preview"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("previewButton"));
            waitForShown(root, QStringLiteral("previewCard"));
        });
        ok &= capture(
            editorOf(firstOf("facture", "envoyée")), file("devis-pdf-page"), [](QQuickItem* root) {
                pressShown(root, QStringLiteral("pdfButton"));
                // Two waits are needed: the page item shows before its content is drawn, and
                // `rendered` tells when that is done. A time-out only warns; the picture is still
                // taken and `ok` is left alone.
                QQuickItem* sheet = waitForShown(root, QStringLiteral("pdfPage0"));
                if (sheet &&
                    !QTest::qWaitFor([&] { return sheet->property("rendered").toBool(); }, 10000))
                    qWarning("[screenshots] the PDF page was not drawn");
            });
        // The PDF page while its PDF is on its way.
        peer.setHandler(QStringLiteral("pdf.generate"),
                        [](const Json&) { return std::optional<Json>(); });
        // The handler above returns no reply, so the request stays pending and the loading state
        // holds for as long as the shot needs.
        ok &= capture(editorOf(firstOf("facture", "envoyée")), file("devis-pdf-page-loading"),
                      [](QQuickItem* root) {
                          pressShown(root, QStringLiteral("pdfButton"));
                          waitForShown(root, QStringLiteral("pdfLoading"));
                      });
        // Puts the mailbox's replies back; otherwise the silent handler would still be there when
        // the dark round draws the PDF page.
        mailbox.install(peer);

        // The list's dialogs: a quote's conversion with its due-date choices,
        // the reminders of the late invoices, then what they gave.
        ok &= capture(kList, file("devis-convert-dialog"), [&](QQuickItem* root) {
            // The quote's card must be there before the conversion is asked for, as `_askConvert`
            // gets only the id. It is called on the screen itself, which skips the card's menu.
            waitForShown(root, QStringLiteral("devisCard_") + quote);
            if (QQuickItem* screen = waitForShown(root, QStringLiteral("devisScreen")))
                QMetaObject::invokeMethod(screen, "_askConvert", Q_ARG(QVariant, quote));
            waitForShown(root, QStringLiteral("delayChoice"));
        });
        ok &= capture(kList, file("devis-reminders-dialog"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("tab1"));
            // The badge is awaited before the press, so that the dialog opens after the reminders
            // have been counted.
            waitForShown(root, QStringLiteral("remindersBadge"));
            pressShown(root, QStringLiteral("remindersButton"));
            waitForShown(root, QStringLiteral("remindersConfirm"));
        });
        // Goes one step beyond the shot before: the confirmation is pressed too, and the picture
        // waits for the result's close button.
        ok &= capture(kList, file("devis-reminders-result"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("tab1"));
            waitForShown(root, QStringLiteral("remindersBadge"));
            pressShown(root, QStringLiteral("remindersButton"));
            pressShown(root, QStringLiteral("remindersConfirm"));
            waitForShown(root, QStringLiteral("closeResult"));
        });
        // The editor's: saving as a template, the cash-flow entry offered
        // once an invoice is paid (its question shown as the payment asks it,
        // without paying the sample invoice).
        ok &= capture(editorOf(quote), file("devis-save-template-dialog"), [](QQuickItem* root) {
            waitForShown(root, QStringLiteral("contactPill"));
            pressShown(root, QStringLiteral("saveTemplateButton"));
            waitForShown(root, QStringLiteral("templateNameField"));
        });
        const QString sent = firstOf("facture", "envoyée");
        QString offer;
        // Words the offer from the stored invoice with a default profile. If no document has that
        // id, `offer` stays empty.
        for (const DevisDocument& d : registry.devis().documents())
            if (d.id() == sent)
                offer = DevisForm::tresorerieOfferText(d, ProfileData());
        // `offer` is captured by copy, and the dialog's text is set before it opens, since no
        // payment has filled it in.
        ok &= capture(editorOf(sent), file("devis-tresorerie-offer"), [offer](QQuickItem* root) {
            waitForShown(root, QStringLiteral("paymentButton"));
            if (QObject* dialog = root->findChild<QObject*>(QStringLiteral("tresorerieDialog"))) {
                dialog->setProperty("text", offer);
                QMetaObject::invokeMethod(dialog, "open");
            }
            waitForShown(root, QStringLiteral("tresorerieAccept"));
        });
    }

    // Nothing yet: no document, no contact, no template.
    const auto emptyList = [&peer](const char* method, const char* key) {
        // The handler outlives this call, so it copies the `key` pointer, which is good for
        // literals only. For "documents" the reply carries {"documents": []}.
        peer.setHandler(QString::fromLatin1(method), [key](const Json& request) {
            return std::optional<Json>(DaemonPeer::okReply(request, Json{{key, Json::array()}}));
        });
    };
    emptyList("devis.list", "documents");
    emptyList("crm.list", "contacts");
    emptyList("devis.template.list", "templates");
    // The holders still keep the sample lists, so they are loaded again, after the handlers were
    // replaced. `result` throws when a refresh fails; the shots then go on with a warning.
    try {
        TaskWait::result(registry.crm().refresh());
        TaskWait::result(registry.devis().refresh());
    } catch (const std::exception& e) {
        qWarning("[screenshots] the empty lists did not load: %s", e.what());
    }
    // The empty states come last because the sample replies are not installed again.
    for (const bool dark : {false, true}) {
        registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const auto file = [&](const char* name) {
            return QStringLiteral("%1/%2-%3.png").arg(out, QLatin1String(name), suffix);
        };
        ok &= capture(kList, file("devis-list-empty"), shown("emptyState"));
        ok &= capture(kNewInvoice, file("devis-editor-contact-picker-empty"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("linkContactButton"));
            waitForShown(root, QStringLiteral("contactsEmpty"));
        });
        ok &= capture(kNewInvoice, file("devis-editor-templates-empty"), [](QQuickItem* root) {
            pressShown(root, QStringLiteral("loadTemplateButton"));
            waitForShown(root, QStringLiteral("templatesEmpty"));
        });
    }
    // Done while the peer and the records still exist, as they are destroyed only on return.
    registry.tearDown();
    return ok;
}
