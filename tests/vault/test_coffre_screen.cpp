/*
 * Runs the vault screen in a window of its own and checks what it shows against what it sends. For
 * each test init() builds a link, the records and the ledger answering on its peer, scripted file
 * dialogs, a recording launcher and a fixed clock; the test then calls openScreen(). Input goes to
 * objects found by name, requests are read from the peer after a noted frame count, and results
 * are awaited in the snack bar, the banner or a dialog. Waiting checks are needed wherever a reply
 * or an opening popup lies between click and result.
 */
#include "coffre_records.h"
#include "core/clock.h"
#include "core/providers/coffre_provider.h"
#include "core/providers/tresorerie_provider.h"
#include "look/qml_window.h"
#include "sandbox/scripted_dialogs.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "tresorerie_records.h"
#include "ui/theme.h"
#include "ui/screens/vault/coffre_screen_state.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module has to be imported by name in the program, or 'import Quorval' in
// kScreen would not find it.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// The vault screen offscreen (Europe/Paris) on the registry's holders and
// the test peer serving the development daemon's vault and ledger: the
// tabs, the search and the cards, the upload, deletion, download and edit
// sheet, the PDF import with its analysis and booking (the small PDF of
// fixtures/), and the accounting export with the accountant's e-mail.
namespace {

const QByteArray kScreen = "import Quorval\nCoffreScreen {}";
// A local time, used for the screen's clock, the records and the ledger alike, so that dates
// counted from it agree. Document cf_1, for example, is 41 days older: 10/12/2025.
const QDateTime kNow(QDate(2026, 1, 20), QTime(10, 0));

} // namespace

class TestCoffreScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Lives as long as the test object: init() renews the records but not this folder, so their
    // files go to the same place in each test.
    QTemporaryDir m_storage;
    std::unique_ptr<CoffreRecords> m_records;
    std::unique_ptr<TresorerieRecords> m_ledger;
    std::unique_ptr<QmlWindow> m_window;
    std::unique_ptr<InstalledLauncher> m_launcher;
    // Not owned: FileDialogs holds the object, and cleanup() drops it. Valid from init() to
    // cleanup().
    ScriptedDialogs* m_dialogs = nullptr;

    // Callers use the result of find() at once, so the item must exist, visible or not. The result
    // of shown() is tested for null, which is how the tests wait for an item to appear or to go.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QQuickItem* shown(const QString& name) const { return m_window->shown(name); }
    // Looks only below the parent, because names such as 'docName' or 'statValue' occur once per
    // card or figure. A missing item ends the whole run with both names in the message; returning
    // null would crash the caller without saying which item was absent.
    QQuickItem* in(const QString& parent, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(find(parent), name);
        if (!item)
            qFatal("no item %s in %s", qPrintable(name), qPrintable(parent));
        return item;
    }
    QString textIn(const QString& parent, const QString& name) const
    {
        return in(parent, name)->property("text").toString();
    }
    // Invokes the signal directly, without a mouse event, so position, covering items and the
    // enabled state play no part. Where a real hit matters, the tests call m_window->click(), and
    // the enabled state is checked on its own.
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    void click(const QString& name) { click(find(name)); }
    // Replaces the whole text of the field through its property; no key events are sent.
    void type(const QString& field, const QString& text) { find(field)->setProperty("text", text); }
    bool isOpen(const QString& name) const { return m_window->isOpen(name); }
    QString snack() const { return m_window->snackText(); }
    QString snackTone() const
    {
        QObject* bar = m_window->findObject(QStringLiteral("snackBar"));
        return bar ? bar->property("tone").toString() : QString();
    }
    CoffreProvider& vault() { return HolderRegistry::instance().coffre(); }
    // Null if the screen has no such object or it is of another class; the tests use the result
    // without a check, so they need an open window.
    CoffreScreenState* state() const
    {
        return qobject_cast<CoffreScreenState*>(m_window->findObject("screenState"));
    }
    // The extension is in capitals, so the uploads and imports made from this file also show that
    // 'pdf' is sent in lower case.
    QString fixture() const { return QFINDTESTDATA("fixtures/Facture.PDF"); }
    // The mark to take before an action; sent() then ignores the requests made earlier.
    int frames() const { return int(m_link->peer.frames().size()); }
    // Waits for the first request of this method from the mark on and returns its params. A null
    // Json means that none came, which callers either check or see as a failed comparison.
    Json sent(const char* method, int from)
    {
        const Json frame = m_link->peer.waitForMethod(method, from);
        return frame.is_null() ? Json() : frame.at("params");
    }
    // A card's menu, then one of its entries.
    void choose(const QString& card, const char* entry)
    {
        // Another card's menu still closing would take the click.
        QTRY_VERIFY(!shown(QString::fromLatin1(entry)));
        // The button is sought inside the card, but the entry by shown(): the menus of different
        // cards use the same entry names, and only the open one is wanted.
        click(in(card, QStringLiteral("docMenuButton")));
        QTRY_VERIFY(shown(QString::fromLatin1(entry)));
        QVERIFY(QMetaObject::invokeMethod(shown(QString::fromLatin1(entry)), "triggered"));
    }
    // "" when the Text item lays out `literal` character for character:
    // plain text, not markup rendered ("<b>" bold, an "<img>" fetched).
    static QString literalIssue(QQuickItem* text, const QString& literal)
    {
        // The first two checks compare the property and the format; the last one measures.
        // Rendered markup loses its tags and so takes another width than the literal string in the
        // same font plus the paddings. A difference below 2 is accepted as rounding.
        if (!text)
            return QStringLiteral("no item");
        if (text->property("text").toString() != literal)
            return QStringLiteral("shows ") + text->property("text").toString();
        if (text->property("textFormat").toInt() != 0) // Text.PlainText
            return QStringLiteral("not plain text");
        const qreal natural =
            QFontMetricsF(text->property("font").value<QFont>()).horizontalAdvance(literal) +
            text->property("leftPadding").toReal() + text->property("rightPadding").toReal();
        if (qAbs(text->implicitWidth() - natural) >= 2)
            return QStringLiteral("laid out %1 wide, the literal text is %2")
                .arg(text->implicitWidth())
                .arg(natural);
        return QString();
    }
    void goOffline()
    {
        // The pinger stops first, so that it is not at work on the link while the peer closes it.
        // The wait is needed because the loss is noticed later.
        m_link->pinger.stop();
        m_link->peer.closeClients();
        QTRY_VERIFY(!m_link->daemon().isConnected());
    }
    // Expects exactly one new coffre.list per opening, hence the count taken before the window
    // exists. The test goes on only once the list is loaded and the first card is visible, so
    // cards can be used right away.
    void openScreen()
    {
        const int lists = m_link->peer.countOf("coffre.list");
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 860);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        // Each opening reloads the vault after its first frame.
        QTRY_COMPARE(m_link->peer.countOf("coffre.list"), lists + 1);
        QTRY_VERIFY(!vault().isLoading() && !vault().documents().isEmpty());
        QTRY_VERIFY(shown("docCard_cf_1"));
    }
    // The PDF picked, analysed by the development daemon, and its dialog open.
    void openImportDialog()
    {
        // The answer must be in place before the click, since the scripted dialog replies from it.
        // sent() then waits for the analysis request, and the dialog opens only after its reply.
        // The last check proves that the file dialog was limited to PDFs.
        m_dialogs->openAnswer = {fixture()};
        const int from = frames();
        click("importPdfButton");
        QVERIFY(!sent("coffre.analyze_pdf", from).is_null());
        QTRY_VERIFY(isOpen("importDialog"));
        QCOMPARE(m_dialogs->calls.back().extensions, QStringList{"pdf"});
    }

private Q_SLOTS:
    void initTestCase() { RegistryLink warmUp; }

    // The window is not opened here: each test does it after its own preparation. The records and
    // the ledger share one fixed time, captured by value, and Clock gives the screen the same one.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        const qint64 now = kNow.toSecsSinceEpoch();
        m_records = std::make_unique<CoffreRecords>(CoffreRecords::Sources{},
                                                    [now] { return now; }, m_storage.path());
        m_records->install(m_link->peer);
        m_ledger = std::make_unique<TresorerieRecords>([now] { return now; });
        m_ledger->install(m_link->peer);
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        FileDialogs::setInstance(std::move(dialogs));
        m_launcher = std::make_unique<InstalledLauncher>();
        Clock::setNowSource([] { return kNow; });
    }
    // The window goes first, as its QML works on the registry's holders. The link with its peer
    // goes before the ledger and the records, whose handlers were installed on it. Resetting an
    // empty pointer does nothing, so this also works after a test that never opened the window.
    void cleanup()
    {
        m_window.reset();
        m_launcher.reset();
        FileDialogs::setInstance(nullptr);
        m_link.reset();
        m_ledger.reset();
        m_records.reset();
        Clock::setNowSource(nullptr);
    }

    // Page 0 is 'Tous' and holds all 12 documents; pages 1 to 5 follow the order of the tabs, so
    // 'Contrats' is page 3. The search applies to every page at once, which is why page 3 is
    // counted without switching to it.
    void theTabsTheSearchAndTheCards()
    {
        openScreen();
        QCOMPARE(find("coffreTabs")->property("model").toStringList(),
                 (QStringList{"Tous", "Notes de frais", "Factures fournisseurs", "Contrats",
                              "Justificatifs", "Autres"}));
        QCOMPARE(state()->page(0)->count(), 12);
        QCOMPARE(textIn("docCard_cf_1", "docName"), QStringLiteral("Facture Point P - plaques BA13"));
        QCOMPARE(textIn("docCard_cf_1", "docExtension"), QStringLiteral("PDF"));
        QCOMPARE(textIn("docCard_cf_1", "docCategorie"), QStringLiteral("Factures fournisseurs"));
        QCOMPARE(textIn("docCard_cf_1", "docNotes"), QStringLiteral("Plaques BA13, enduit"));
        // 41 days before 20/01/2026: 10/12/2025.
        QCOMPARE(textIn("docCard_cf_1", "docDate"),
                 kNow.addDays(-41).toString(QStringLiteral("dd/MM/yyyy")));
        QCOMPARE(in("docCard_cf_1", "docIcon")->property("name").toString(),
                 QStringLiteral("picture_as_pdf"));
        // Document cf_2 has no notes, and its line is hidden.
        QVERIFY(!in("docCard_cf_2", "docNotes")->isVisible());

        // A tab shows its category only.
        click(in("coffreTabs", "tab3"));
        QTRY_COMPARE(find("coffrePages")->property("currentIndex").toInt(), 3);
        QTRY_VERIFY(shown("docList3"));
        QCOMPARE(state()->page(3)->count(), 3);
        for (const CoffreDocument& d : state()->page(3)->documents())
            QCOMPARE(d.categorie(), QStringLiteral("contrat"));

        // The search: names, notes and tags ("Facture-2025"), in every tab.
        click(in("coffreTabs", "tab0"));
        QVERIFY(!find("clearSearchButton")->isVisible());
        // The query is trimmed before it is used, so '  facture ' finds what 'facture' finds: 3
        // documents under 'Tous' and none among the contracts.
        type("searchField", QStringLiteral("  facture "));
        QCOMPARE(state()->query(), QStringLiteral("facture"));
        QCOMPARE(state()->page(0)->count(), 3);
        QCOMPARE(state()->page(3)->count(), 0);
        QVERIFY(find("clearSearchButton")->isVisible());
        click("clearSearchButton");
        QCOMPARE(find("searchField")->property("text").toString(), QString());
        QCOMPARE(state()->page(0)->count(), 12);
        // Spaces alone count as no search: the query is empty and the cross stays hidden, although
        // the field holds text.
        type("searchField", QStringLiteral("   "));
        QCOMPARE(state()->query(), QString());
        QVERIFY(!find("clearSearchButton")->isVisible());
        type("searchField", QStringLiteral("introuvable"));
        QTRY_VERIFY(in("docList0", "emptyState")->isVisible());
        QCOMPARE(textIn("docList0", "emptyTitle"), QStringLiteral("Aucun document dans le coffre"));
        QCOMPARE(textIn("docList0", "emptyAction"), QStringLiteral("Ajouter un document"));
        // The search is emptied before the next list arrives; 'introuvable' would otherwise filter
        // out the card that is awaited below.
        type("searchField", QString());

        // A category that is none of the five: under "Tous" only, shown as "Autres".
        m_link->peer.replyOk("coffre.list",
                             quotedJson("{'documents':[{'id':'x','nom':'Vieux','categorie':'archives',"
                                        "'extension':'zip'},{'id':'bad','nom':3}]}"));
        state()->refresh();
        QTRY_VERIFY(shown("docCard_x"));
        QCOMPARE(textIn("docCard_x", "docCategorie"), QStringLiteral("Autres"));
        QCOMPARE(in("docCard_x", "docIcon")->property("name").toString(), QStringLiteral("folder_zip"));
        QCOMPARE(state()->page(0)->count(), 1); // the unreadable one is left out
        QCOMPARE(state()->page(5)->count(), 0);
        QVERIFY(!find("errorBanner")->isVisible());
    }

    void outsideTextIsShownAsItIs()
    {
        openScreen();
        // 127.0.0.1:1: even rendered as markup, the image could not leave the machine.
        const QString image = QStringLiteral("<img src=\"http://127.0.0.1:1/x.png\">");
        // The markup stands in for text from outside, such as a document name. Rendered, it would
        // show 'Devis' in bold and ask for the image; here each tag has to appear as typed.
        const QString nom = image + QStringLiteral("<b>Devis</b>");
        m_link->peer.replyOk("coffre.list",
                             Json{{"documents",
                                   Json::array({Json{{"id", "m"},
                                                     {"nom", toStd(nom)},
                                                     {"extension", "pdf"},
                                                     {"notes", "<i>à relire</i>"},
                                                     {"tags", Json::array({"<u>client</u>"})}}})}});
        state()->refresh();
        QTRY_VERIFY(shown("docCard_m"));
        QString issue = literalIssue(in("docCard_m", "docName"), nom);
        QVERIFY2(issue.isEmpty(), qPrintable(issue));
        issue = literalIssue(in("docCard_m", "docNotes"), QStringLiteral("<i>à relire</i>"));
        QVERIFY2(issue.isEmpty(), qPrintable(issue));
        issue = literalIssue(in("docCard_m", "docTag"), QStringLiteral("<u>client</u>"));
        QVERIFY2(issue.isEmpty(), qPrintable(issue));

        choose("docCard_m", "editItem");
        QTRY_VERIFY(isOpen("editSheet"));
        // The title adds the extension to the name, so the literal text to expect is the name
        // followed by '.pdf'.
        issue = literalIssue(find("editTitle"), nom + QStringLiteral(".pdf"));
        QVERIFY2(issue.isEmpty(), qPrintable(issue));
        click("editCloseButton");
        QTRY_VERIFY(!isOpen("editSheet"));

        // The daemon's message in the banner.
        m_link->peer.replyError("coffre.list", image + QStringLiteral("<b>Stockage</b>"));
        state()->refresh();
        QTRY_VERIFY(find("errorBanner")->isVisible());
        issue = literalIssue(find("errorText"), image + QStringLiteral("<b>Stockage</b>"));
        QVERIFY2(issue.isEmpty(), qPrintable(issue));
    }

    void aCardOpensItsDocument()
    {
        openScreen();
        // A tap on the text, on the tile, and the menu's "Ouvrir".
        int from = frames();
        // m_window->click() aims at the item as a user would, so a tap that another item swallowed
        // would send no request and fail here.
        m_window->click(in("docCard_cf_1", "docText"));
        QCOMPARE_JSON(sent("coffre.open", from), quotedJson("{'id':'cf_1'}"));
        from = frames();
        m_window->click(in("docCard_cf_2", "docTile"));
        QCOMPARE_JSON(sent("coffre.open", from), quotedJson("{'id':'cf_2'}"));
        from = frames();
        choose("docCard_cf_1", "openItem");
        QCOMPARE_JSON(sent("coffre.open", from), quotedJson("{'id':'cf_1'}"));
        // Three actions, three requests: no tap may open the document twice.
        QCOMPARE(m_link->peer.countOf("coffre.open"), 3);
        QVERIFY(!find("errorBanner")->isVisible());

        // Refused: said in the banner only.
        m_link->peer.replyError("coffre.open", QStringLiteral("Aucune application pour ce fichier"));
        choose("docCard_cf_2", "openItem");
        QTRY_VERIFY(find("errorBanner")->isVisible());
        QCOMPARE(find("errorText")->property("text").toString(),
                 QStringLiteral("Aucune application pour ce fichier"));
        // The refusal must not also be reported in the snack bar.
        QCOMPARE(snack(), QString());
    }

    // A failed reload leaves the cards in place and shows the daemon's message above them. 'OK'
    // hides the banner at once, without a new request having to succeed.
    void theBannerShowsAFailureUntilOk()
    {
        openScreen();
        m_link->peer.replyError("coffre.list", QStringLiteral("Stockage indisponible"));
        state()->refresh();
        QTRY_VERIFY(find("errorBanner")->isVisible());
        QCOMPARE(find("errorText")->property("text").toString(),
                 QStringLiteral("Stockage indisponible"));
        QVERIFY(shown("docCard_cf_1")); // the list stays
        click("errorOkButton");
        QVERIFY(!find("errorBanner")->isVisible());
    }

    void anUploadAsksForTheCategoryFirst()
    {
        openScreen();
        // Dismissed: no file dialog.
        click("addButton");
        QTRY_VERIFY(isOpen("categoryDialog"));
        // Escape closes the dialog without a choice. The file dialog comes only after a category
        // is chosen, so no call may have been recorded.
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        QTRY_VERIFY(!isOpen("categoryDialog"));
        QVERIFY(m_dialogs->calls.empty());

        m_dialogs->openAnswer = {fixture()};
        const int from = frames();
        click("addButton");
        QTRY_VERIFY(shown("categoryOption_contrat"));
        click(shown("categoryOption_contrat"));
        // sent() returns once the request has arrived, which is after the file dialog, so its call
        // can be read from the list without another wait.
        const Json params = sent("coffre.add", from);
        QCOMPARE(m_dialogs->calls.back().title, QStringLiteral("Ajouter un document au coffre"));
        QCOMPARE_JSON(params["nom"], Json("Facture"));
        QCOMPARE_JSON(params["extension"], Json("pdf"));
        QCOMPARE_JSON(params["categorie"], Json("contrat"));
        // The request must carry the exact bytes of the file, in Base64.
        QFile pdf(fixture());
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QCOMPARE(QByteArray::fromStdString(params["data_b64"].get<std::string>()),
                 pdf.readAll().toBase64());
        // The new document comes with the reload; a success says nothing.
        QTRY_COMPARE(state()->page(3)->count(), 4);
        QCOMPARE(snack(), QString());

        // Offline the picked file is not sent, and the screen says why.
        goOffline();
        // openAnswer still names the fixture, so a file is picked again and the missing link alone
        // stops the upload.
        click("addButton");
        QTRY_VERIFY(shown("categoryOption_autre"));
        click(shown("categoryOption_autre"));
        QTRY_COMPARE(snack(), QStringLiteral("Daemon non connecté"));
        QCOMPARE(snackTone(), QStringLiteral("error"));
    }

    void aDeletionIsConfirmedFirst()
    {
        openScreen();
        choose("docCard_cf_2", "deleteItem");
        QTRY_VERIFY(isOpen("confirmDeleteDocument"));
        // A popup is not an item in the scene, so its properties are read through findObject() and
        // not through find().
        QObject* dialog = m_window->findObject("confirmDeleteDocument");
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Supprimer le document ?"));
        // Only the beginning is compared: what follows the opening bracket is left free.
        QVERIFY(dialog->property("text").toString().startsWith(
            QStringLiteral("\"Ticket carburant utilitaire.pdf\" sera supprimé définitivement (")));
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        QTRY_VERIFY(!isOpen("confirmDeleteDocument"));
        QCOMPARE(m_link->peer.countOf("coffre.delete"), 0);

        // The mark is taken after the dismissed dialog, and the count of 0 above shows that Escape
        // sent nothing. Once confirmed, the card disappears and 12 documents become 11.
        const int from = frames();
        choose("docCard_cf_2", "deleteItem");
        QTRY_VERIFY(shown("confirmDelete"));
        click(shown("confirmDelete"));
        QCOMPARE_JSON(sent("coffre.delete", from), quotedJson("{'id':'cf_2'}"));
        QTRY_VERIFY(!shown("docCard_cf_2"));
        QCOMPARE(state()->page(0)->count(), 11);
    }

    void theEditSheetSavesAndKeepsWhatWasTypedOnAFailure()
    {
        openScreen();
        choose("docCard_cf_1", "editItem");
        QTRY_VERIFY(isOpen("editSheet"));
        QCOMPARE(find("editTitle")->property("text").toString(),
                 QStringLiteral("Facture Point P - plaques BA13.pdf"));
        QCOMPARE(find("editTagsField")->property("text").toString(),
                 QStringLiteral("fournisseur, chantier-garnier"));
        QCOMPARE(find("editCategorieChoice")->property("currentText").toString(),
                 QStringLiteral("Factures fournisseurs"));

        // The spaces around the name are trimmed in the request but kept in the field: after the
        // refusal below it still reads ' Point P BA13 '.
        type("editNomField", QStringLiteral(" Point P BA13 "));
        // Split at the commas, trimmed and without the empty parts, this gives 'a', 'b', 'a'. The
        // repeated tag is kept.
        type("editTagsField", QStringLiteral(" a, ,b,, a "));
        // The choice has no 'Tous', so its positions are one lower than those of the tabs:
        // 'Justificatifs' is 3 here and tab 4 there.
        QVERIFY(QMetaObject::invokeMethod(find("editCategorieChoice"), "activated", Q_ARG(int, 3)));
        QCOMPARE(find("editCategorieChoice")->property("currentText").toString(),
                 QStringLiteral("Justificatifs"));

        // Refused: the sheet stays with the reason and every text typed.
        m_link->peer.replyError("coffre.update", QStringLiteral("Nom déjà utilisé"));
        click("editSaveButton");
        QTRY_COMPARE(m_window->shownText("editErrorText"), QStringLiteral("Nom déjà utilisé"));
        QVERIFY(isOpen("editSheet"));
        QCOMPARE(find("editNomField")->property("text").toString(), QStringLiteral(" Point P BA13 "));
        QVERIFY(find("editSaveButton")->isEnabled());

        // Accepted: the fields in order, then the sheet closes.
        m_link->peer.clearScripts();
        // After clearScripts() the records and the ledger are installed again, so that the next
        // save gets their answer and not the scripted refusal.
        m_records->install(m_link->peer);
        m_ledger->install(m_link->peer);
        const int from = frames();
        click("editSaveButton");
        const Json params = sent("coffre.update", from);
        // Compared as text, so the order of the keys and the form of the values count as well. The
        // date was not edited: it is still 41 x 86400 = 3542400 seconds before the fixed time.
        QCOMPARE(JsonUtil::dump(params),
                 QStringLiteral("{\"id\":\"cf_1\",\"nom\":\"Point P BA13\",\"categorie\":\"justificatif\","
                                "\"notes\":\"Plaques BA13, enduit\",\"tags\":[\"a\",\"b\",\"a\"],"
                                "\"date_unix\":%1}")
                     .arg(kNow.toSecsSinceEpoch() - 41 * 86400));
        QTRY_VERIFY(!isOpen("editSheet"));
        QTRY_COMPARE(textIn("docCard_cf_1", "docName"), QStringLiteral("Point P BA13"));

        // Offline: nothing sent, the sheet says so.
        choose("docCard_cf_2", "editItem");
        QTRY_VERIFY(isOpen("editSheet"));
        goOffline();
        // Counted just before the click, and checked right after it without waiting: the sheet has
        // to know at once that there is no link.
        const int updates = m_link->peer.countOf("coffre.update");
        click("editSaveButton");
        QCOMPARE(m_window->shownText("editErrorText"), QStringLiteral("Daemon non connecté"));
        QCOMPARE(m_link->peer.countOf("coffre.update"), updates);
        QVERIFY(isOpen("editSheet"));
    }

    void aDownloadOffersToShowItsFolder()
    {
        openScreen();
        QTemporaryDir target;
        const QString path = target.filePath(QStringLiteral("copie.pdf"));
        m_dialogs->saveAnswer = path;
        choose("docCard_cf_1", "downloadItem");
        QTRY_COMPARE(snack(), QStringLiteral("Fichier enregistré : ") + path);
        QVERIFY(QFile::exists(path));
        // With an action to offer, the duration is 0; the messages without one in
        // theEmailsOtherEndings() have 4000 or 10000.
        QCOMPARE(m_window->findObject("snackBar")->property("duration").toInt(), 0);
        QCOMPARE(m_window->findObject("snackBar")->property("actionText").toString(),
                 QStringLiteral("Ouvrir"));
        click(shown("snackBarAction"));
        // The action opens the folder that holds the copy, not the copy itself.
        QTRY_COMPARE(m_launcher->state->asked,
                     QStringList{QStringLiteral("external ") +
                                 QUrl::fromLocalFile(target.path()).toString()});

        // A stored file that is gone: said, and no dialog.
        const size_t calls = m_dialogs->calls.size();
        // Files in the storage folder are named after the id and the extension, so this takes away
        // the one that belongs to cf_2 while its card stays.
        QVERIFY(QFile::remove(QDir(m_storage.path()).filePath(QStringLiteral("cf_2.pdf"))));
        choose("docCard_cf_2", "downloadItem");
        QTRY_VERIFY2(snack().startsWith(QStringLiteral("Fichier introuvable : ")), qPrintable(snack()));
        QCOMPARE(m_dialogs->calls.size(), calls);
    }

    // One import makes two requests: coffre.add stores the file, then tresorerie.add books the
    // amount with the id of the new document. The fields start with what the analysis found, and
    // what the user types over them is what gets sent.
    void aPdfIsAnalysedStoredAndBooked()
    {
        openScreen();
        openImportDialog();
        // What the development daemon read from the PDF's own text.
        QCOMPARE(find("importFileName")->property("text").toString(), QStringLiteral("Facture.PDF"));
        QCOMPARE(find("importNomField")->property("text").toString(),
                 QStringLiteral("Facture Quincaillerie Martin du 14/01/2026"));
        QCOMPARE(find("importCategorieChoice")->property("currentText").toString(),
                 QStringLiteral("Factures fournisseurs"));
        QCOMPARE(find("importDateField")->property("dateText").toString(), QStringLiteral("14/01/2026"));
        QVERIFY(find("importTresoBox")->property("checked").toBool());
        QVERIFY(find("importTresoFields")->isVisible());
        QCOMPARE(find("importMontantField")->property("text").toString(), QStringLiteral("89.90"));
        QCOMPARE(find("importTresoCategorieChoice")->property("currentText").toString(),
                 QStringLiteral("fournitures"));

        // A refused amount keeps the dialog and what was typed.
        type("importMontantField", QStringLiteral("0"));
        // The check runs within the click, so its result can be read without waiting. An amount of
        // 0 is refused before anything is sent, hence no coffre.add at all.
        click("importSubmitButton");
        QCOMPARE(find("importMontantField")->property("text").toString(), QStringLiteral("0"));
        QCOMPARE(find("importMontantField")->property("errorText").toString(),
                 QStringLiteral("Montant invalide"));
        QVERIFY(isOpen("importDialog"));
        QCOMPARE(m_link->peer.countOf("coffre.add"), 0);

        // An empty name turns "Importer" off.
        type("importNomField", QStringLiteral("  "));
        // Spaces alone count as an empty name.
        QVERIFY(!find("importSubmitButton")->isEnabled());
        type("importNomField", QStringLiteral("Facture Martin janvier"));
        // Typed with a comma, though the field was filled in with a point: both forms are read,
        // and 89,90 is booked as 89.9.
        type("importMontantField", QStringLiteral("89,90"));
        type("importTagsField", QStringLiteral("fournisseur, Q1-2026"));

        const int from = frames();
        click("importSubmitButton");
        QTRY_VERIFY(!isOpen("importDialog"));
        const Json added = sent("coffre.add", from);
        QCOMPARE_JSON(added["nom"], Json("Facture Martin janvier"));
        QCOMPARE_JSON(added["extension"], Json("pdf"));
        QCOMPARE_JSON(added["categorie"], Json("facture_fournisseur"));
        QCOMPARE_JSON(added["tags"], quotedJson("['fournisseur','Q1-2026']"));
        // The field holds a day without a time, which is sent as local midnight. The same value
        // must appear in the document and in the booking.
        const qint64 day = QDate(2026, 1, 14).startOfDay().toSecsSinceEpoch();
        QCOMPARE(added["date_unix"].get<qint64>(), day);
        const Json booked = sent("tresorerie.add", from);
        // Read after the booking request has arrived. The booking needs the id given by the store,
        // so by then the document is the last one in the records.
        const QString newId = fromStd(m_records->documents().back()["id"].get<std::string>());
        QCOMPARE(JsonUtil::dump(booked),
                 QStringLiteral("{\"type_flux\":\"sortie\",\"montant\":89.9,\"libelle\":\"Quincaillerie "
                                "Martin\",\"categorie\":\"fournitures\",\"date_unix\":%1,"
                                "\"document_id\":\"%2\",\"notes\":\"Importé depuis Facture.PDF\"}")
                     .arg(day)
                     .arg(newId));
        QTRY_COMPARE(snack(), QStringLiteral("PDF importé et entrée trésorerie créée"));
        QCOMPARE(snackTone(), QStringLiteral("success"));
        // The holder may still be loading when the message appears, so its entries are read only
        // after it has finished.
        QTRY_VERIFY(!HolderRegistry::instance().tresorerie().isLoading());
        QVERIFY(HolderRegistry::instance().tresorerie().entries().size() > 0);
    }

    // The two requests are not undone together: when the booking is refused, the document stays
    // stored and the message names both outcomes, with the daemon's reason at the end.
    void aFailedBookingIsToldAsSuch()
    {
        openScreen();
        openImportDialog();
        m_link->peer.replyError("tresorerie.add", QStringLiteral("Catégorie refusée"));
        const int documents = int(m_records->documents().size());
        click("importSubmitButton");
        // Waits for the beginning of the message first; the full comparison after it then shows
        // any difference in the rest.
        QTRY_VERIFY(snack().startsWith(QStringLiteral("PDF importé dans le coffre, mais")));
        QCOMPARE(snack(), QStringLiteral("PDF importé dans le coffre, mais l'entrée trésorerie n'a "
                                         "pas été créée : Catégorie refusée"));
        QCOMPARE(snackTone(), QStringLiteral("error"));
        // The document stays in the vault.
        QCOMPARE(int(m_records->documents().size()), documents + 1);
    }

    void anImportWithoutBookingOrClosedWithItsCross()
    {
        openScreen();
        openImportDialog();
        // The cross: nothing stored, nothing said.
        click("importCloseButton");
        QTRY_VERIFY(!isOpen("importDialog"));
        // Nothing announces that a request was not made, so a short wait leaves time for a wrong
        // one to arrive before the count.
        QTest::qWait(50);
        QCOMPARE(m_link->peer.countOf("coffre.add"), 0);
        // The last message is still the analysis' own.
        QCOMPARE(snack(), QStringLiteral("Analyse du PDF en cours…"));

        // The box cleared: the fields hide but keep their values, no booking.
        openImportDialog();
        // A real click, so that the box toggles itself as it does for a user; invoking its signal
        // would not change its state.
        m_window->click(find("importTresoBox"));
        QVERIFY(!find("importTresoFields")->isVisible());
        QCOMPARE(find("importMontantField")->property("text").toString(), QStringLiteral("89.90"));
        const int from = frames();
        click("importSubmitButton");
        QVERIFY(!sent("coffre.add", from).is_null());
        QTRY_COMPARE(snack(), QStringLiteral("PDF importé dans le coffre"));
        QCOMPARE(m_link->peer.countOf("tresorerie.add"), 0);
    }

    // The script column holds the members to add to an accepted reply, or one of the words
    // 'refused' and 'offline'. An empty script adds nothing, which makes a reply without a result.
    void theAnalysisFailures_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::newRow("error member") << "{'error':{'code':1}}" << "Erreur analyse PDF";
        QTest::newRow("error message") << "{'error':{'message':'PDF chiffré'}}" << "PDF chiffré";
        QTest::newRow("no result") << "" << "Erreur lors de l'analyse PDF";
        QTest::newRow("refused") << "refused" << "Analyseur indisponible";
        QTest::newRow("offline") << "offline" << "Daemon non connecté.";
    }

    void theAnalysisFailures()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        openScreen();
        if (script == QLatin1String("refused")) {
            m_link->peer.replyError("coffre.analyze_pdf", QStringLiteral("Analyseur indisponible"));
        } else if (script == QLatin1String("offline")) {
            goOffline();
        } else {
            const Json extra = script.isEmpty() ? Json::object() : quotedJson(qPrintable(script));
            // The reply repeats the id of the request, by which it is matched, and says 'ok'; the
            // failure is only in the added members. extra is captured by value because the handler
            // outlives this block.
            m_link->peer.setHandler("coffre.analyze_pdf", [extra](const Json& request) {
                Json reply{{"id", request["id"]}, {"status", "ok"}};
                for (auto it = extra.begin(); it != extra.end(); ++it)
                    reply[it.key()] = it.value();
                return std::optional<Json>(reply);
            });
        }
        m_dialogs->openAnswer = {fixture()};
        click("importPdfButton");
        QTRY_COMPARE(snack(), message);
        QCOMPARE(snackTone(), QStringLiteral("error"));
        QVERIFY(!isOpen("importDialog"));
    }

    void aPickedFileIsSizeCheckedBeforeItIsRead()
    {
        // Both files fail before any analysis is asked for: the first by its length, the second
        // because it does not exist. Each reason appears in the snack bar.
        openScreen();
        QTemporaryDir dir;
        const QString big = dir.filePath(QStringLiteral("gros.pdf"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(CoffreProvider::kMaxUploadBytes + 1)); // sparse: nothing written
        file.close();
        m_dialogs->openAnswer = {big};
        click("importPdfButton");
        QTRY_COMPARE(snack(), QStringLiteral("Fichier trop volumineux (max 10 Mo) : gros.pdf"));
        QCOMPARE(m_link->peer.countOf("coffre.analyze_pdf"), 0);
        m_dialogs->openAnswer = {dir.filePath(QStringLiteral("absent.pdf"))};
        click("importPdfButton");
        QTRY_COMPARE(snack(), QStringLiteral("Impossible de lire le fichier."));
    }

    void theExportAndTheAccountantsEmail()
    {
        openScreen();
        // Cancelled: nothing.
        click("exportButton");
        QTRY_COMPARE(m_dialogs->calls.size(), size_t(1));
        // The export asks for a folder, not for a file to save.
        QCOMPARE(m_dialogs->calls[0].kind, QStringLiteral("folder"));
        QCOMPARE(m_dialogs->calls[0].title,
                 QStringLiteral("Choisir le dossier de destination de l'export"));
        // A fixed wait, since a cancelled dialog leaves no event to wait for.
        QTest::qWait(50);
        QVERIFY(!isOpen("exportDialog"));
        QCOMPARE(m_link->peer.countOf("export.comptabilite"), 0);

        // The development daemon writes a real folder.
        QTemporaryDir destination;
        m_dialogs->folderAnswer = destination.path();
        click("exportButton");
        QTRY_VERIFY(isOpen("exportDialog"));
        const QString chemin = find("exportPath")->property("text").toString();
        QVERIFY(chemin.startsWith(destination.path()));
        QVERIFY(QFileInfo(chemin).isDir());
        QCOMPARE(textIn("exportStat3", "statLabel"), QStringLiteral("Documents copiés"));
        // The same 12 documents that the 'Tous' tab counts, now read from the summary in the
        // export's reply.
        QCOMPARE(textIn("exportStat3", "statValue"), QStringLiteral("12"));
        click("exportOpenButton");
        QTRY_COMPARE(m_launcher->state->asked,
                     QStringList{QStringLiteral("external ") + QUrl::fromLocalFile(chemin).toString()});
        QTRY_VERIFY(!isOpen("exportDialog"));

        // A summary without counts or folder: 0 in the outline colour, and
        // "Ouvrir le dossier" opens nothing.
        m_link->peer.replyOk("export.comptabilite", quotedJson("{'chemin':'/nulle/part'}"));
        click("exportButton");
        QTRY_VERIFY(isOpen("exportDialog"));
        QCOMPARE(textIn("exportStat0", "statValue"), QStringLiteral("0"));
        QCOMPARE(in("exportStat0", "statValue")->property("color").value<QColor>(),
                 Theme::instance().outline());
        click("exportOpenButton");
        QTest::qWait(50);
        // Still the one folder opened above: a path that is no existing folder is not passed on to
        // the launcher.
        QCOMPARE(m_launcher->state->asked.size(), 1);

        // The e-mail: an address needs a "@"; it is sent trimmed.
        m_link->peer.replyOk("export.comptabilite",
                             quotedJson("{'chemin':'/tmp/Export <1>','factures_count':2}"));
        click("exportButton");
        QTRY_VERIFY(isOpen("exportDialog"));
        click("exportEmailButton");
        QTRY_VERIFY(isOpen("emailDialog"));
        QVERIFY(!isOpen("exportDialog"));
        // Without an '@' the click changes nothing: the dialog stays open.
        type("emailAddressField", QStringLiteral("compta"));
        click("emailCreateButton");
        QVERIFY(isOpen("emailDialog"));
        m_link->peer.replyOk("devis.create_draft",
                             quotedJson("{'draft_link':'https://mail.google.com/mail/#drafts/1'}"));
        type("emailAddressField", QStringLiteral("  compta@cabinet-durand.fr "));
        const int from = frames();
        click("emailCreateButton");
        const Json draft = sent("devis.create_draft", from);
        QCOMPARE_JSON(draft["to"], Json("compta@cabinet-durand.fr"));
        QCOMPARE_JSON(draft["subject"], Json("Export comptabilité QUORVAL - 20/01/2026"));
        // The body is HTML, so the path is escaped: '<1>' must arrive as '&lt;1&gt;', or it would
        // be read as a tag and vanish from the mail.
        QVERIFY(draft["body"].get<std::string>().find("/tmp/Export &lt;1&gt;") != std::string::npos);
        QTRY_COMPARE(snack(), QStringLiteral("Brouillon créé pour compta@cabinet-durand.fr : relisez "
                                             "avant d'envoyer."));
        QCOMPARE(m_window->findObject("snackBar")->property("actionText").toString(),
                 QStringLiteral("Ouvrir Gmail"));
        click(shown("snackBarAction"));
        // last(), because the folder opened earlier in this test is still in the list.
        QTRY_COMPARE(m_launcher->state->asked.last(),
                     QStringLiteral("external https://mail.google.com/mail/#drafts/1"));
    }

    // A reply without a usable link still counts as a draft created, and its message has a
    // duration of 10000; the failures have 4000. No row may offer an action.
    void theEmailsOtherEndings_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("duration");
        QTest::newRow("no link") << "{'result':{}}"
                                 << "Brouillon créé pour a@b.fr : relisez avant d'envoyer." << 10000;
        QTest::newRow("a link that is no web address")
            << "{'result':{'draft_link':'file:///etc/passwd'}}"
            << "Brouillon créé pour a@b.fr : relisez avant d'envoyer." << 10000;
        QTest::newRow("error object") << "{'error':{}}" << "Erreur Gmail" << 4000;
        QTest::newRow("error message") << "{'error':{'message':'Gmail non connecté'}}"
                                       << "Gmail non connecté" << 4000;
        QTest::newRow("refused") << "refused" << "Erreur : Exception: Quota Gmail" << 4000;
        QTest::newRow("offline") << "offline" << "Erreur : Exception: Daemon non connecté" << 4000;
    }

    void theEmailsOtherEndings()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(int, duration);
        openScreen();
        QTemporaryDir destination;
        m_dialogs->folderAnswer = destination.path();
        click("exportButton");
        QTRY_VERIFY(isOpen("exportDialog"));
        click("exportEmailButton");
        QTRY_VERIFY(isOpen("emailDialog"));
        type("emailAddressField", QStringLiteral("a@b.fr"));
        // The failure is set up only now, because the export before it needs a working link: going
        // offline any sooner would keep the export dialog from opening.
        if (script == QLatin1String("refused")) {
            m_link->peer.replyError("devis.create_draft", QStringLiteral("Quota Gmail"));
        } else if (script == QLatin1String("offline")) {
            goOffline();
        } else {
            const Json extra = quotedJson(qPrintable(script));
            m_link->peer.setHandler("devis.create_draft", [extra](const Json& request) {
                Json reply{{"id", request["id"]}, {"status", "ok"}};
                for (auto it = extra.begin(); it != extra.end(); ++it)
                    reply[it.key()] = it.value();
                return std::optional<Json>(reply);
            });
        }
        click("emailCreateButton");
        QTRY_COMPARE(snack(), message);
        // A 'file:' link must not become an action, so the bar offers none, just as when the link
        // is missing.
        QCOMPARE(m_window->findObject("snackBar")->property("actionText").toString(), QString());
        QCOMPARE(m_window->findObject("snackBar")->property("duration").toInt(), duration);
        // The list is tested for being empty first, as last() needs at least one element.
        QVERIFY(m_launcher->state->asked.isEmpty() ||
                !m_launcher->state->asked.last().contains(QLatin1String("passwd")));
    }

    // Without a link the click has no visible effect: no folder is asked for and no message
    // appears. An upload differs, as its file dialog still opens when offline.
    void theExportOfflineOpensNoDialog()
    {
        openScreen();
        goOffline();
        click("exportButton");
        QTest::qWait(50);
        QVERIFY(m_dialogs->calls.empty());
        QCOMPARE(snack(), QString());
    }

    // A failed export is reported twice, in the snack bar and in the banner, while a refused
    // opening appears in the banner only. The folder was chosen, but the summary dialog must not
    // open.
    void aFailedExportIsSaidAndStaysInTheBanner()
    {
        openScreen();
        QTemporaryDir destination;
        m_dialogs->folderAnswer = destination.path();
        m_link->peer.replyError("export.comptabilite", QStringLiteral("Disque plein"));
        click("exportButton");
        QTRY_COMPARE(snack(), QStringLiteral("Disque plein"));
        QCOMPARE(snackTone(), QStringLiteral("error"));
        QVERIFY(find("errorBanner")->isVisible());
        QVERIFY(!isOpen("exportDialog"));
    }
};

QUORVAL_TEST_MAIN(TestCoffreScreen)
#include "test_coffre_screen.moc"
