/*
 * Drives the procedures screen offscreen, from a click or a typed text down to the message that
 * reaches the test peer, and back to the texts shown. Each test gets a new link with three
 * procedures already loaded, opens the screen, acts through object names and then checks the
 * frames sent, the snack bar and the open popups. Popups, menus and replies take time, so they are
 * awaited with the QTRY macros. The last two tests call the helpers for category suggestions and
 * the count line directly, without a window.
 */
#include "core/providers/procedures_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/procedures/procedure_form.h"
#include "ui/screens/procedures/procedures_screen_state.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickTextDocument>
#include <QTextDocument>
#include <QtQml/QQmlExtensionPlugin>

// Makes sure that the statically linked QML module is kept by the linker and registered; without
// it "import Quorval" would fail.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The three records have different categories, and only p2 contains "devis". The records carry
// previews and no content, so the full text must be fetched with memory.get.
const char* const kThree =
    "{'procedures':["
    "{'id':'p1','name':'Processus de "
    "facturation','category':'Facturation','tags':['facture','client'],"
    "'preview':'Créer la facture'},"
    "{'id':'p2','name':'Relance des "
    "devis','category':'Commercial','tags':['devis'],'preview':'Rappel à 8 jours'},"
    "{'id':'p3','name':'Sauvegardes','preview':'Chaque vendredi'}]}";

const QByteArray kScreen = "import Quorval\nProceduresScreen {}";

} // namespace

// The procedures screen offscreen, on the registry's holders and the test peer.
class TestProceduresScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Declared after the link, so that the window goes first when the members are destroyed: its
    // QML uses the holders behind that link.
    std::unique_ptr<QmlWindow> m_window;

    // Also returns items that are present but hidden, since several tests go on to ask the item
    // whether it is visible.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // A popup (dialog, sheet, snack bar) of the screen, made by it or
    // declared in it.
    QObject* popup(const QString& name) const
    {
        // A missing popup ends the whole run with its name in the message, which lets callers read
        // properties without checking for null.
        QObject* found = m_window->findObject(name);
        if (!found)
            qFatal("no popup %s", qPrintable(name));
        return found;
    }
    bool isOpen(const QString& name) const { return m_window->isOpen(name); }
    // Returns null while the item is hidden. This makes it the test for an open menu, whose
    // entries may exist before it is shown and after it closes.
    QQuickItem* shownItem(const QString& name) const
    {
        return QmlFind::item(m_window->window().contentItem(), name,
                             QmlFind::Visibility::VisibleOnly);
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    // Emits the signal by name, with no mouse event: the position of the item and what covers it
    // play no part. Tests about real clicks use the window's click instead.
    void signal(const QString& name, const char* signalName)
    {
        QVERIFY(QMetaObject::invokeMethod(find(name), signalName));
    }
    void type(const QString& field, const QString& value)
    {
        // Replaces the whole text in one step, without key events.
        find(field)->setProperty("text", value);
    }
    QString snack() const { return m_window->snackText(); }
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 800);
        // A QVERIFY in a helper leaves only the helper; the failure is recorded, but the calling
        // test goes on.
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    // The card's menu, then one of its entries.
    void chooseInMenu(const QString& card, const QString& entry)
    {
        // Each card has a button of this name, so it is looked up inside the card and not in the
        // whole window.
        QQuickItem* menuButton = QmlFind::item(find(card), QStringLiteral("menuButton"));
        QVERIFY(menuButton);
        QMetaObject::invokeMethod(menuButton, "clicked");
        // The entry can be chosen only once the menu is open, so this waits until it is visible.
        QTRY_VERIFY(shownItem(entry));
        QMetaObject::invokeMethod(shownItem(entry), "triggered");
    }

private Q_SLOTS:
    // Qt Test calls this before each test. The list is loaded here, so that the screen opens on
    // data and not on its loading state.
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        m_link->peer.replyOk("memory.list", quotedJson(kThree));
        TaskWait::result(HolderRegistry::instance().procedures().refresh());
    }
    void cleanup()
    {
        // The window must close before the link goes, as the screen still uses the holders while
        // it is being destroyed.
        m_window.reset();
        m_link.reset();
    }

    void countSearchAndEmptyStates()
    {
        // Each opening starts with every procedure listed.
        HolderRegistry::instance().procedures().setSearch(QStringLiteral("devis"));
        openScreen();
        // The search set above would have left one procedure; three are counted because opening
        // the screen clears it.
        QCOMPARE(text("countLine"), QStringLiteral("3 procédures"));
        QVERIFY(find("procedureCard_p3"));

        type("searchField", QStringLiteral("devis"));
        // The total is added only while a search narrows the list, and the noun follows the number
        // shown, not the total.
        QCOMPARE(text("countLine"), QStringLiteral("1 procédure / 3 total"));
        QVERIFY(find("clearSearchButton")->isVisible());
        type("searchField", QStringLiteral("zzz"));
        QCOMPARE(text("countLine"), QStringLiteral("0 procédure / 3 total"));
        QVERIFY(find("emptyState")->isVisible());
        QCOMPARE(text("emptyTitle"), QStringLiteral("Aucune procédure trouvée"));
        // Procedures exist and only the search hides them, so the button to write a first one is
        // not offered.
        QVERIFY(!find("emptyAction")->isVisible());
        signal("clearSearchButton", "clicked");
        // The button must clear the search in the holder too, not only the text in the field.
        QCOMPARE(HolderRegistry::instance().procedures().searchQuery(), QString());
        QCOMPARE(text("countLine"), QStringLiteral("3 procédures"));

        // No procedure at all: the invitation to write the first one.
        m_link->peer.replyOk("memory.list", quotedJson("{'procedures':[]}"));
        TaskWait::result(HolderRegistry::instance().procedures().refresh());
        QCOMPARE(text("emptyTitle"), QStringLiteral("Aucune procédure mémorisée"));
        QVERIFY(find("emptyAction")->isVisible());
        // For the title, spaces in the field already count as a search, so it speaks of nothing
        // found rather than nothing stored.
        type("searchField", QStringLiteral("   "));
        QCOMPARE(text("emptyTitle"), QStringLiteral("Aucune procédure trouvée"));
    }

    void creatingChecksTheFieldsAndSendsTheDraft()
    {
        openScreen();
        signal("newProcedureButton", "clicked");
        QTRY_VERIFY(isOpen("procedureDialog"));
        QCOMPARE(popup("procedureDialog")->property("title").toString(),
                 QStringLiteral("Nouvelle procédure métier"));
        QCOMPARE(text("saveButton"), QStringLiteral("Sauvegarder"));

        // A title made of spaces counts as missing. The content was never touched, and both
        // messages must appear at once with the dialog still open.
        type("titleField", QStringLiteral("   "));
        signal("saveButton", "clicked");
        QCOMPARE(text("titleFieldHelp"), QStringLiteral("Le titre est requis"));
        QCOMPARE(text("contentFieldHelp"), QStringLiteral("Le contenu est requis"));
        QVERIFY(isOpen("procedureDialog"));

        // What is typed is cleaned before sending. The title and content lose their outer spaces
        // and line breaks, ",devis, , relance," is split at the commas into two tags with the
        // empty parts dropped, and a blank category becomes "Général". Line breaks inside the
        // content stay.
        type("titleField", QStringLiteral("  Relance client "));
        type("contentField", QStringLiteral("\n## Étapes\n1. Appeler\n"));
        type("tagsField", QStringLiteral(",devis, , relance,"));
        type("categoryField", QStringLiteral("  "));
        const int from = m_link->peer.frames().size();
        signal("saveButton", "clicked");
        // The click only starts the sending, so the frame is awaited here before its parameters
        // are read.
        QVERIFY(!m_link->peer.waitForMethod("memory.save", from).is_null());
        QCOMPARE_JSON(
            m_link->peer.frameOf("memory.save", from)->at("params"),
            quotedJson(
                "{'name':'Relance client','content':'## Étapes\\n1. Appeler','category':'Général',"
                "'tags':['devis','relance']}"));
        QTRY_COMPARE(snack(), QStringLiteral("Procédure sauvegardée."));
        QVERIFY(!isOpen("procedureDialog"));

        // A refused save says so, in the error colour.
        m_link->peer.replyError("memory.save", QStringLiteral("Refusé"));
        signal("newProcedureButton", "clicked");
        QTRY_VERIFY(isOpen("procedureDialog"));
        type("titleField", QStringLiteral("Titre"));
        type("contentField", QStringLiteral("Texte"));
        type("categoryField", QStringLiteral("Chantiers"));
        signal("saveButton", "clicked");
        QTRY_COMPARE(snack(), QStringLiteral("Erreur lors de la sauvegarde."));
        QCOMPARE(popup("snackBar")->property("tone").toString(), QStringLiteral("error"));
        // Starting one frame further skips the first save, whose category was "Général", and finds
        // the second one. The category typed must be sent even though no listed procedure uses it.
        QCOMPARE(QString::fromStdString(m_link->peer.frameOf("memory.save", from + 1)
                                            ->at("params")["category"]
                                            .get<std::string>()),
                 QStringLiteral("Chantiers"));
    }

    void editingOpensOnTheWholeProcedure()
    {
        openScreen();
        // Set before the menu entry is chosen, because the editor fetches the procedure first and
        // opens on the reply. The tag "relance" is not in the list's record, so seeing it in the
        // dialog proves that the fields come from the fetched one.
        m_link->peer.replyOk(
            "memory.get",
            quotedJson("{'id':'p2','name':'Relance des devis','category':'Commercial',"
                       "'tags':['devis','relance'],'content':'## Tout le texte'}"));
        chooseInMenu("procedureCard_p2", "editItem");
        QTRY_VERIFY(isOpen("procedureDialog"));
        QCOMPARE(popup("procedureDialog")->property("title").toString(),
                 QStringLiteral("Modifier la procédure"));
        QCOMPARE(text("contentField"), QStringLiteral("## Tout le texte"));
        // The tags are joined with a comma and a space, a form that saving splits again into the
        // same tags.
        QCOMPARE(text("tagsField"), QStringLiteral("devis, relance"));
        QCOMPARE(text("saveButton"), QStringLiteral("Mettre à jour"));

        const int from = m_link->peer.frames().size();
        signal("saveButton", "clicked");
        QVERIFY(!m_link->peer.waitForMethod("memory.save", from).is_null());
        // Saving without a change must send back what was fetched, with the id, so that the
        // procedure is updated and not created again.
        QCOMPARE_JSON(
            m_link->peer.frameOf("memory.save", from)->at("params"),
            quotedJson("{'id':'p2','name':'Relance des devis','content':'## Tout le texte',"
                       "'category':'Commercial','tags':['devis','relance']}"));
        QTRY_COMPARE(snack(), QStringLiteral("Procédure mise à jour."));
    }

    // The list holds only a preview: without the whole content the editor
    // would save the cut text over the procedure.
    void aFailedFetchOpensNoEditor()
    {
        openScreen();
        m_link->peer.replyError("memory.get", QStringLiteral("Procédure introuvable"));
        // The reply to memory.get is an error, so the only visible result must be the message,
        // with no dialog.
        chooseInMenu("procedureCard_p1", "editItem");
        QTRY_COMPARE(snack(),
                     QStringLiteral("Impossible de charger la procédure. Daemon connecté ?"));
        QCOMPARE(popup("snackBar")->property("tone").toString(), QStringLiteral("error"));
        QVERIFY(!isOpen("procedureDialog"));
    }

    void deletingIsConfirmedAndItsOutcomeShown()
    {
        openScreen();
        // A click on the card's menu button opens the menu, not the sheet.
        m_window->click(QmlFind::item(find("procedureCard_p2"), "menuButton"));
        QTRY_VERIFY(shownItem("deleteItem"));
        // The button lies on the card, and a click on the card opens the sheet; the click must
        // therefore stop at the button.
        QVERIFY(!isOpen("detailSheet"));
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        // The menu must be fully closed before the next step opens it again, or the wait for its
        // entry would be met by the old menu.
        QTRY_VERIFY(!shownItem("deleteItem"));

        chooseInMenu("procedureCard_p2", "deleteItem");
        QTRY_VERIFY(isOpen("deleteDialog"));
        QCOMPARE(popup("deleteDialog")->property("title").toString(),
                 QStringLiteral("Supprimer la procédure ?"));
        QCOMPARE(text("confirmText"),
                 QStringLiteral(
                     "« Relance des devis » sera supprimée définitivement de la mémoire métier."));
        signal("confirmCancel", "clicked");
        QTRY_VERIFY(!isOpen("deleteDialog"));
        // Gives a message wrongly sent by the cancelled dialog time to reach the peer. The count
        // of 1 further down then covers the cancelled deletion as well as the refused one.
        m_link->roundTrip();

        chooseInMenu("procedureCard_p2", "deleteItem");
        QTRY_VERIFY(isOpen("deleteDialog"));
        // First a refusal: the message says so and the procedure stays listed, which is why its
        // menu can be used again below.
        m_link->peer.replyError("memory.delete", QStringLiteral("Procédure verrouillée"));
        signal("confirmDelete", "clicked");
        QTRY_COMPARE(snack(), QStringLiteral("Erreur lors de la suppression."));
        QCOMPARE(m_link->peer.countOf("memory.delete"), 1);

        m_link->peer.replyOk("memory.delete");
        // The reply for the reload that follows the deletion. It must be set before the
        // confirmation; with the old list the count would stay at three.
        m_link->peer.replyOk(
            "memory.list",
            quotedJson("{'procedures':[{'id':'p1','name':'Processus de facturation'}]}"));
        chooseInMenu("procedureCard_p2", "deleteItem");
        QTRY_VERIFY(isOpen("deleteDialog"));
        signal("confirmDelete", "clicked");
        QTRY_COMPARE(snack(), QStringLiteral("Procédure supprimée."));
        QCOMPARE_JSON(m_link->peer.frameOf("memory.delete")->at("params"),
                      quotedJson("{'id':'p2'}"));
        QTRY_COMPARE(text("countLine"), QStringLiteral("1 procédure"));
    }

    void theSheetShowsTheWholeContent()
    {
        openScreen();
        QList<Json> held;
        // Returning no value leaves the request unanswered. The sheet stays in its loading state
        // for as long as the test needs, and the kept request is answered by hand later.
        m_link->peer.setHandler("memory.get", [&](const Json& request) -> std::optional<Json> {
            held << request;
            return std::nullopt;
        });
        m_window->click(QmlFind::item(find("procedureCard_p1"), "procedurePreview"));
        QTRY_VERIFY(isOpen("detailSheet"));
        QCOMPARE(text("sheetTitle"), QStringLiteral("Processus de facturation"));
        // Once the request has arrived, the sheet is certain to be waiting: the loading sign must
        // be visible and copying disabled, as there is no full text yet.
        QTRY_COMPARE(held.size(), 1);
        QVERIFY(find("contentLoading")->isVisible());
        QVERIFY(!find("copyButton")->isEnabled());

        m_link->peer.answer(
            held.first(),
            DaemonPeer::okReply(held.first(),
                                quotedJson("{'id':'p1','content':'## Étapes\\n1. Créer'}")));
        QTRY_VERIFY(find("copyButton")->isEnabled());
        // The content shown as written, its marks as typed.
        auto* shown = qvariant_cast<QQuickTextDocument*>(find("sheetContent")->property("textDocument"));
        QVERIFY(shown);
        // Reads the text of the document as displayed. Had the content been rendered as Markdown,
        // the "## " would be missing from it.
        QCOMPARE(shown->textDocument()->toPlainText(), QStringLiteral("## Étapes\n1. Créer"));
        signal("copyButton", "clicked");
        // The clipboard gets the same text with its marks, so it can be pasted back as a
        // procedure.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("## Étapes\n1. Créer"));
        QTRY_COMPARE(snack(), QStringLiteral("Contenu copié."));
    }

    void withoutTheWholeContentTheSheetShowsThePreview()
    {
        openScreen();
        m_link->peer.replyError("memory.get", QStringLiteral("Procédure introuvable"));
        m_window->click(QmlFind::item(find("procedureCard_p2"), "procedurePreview"));
        QTRY_VERIFY(isOpen("detailSheet"));
        // The sheet opens before the reply comes, so the end of the loading is awaited before the
        // fallback is checked.
        QTRY_VERIFY(!find("contentLoading")->isVisible());
        QCOMPARE(text("sheetContent"), QStringLiteral("Rappel à 8 jours"));
        // Copying stays disabled, so that the shortened preview is not taken for the whole
        // content.
        QVERIFY(!find("copyButton")->isEnabled());

        // Editing from the sheet closes it, then fetches again.
        m_link->peer.replyOk("memory.get",
                             quotedJson("{'id':'p2','name':'Relance des devis','content':'Tout'}"));
        signal("sheetEditButton", "clicked");
        // The dialog opens only when the second fetch has been answered, so this also waits for
        // that reply.
        QTRY_VERIFY(isOpen("procedureDialog"));
        QTRY_VERIFY(!isOpen("detailSheet"));
        // This text exists only in the second reply: the list holds a preview and the first fetch
        // failed.
        QCOMPARE(text("contentField"), QStringLiteral("Tout"));
    }

    // The categories in use passed by the test are Chantiers, Facturation and Général; the form
    // adds its own to them. "chant" can only match the first of these, which is not one of the
    // form's own.
    void categorySuggestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("a part, any case") << "FACT" << QStringList{"Facturation"};
        QTest::newRow("a known one") << "chant" << QStringList{"Chantiers"};
        QTest::newRow("nothing matches") << "zz" << QStringList{};
        // With nothing typed, all are offered in alphabetical order and without repeats: ten
        // names, the three passed in among them.
        QTest::newRow("nothing typed")
            << "" << QStringList{"Administratif", "Chantiers",  "Commercial",
                                 "Facturation",   "Général",    "Informatique",
                                 "Logistique",    "Onboarding", "RH",
                                 "Support client"};
    }

    void categorySuggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QCOMPARE(ProcedureForm::suggestions(typed, {"Chantiers", "Facturation", "Général"}),
                 offered);
    }

    // Zero takes the singular, as French does. With 2 shown out of 5 the total is added; with 3
    // out of 3 it is left out.
    void countLines_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << 0 << 0 << "0 procédure";
        QTest::newRow("one") << 1 << 1 << "1 procédure";
        QTest::newRow("three") << 3 << 3 << "3 procédures";
        QTest::newRow("narrowed") << 2 << 5 << "2 procédures / 5 total";
    }

    void countLines()
    {
        QFETCH(int, shown);
        QFETCH(int, total);
        QFETCH(QString, line);
        QCOMPARE(ProceduresScreenState::countLine(shown, total), line);
    }
};

QUORVAL_TEST_MAIN(TestProceduresScreen)
#include "test_procedures_screen.moc"
