/*
 * Drives the document editor, its preview and its PDF page as QML windows and checks what they
 * show, print or send. init() builds a link and installs records and a mailbox on its peer; a test
 * then opens a screen, clicks items by name, and reads back texts, the router or the peer's
 * frames. The editor is reached through the router, so closing it pops a route, while the preview
 * can also be opened alone on a document built from JSON. Screens and replies arrive
 * asynchronously, so steps that depend on them wait with the QTRY macros.
 */
#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "core/providers/devis_provider.h"
#include "core/services/formats.h"
#include "crm_records.h"
#include "devis_mailbox.h"
#include "devis_records.h"
#include "look/qml_window.h"
#include "recording_printer.h"
#include "stored_documents.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "tresorerie_records.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be named in the code, or the linker leaves it out and
// "import Quorval" finds no module.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The due dates further down are set around this instant: 1766966400 is three days before it and
// 1769904000 is 31 days after it.
constexpr qint64 kNow = 1767225600; // 2026-01-01

} // namespace

// The editor's actions on screen, the preview and the PDF page, offscreen on
// the registry's holders and the test peer serving the development daemon's
// documents, contacts, ledger and mailbox.
class TestDevisPreviewScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<DevisRecords> m_records;
    std::unique_ptr<CrmRecords> m_contacts;
    std::unique_ptr<TresorerieRecords> m_ledger;
    std::unique_ptr<DevisMailbox> m_mailbox;
    std::unique_ptr<QmlWindow> m_window;

    // Used for items that exist but may be hidden: openEditor() reads isVisible() on its result.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // Gives null for an item that is not on view, which is how the tests check that something is
    // absent.
    QQuickItem* shown(const QString& name) const { return m_window->shown(name); }
    // Gives an empty text for a hidden item, so a data row can expect "" to mean that the line
    // does not show.
    QString shownText(const QString& name) const { return m_window->shownText(name); }
    // Invokes the item's clicked signal by name instead of sending a mouse event, so the item's
    // position and size play no part. A QVERIFY that fails in here leaves this helper alone: the
    // failure is recorded, but the calling test goes on to its next line.
    void click(const QString& name)
    {
        QQuickItem* item = shown(name);
        QVERIFY2(item, qPrintable(name));
        QVERIFY(QMetaObject::invokeMethod(item, "clicked"));
    }

    // A match has to exist in the installed records, since callers dereference the result at once.
    // They copy the document and do not keep the pointer.
    const DevisDocument* stored(const std::function<bool(const DevisDocument&)>& pick) const
    {
        return StoredDocuments::find(HolderRegistry::instance().devis().documents(), pick);
    }
    QString firstId(const char* type, const char* status) const
    {
        return StoredDocuments::firstId(HolderRegistry::instance().devis().documents(), type,
                                        status);
    }

    // Goes to the list first and pushes the editor on top, so that closing the editor has /devis
    // to return to. The id "new" opens a blank form. Waiting for the loading indicator to vanish
    // means the tests act on a form that has its document.
    void openEditor(const QString& id)
    {
        Router::instance().go(QStringLiteral("/devis"));
        Router::instance().push(QStringLiteral("/devis/") + id);
        m_window = std::make_unique<QmlWindow>(
            "import Quorval\nDevisFormScreen { routeArguments: ({ documentId: '" + id.toUtf8() +
                "', typeDoc: 'devis' }) }",
            1100, 900);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        QTRY_VERIFY(!find("loadingIndicator")->isVisible());
    }
    // Needs neither the router nor the editor: the document is set straight on the screen, so a
    // row can show one that the records do not hold.
    void openPreviewOf(const DevisDocument& document)
    {
        m_window = std::make_unique<QmlWindow>("import Quorval\nDevisPreviewScreen {}", 1000, 900);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        m_window->root()->setProperty("document", QVariant::fromValue(document));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }
    // Runs before each test and each data row, so nothing a test changes in the records reaches
    // the next one. The two waits at the end let the holders receive their lists; without them
    // stored() and firstId() could search an empty list.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_records = std::make_unique<DevisRecords>([] { return kNow; });
        m_records->install(m_link->peer);
        m_contacts = std::make_unique<CrmRecords>([] { return kNow; });
        m_contacts->install(m_link->peer);
        m_ledger = std::make_unique<TresorerieRecords>([] { return kNow; });
        m_ledger->install(m_link->peer);
        m_mailbox = std::make_unique<DevisMailbox>();
        m_mailbox->install(m_link->peer);
        QTRY_VERIFY(!HolderRegistry::instance().devis().documents().isEmpty());
        QTRY_VERIFY(!HolderRegistry::instance().crm().contacts().isEmpty());
    }
    void cleanup()
    {
        // The window goes first because its screens use the holders, then the link, then what was
        // installed on the link's peer. The router is a singleton and would carry its location
        // into the next test if it were not reset.
        m_window.reset();
        m_link.reset();
        m_records.reset();
        m_contacts.reset();
        m_ledger.reset();
        m_mailbox.reset();
        Router::instance().reset();
    }

    // Preview, PDF and e-mail are expected on each stored document. Conversion is added for the
    // quote that is sent but not invoiced, and payment for the invoice that is sent but neither
    // paid nor cancelled.
    void theAppBarOffersTheDocumentsActions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("offered");
        const QStringList all{"previewButton", "pdfButton", "emailButton", "convertButton",
                              "paymentButton"};
        QTest::newRow("a quote sent")
            << "devis"
            << "envoyé"
            << QStringList{"previewButton", "pdfButton", "emailButton", "convertButton"};
        QTest::newRow("a quote invoiced")
            << "devis"
            << "facturé" << QStringList{"previewButton", "pdfButton", "emailButton"};
        QTest::newRow("an invoice sent")
            << "facture"
            << "envoyée"
            << QStringList{"previewButton", "pdfButton", "emailButton", "paymentButton"};
        QTest::newRow("an invoice paid")
            << "facture"
            << "payée" << QStringList{"previewButton", "pdfButton", "emailButton"};
        QTest::newRow("an invoice cancelled")
            << "facture"
            << "annulée" << QStringList{"previewButton", "pdfButton", "emailButton"};
        QTest::newRow("a new quote") << ""
                                     << "" << QStringList{};
    }

    void theAppBarOffersTheDocumentsActions()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QStringList, offered);
        // An empty type stands for a document that is not stored yet, so there is no id to look
        // up.
        openEditor(type.isEmpty()
                       ? QStringLiteral("new")
                       : firstId(type.toUtf8().constData(), status.toUtf8().constData()));
        // Checked both ways: a button that shows without being offered fails the row just as a
        // missing one does.
        for (const char* name :
             {"previewButton", "pdfButton", "emailButton", "convertButton", "paymentButton"})
            QCOMPARE(shown(QString::fromLatin1(name)) != nullptr,
                     offered.contains(QString::fromLatin1(name)));
    }

    void thePreviewShowsWhatTheFormHolds()
    {
        const DevisDocument quote = *stored([](const DevisDocument& d) {
            return d.typeDoc() == QLatin1String("devis") && d.clientNom() == u"Martin Dupont";
        });
        openEditor(quote.id());
        // Changed in the form and not saved, so the preview can have this text from the form
        // alone. The angle brackets and the apostrophe must come through unaltered.
        find("objetField")->setProperty("text", QStringLiteral("Salle de bain <à l'étage>"));
        click("previewButton");
        QTRY_VERIFY(shown("devisPreviewScreen"));
        QVERIFY(!shown("formBody"));
        QCOMPARE(shownText("appBarTitle"), QStringLiteral("Aperçu · ") + quote.numero());
        QCOMPARE(shownText("previewStatusText"), QStringLiteral("Envoyé"));
        QCOMPARE(shownText("previewTypeTitle"), QStringLiteral("DEVIS"));
        QCOMPARE(shownText("previewDate"), "Émis le " + Formats::dateOfUnix(quote.dateUnix()));
        QCOMPARE(shownText("previewValidite"), QStringLiteral("Validité : 30 jours"));
        // The due date belongs to invoices; a quote shows its validity in its place.
        QVERIFY(!shown("previewEcheance"));
        QCOMPARE(shownText("previewClientNom"), QStringLiteral("Martin Dupont"));
        QCOMPARE(shownText("previewObjetText"),
                 QStringLiteral("Objet : Salle de bain <à l'étage>"));
        QVERIFY(shown("lignesRow3"));
        QCOMPARE(shownText("previewTotalTtcAmount"), Formats::moneyPlain(quote.totalTtc()));
        QCOMPARE(shownText("previewNotesText"), QStringLiteral("Acompte de 30 % à la commande."));

        // Going back must bring the form into view again, not leave the preview over it.
        QMetaObject::invokeMethod(shown("backButton"), "clicked");
        QTRY_VERIFY(shown("formBody"));
        QVERIFY(!shown("devisPreviewScreen"));
    }

    // A row leaves out what it does not test. The undated quote gives no type_doc and still
    // expects the validity line, so a document without a type reads as a quote, and a date of 0
    // shows as a dash.
    void thePreviewsDatesAndTotals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("echeance"); // "" when hidden
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("validite"); // "" when hidden
        QTest::addColumn<QString>("ttc");
        QTest::newRow("undated quote")
            << QByteArray("{'date_unix':0,'validite_jours':45}") << "Émis le —"
            << "" << false << "Validité : 45 jours"
            << "0.00 €";
        // Due 29/12/2025, three days before the fixed clock, hence late. The total is 1 × 1028.75
        // plus 20 % tax: 1028.75 × 1.20 = 1234.50.
        QTest::newRow("overdue invoice")
            << QByteArray("{'type_doc':'facture','status':'envoyée','date_unix':1764547200,"
                          "'echeance_unix':1766966400,'lignes':[{'quantite':1,"
                          "'prix_unitaire_ht':1028.75,'taux_tva':20}]}")
            << "Émis le 01/12/2025"
            << "Échéance : 29/12/2025" << true << ""
            << "1234.50 €";
        QTest::newRow("invoice not yet due")
            << QByteArray("{'type_doc':'facture','status':'envoyée','echeance_unix':1769904000}")
            << "Émis le —"
            << "Échéance : 01/02/2026" << false << ""
            << "0.00 €";
        QTest::newRow("credit note without due date")
            << QByteArray("{'type_doc':'avoir','date_unix':1764547200}") << "Émis le 01/12/2025"
            << "" << false << ""
            << "0.00 €";
    }

    void thePreviewsDatesAndTotals()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, date);
        QFETCH(QString, echeance);
        QFETCH(bool, late);
        QFETCH(QString, validite);
        QFETCH(QString, ttc);
        openPreviewOf(DevisDocument::fromJson(quotedJson(json.constData())));
        QCOMPARE(shownText("previewDate"), date);
        QCOMPARE(shownText("previewEcheance"), echeance);
        QCOMPARE(shownText("previewValidite"), validite);
        QCOMPARE(shownText("previewTotalTtcAmount"), ttc);
        // Lateness shows in the style, not in the words: a late due date is bold and in the
        // theme's error colour, and one still to come must be neither.
        if (!echeance.isEmpty()) {
            QQuickItem* due = shown("previewEcheance");
            QCOMPARE(due->property("font").value<QFont>().bold(), late);
            QCOMPARE(due->property("color").value<QColor>() ==
                         Theme::instance().property("error").value<QColor>(),
                     late);
        }
        // The table of lines is on view exactly when the row's JSON has a "lignes" key.
        QVERIFY(!shown("previewLignes") == (json.indexOf("lignes") < 0));
    }

    void thePdfPageShowsTheLocalLayoutAndPrintsIt()
    {
        // Has to exist before the click on print, since it collects the jobs in state->jobs where
        // the test can read them.
        InstalledPrinter printer;
        openEditor(firstId("devis", "envoyé"));
        click("pdfButton");
        QTRY_VERIFY(shown("devisPdfPage"));
        // The development daemon gives no PDF: the local layout shows.
        QTRY_VERIFY_WITH_TIMEOUT(shown("pdfViewer"), 10000);
        QCOMPARE(shownText("pageText"), QStringLiteral("Page 1 / 1"));
        click("printButton");
        QTRY_COMPARE(printer.state->jobs.size(), 1);
        // A PDF file begins with "%PDF-", so the job holds a real document and not an empty
        // buffer.
        QVERIFY(printer.state->jobs.first().pdf.startsWith("%PDF-"));
        QMetaObject::invokeMethod(shown("backButton"), "clicked");
        QTRY_VERIFY(shown("formBody"));
    }

    void thePreviewOpensThePdfPageOverItself()
    {
        openEditor(firstId("facture", "envoyée"));
        click("previewButton");
        QTRY_VERIFY(shown("devisPreviewScreen"));
        click("previewPdfButton");
        QTRY_VERIFY(shown("devisPdfPage"));
        // The PDF page covers the preview, and going back from it uncovers the preview, not the
        // form: the pages close in the reverse order of their opening.
        QVERIFY(!shown("previewCard"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("pdfViewer"), 10000);
        QMetaObject::invokeMethod(shown("backButton"), "clicked");
        QTRY_VERIFY(shown("previewCard"));
    }

    void aPaymentAsksAboutTheLedgerThenCloses()
    {
        const DevisDocument invoice = *stored([](const DevisDocument& d) {
            return d.typeDoc() == QLatin1String("facture") && d.clientNom() == u"Hôtel du Parc";
        });
        openEditor(invoice.id());
        click("paymentButton");
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("tresorerieDialog")));
        QCOMPARE(shownText("tresorerieOfferText"),
                 "Paiement de 1180.80 € reçu pour " + invoice.numero() +
                     " - Hôtel du Parc.\n\nCréer une entrée dans la trésorerie ?");
        // Disabled while the question is open, so a second click cannot start the payment again.
        QVERIFY(!shown("paymentButton")->isEnabled());
        // Taken before the click, so the wait below accepts a tresorerie.add sent by this click
        // and no earlier frame.
        const int from = m_link->peer.frames().size();
        click("tresorerieAccept");
        QVERIFY(!m_link->peer.waitForMethod(QStringLiteral("tresorerie.add"), from).is_null());
        // Accepting also closes the editor, which leaves the route that openEditor() put beneath
        // it.
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/devis"));
    }

    void theDraftsMessageStaysWithItsAction()
    {
        InstalledLauncher launcher;
        // Replaces the peer's own answer to pdf.generate, so that the draft has a PDF to attach. A
        // bare header is enough, as nothing here renders it.
        m_link->peer.setHandler(
            QStringLiteral("pdf.generate"), [](const Json& r) -> std::optional<Json> {
                return DaemonPeer::okReply(
                    r, Json{{"pdf_b64", QByteArray("%PDF-1.4\n").toBase64().toStdString()}});
            });
        openEditor(firstId("devis", "envoyé"));
        click("emailButton");
        QTRY_VERIFY(shownText("snackBarText").startsWith(QStringLiteral("Brouillon créé pour ")));
        QCOMPARE(shownText("snackBarAction"), QStringLiteral("Ouvrir Gmail"));
        QVERIFY(shown("snackBarClose"));
        click("snackBarAction");
        // The action must open the very draft just created, hence its id at the end of the
        // address.
        QCOMPARE(launcher.state->asked,
                 QStringList{"external https://mail.google.com/mail/u/0/#drafts?compose=draft-1"});
    }

    void aConversionClosesTheEditorWithItsMessage()
    {
        // Created before the editor opens, so the count covers the whole test: neither opening the
        // editor nor asking for confirmation may pop a route.
        QSignalSpy popped(&Router::instance(), &Router::popped);
        openEditor(firstId("devis", "envoyé"));
        click("convertButton");
        QTRY_VERIFY(shown("convertConfirm"));
        click("convertConfirm");
        QTRY_COMPARE(popped.count(), 1);
        // The editor is gone by the time the message is due, so the text travels in the pop's
        // second argument, under "snack", for the screen beneath to show. The invoice number
        // varies, so the start and the end are compared.
        const QString notice =
            popped.first().at(1).toMap().value(QStringLiteral("snack")).toString();
        QVERIFY2(notice.startsWith(QStringLiteral("Facture F-")) &&
                     notice.endsWith(QStringLiteral(" créée")),
                 qPrintable(notice));
    }
};

// The class is defined in a .cpp file, so its moc output is included right below; without that,
// the link would lack the class's meta-object.
QUORVAL_TEST_MAIN(TestDevisPreviewScreen)
#include "test_devis_preview_screen.moc"
