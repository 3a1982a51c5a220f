/*
 * Drives the document list screen offscreen and compares what it shows and sends with scripted
 * data. A test calls openScreen with a JSON list: the peer is given its answer, the QML window is
 * built, and the helper waits for the request and for the end of loading. The tests then act by
 * emitting QML signals on named items, and read back texts, visibility, dialogs and the requests
 * the peer received. Link and window are rebuilt for each test, while the fixed clock serves the
 * whole run.
 */
#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QtQml/QQmlExtensionPlugin>

// Needed where the QML module is linked statically: without it the import in kScreen would not
// find its types.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// The JSON below repeats this number as a literal, so a change here has to be made there too.
constexpr qint64 kNow = 1767225600; // 2026-01-01
constexpr qint64 kDay = 86400;

// Lets JSON be written without escaped double quotes. Every apostrophe becomes a double quote, so
// a value containing one cannot go through here.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// Three quotes, two invoices (one overdue with an e-mail, one issued and
// cancelled), one credit note.
Json sampleList()
{
    // The lines carry no quantity and the expected totals count it as one: 100 at 20 % gives
    // 120.00 for d1, 1000 at 20 % gives 1200.00 for f1. Documents without a type_doc belong to the
    // quotes tab, hence the counts 3, 2 and 1.
    Json docs =
        parse("[{'id':'d1','numero':'D-2026-001','client_nom':'Claire Bernard','objet':'Parquet',"
              "'status':'envoyé','date_unix':1767225600,'lignes':[{'prix_unitaire_ht':100,'taux_"
              "tva':20}]},"
              "{'id':'d2','numero':'D-2026-002','status':'facturé','date_unix':1767225600},"
              "{'id':'d3','numero':'D-2026-003','client_email':'p@moreau.fr','objet':'Électricité',"
              "'date_unix':1767225600},"
              "{'id':'f1','numero':'F-2026-001','type_doc':'facture','status':'envoyée',"
              "'client_nom':'Hôtel du Parc','client_email':'d@parc.fr','date_unix':1767225600,"
              "'lignes':[{'prix_unitaire_ht':1000,'taux_tva':20}]},"
              "{'id':'f2','numero':'F-2026-002','type_doc':'facture','status':'annulée','date_unix'"
              ":1767225600},"
              "{'id':'a1','numero':'A-2026-001','type_doc':'avoir','status':'envoyé','date_unix':"
              "1767225600}]");
    // Index 3 is f1; inserting a document before it would make another one overdue. Three days and
    // twenty hours before 2026-01-01 00:00 UTC is 2025-12-28 04:00 UTC, the day the due row has to
    // print.
    docs[3]["echeance_unix"] = kNow - 3 * kDay - 20 * 3600;
    return docs;
}

const QByteArray kScreen = "import Quorval\nDevisScreen {}";

} // namespace

// The document list offscreen, on the registry's holders and the test peer.
class TestDevisScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Built by openScreen. The lookups below dereference it, so a test has to call openScreen
    // before using them.
    std::unique_ptr<QmlWindow> m_window;

    // For items that exist even while hidden, so that isVisible can be asserted false on them. The
    // next helper gives null for what is not on display, which lets a test wait for something to
    // appear or go.
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QQuickItem* shown(const QString& name) const { return m_window->shown(name); }
    // Parts such as menuButton or total have the same name on several cards, so they are looked up
    // under one card instead of the whole window.
    QQuickItem* in(const QString& parent, const QString& name) const
    {
        return QmlFind::item(find(parent), name);
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    QString shownText(const QString& name) const { return m_window->shownText(name); }
    bool isOpen(const QString& name) const { return m_window->isOpen(name); }
    // Emits the signal directly, without a pointer event, so the item's position plays no part. A
    // QVERIFY that fails here returns from this helper only; the calling test goes on.
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    void click(const QString& name) { click(find(name)); }
    QStringList tabLabels() const { return find("devisTabs")->property("model").toStringList(); }
    // The card's menu, then one of its entries.
    void choose(const QString& card, const QString& entry)
    {
        // The entry is not on display until the menu has opened, hence the wait before it is
        // triggered.
        click(in(card, QStringLiteral("menuButton")));
        QTRY_VERIFY(shown(entry));
        QMetaObject::invokeMethod(shown(entry), "triggered");
    }
    // Reports which of four known entries are on display, in the order of the array below and not
    // of the menu. The duplicate entry is taken as the sign that the menu is open, since it is
    // expected on all the cards tested.
    QStringList shownMenuEntries(const QString& card)
    {
        click(in(card, QStringLiteral("menuButton")));
        QStringList entries;
        QTest::qWaitFor([&] { return shown("duplicateItem") != nullptr; });
        for (const char* name : {"duplicateItem", "convertItem", "cancelItem", "deleteItem"}) {
            if (shown(QString::fromLatin1(name)))
                entries << QString::fromLatin1(name);
        }
        // The menu has to be gone before returning: the next card's entries have the same names,
        // and a lingering menu would be read in their place.
        QTest::keyClick(&m_window->window(), Qt::Key_Escape);
        QTest::qWaitFor([&] { return shown("duplicateItem") == nullptr; });
        return entries;
    }
    void openScreen(const Json& documents)
    {
        // Scripted before the window exists, because building the screen is what sends the
        // request.
        m_link->peer.replyOk("devis.list", Json{{"documents", documents}});
        m_window = std::make_unique<QmlWindow>(kScreen, 1000, 800);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
        // Each opening reloads the list.
        QVERIFY(!m_link->peer.waitForMethod("devis.list").is_null());
        // A request that reached the peer says nothing of its answer, so the holder's loading flag
        // is awaited as well.
        QTRY_VERIFY(!HolderRegistry::instance().devis().isLoading());
    }
    // 0 is quotes, 1 invoices and 2 credit notes, in the order of the labels.
    void chooseTab(int index) { click(in("devisTabs", QStringLiteral("tab%1").arg(index))); }

private Q_SLOTS:
    void initTestCase()
    {
        // The sample dates are fixed around this instant and would drift away from the real time.
        // Set once, as no test changes it.
        Clock::setNowSource([] { return QDateTime::fromSecsSinceEpoch(kNow); });
    }
    void cleanupTestCase() { Clock::setNowSource(nullptr); }
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        // The window goes before the link, the reverse of the order in which they were made. The
        // router is a singleton, so a route left by one test, such as the new-document page, would
        // carry over to the next.
        m_window.reset();
        m_link.reset();
        Router::instance().reset();
    }

    void withoutDocumentsEveryTabIsEmpty()
    {
        openScreen(Json::array());
        QCOMPARE(tabLabels(), (QStringList{"Devis (0)", "Factures (0)", "Avoirs (0)"}));
        for (const char* amount : {"caFactureAmount", "caEnAttenteAmount", "caEnRetardAmount"})
            QCOMPARE(text(QString::fromLatin1(amount)), QStringLiteral("0.00 €"));
        QVERIFY(!find("pendingQuotes")->isVisible());
        const char* empty[] = {"Aucun devis", "Aucune facture", "Aucun avoir"};
        for (int tab = 0; tab < 3; ++tab) {
            chooseTab(tab);
            QTRY_COMPARE(shownText("emptyTitle"), QString::fromUtf8(empty[tab]));
            QVERIFY(!find("remindersAction")->isVisible());
        }
    }

    void tabsBandSearchAndCards()
    {
        openScreen(sampleList());
        QCOMPARE(tabLabels(), (QStringList{"Devis (3)", "Factures (2)", "Avoirs (1)"}));
        // Only f1 has an amount, and it is both awaited and overdue, so the two figures agree. Of
        // the quotes just d1 is pending: d2 is already invoiced and d3 has no status.
        QCOMPARE(text("caEnAttenteAmount"), QStringLiteral("1200.00 €"));
        QCOMPARE(text("caEnRetardAmount"), QStringLiteral("1200.00 €"));
        QCOMPARE(text("pendingQuotes"), QStringLiteral("1 devis en attente"));

        // A quote without a client, one past its validity.
        QTRY_VERIFY(shown("devisCard_d2"));
        QCOMPARE(QmlFind::item(find("devisCard_d2"), "client")->property("text").toString(),
                 QStringLiteral("(Client non défini)"));
        QCOMPARE(QmlFind::item(find("devisCard_d1"), "total")->property("text").toString(),
                 QStringLiteral("120.00 €"));
        QCOMPARE(QmlFind::item(find("devisCard_d1"), "date")->property("text").toString(),
                 QStringLiteral("01/01/2026"));

        // The search narrows every tab; the counts stay.
        find("searchField")->setProperty("text", QStringLiteral("ÉLECTRICITÉ"));
        // The search is in capitals while d3's subject is "Électricité": case is ignored on
        // accented letters too. No invoice matches, so tab 1 is empty until the search is cleared.
        QTRY_VERIFY(!shown("devisCard_d1"));
        QVERIFY(shown("devisCard_d3"));
        QVERIFY(shown("clearSearchButton"));
        QCOMPARE(tabLabels(), (QStringList{"Devis (3)", "Factures (2)", "Avoirs (1)"}));
        chooseTab(1);
        QTRY_COMPARE(shownText("emptyTitle"), QStringLiteral("Aucune facture"));
        click("clearSearchButton");
        QTRY_VERIFY(shown("devisCard_f1"));

        // The overdue invoice: its total in the error colour, its due row.
        QQuickItem* late = find("devisCard_f1");
        QCOMPARE(QmlFind::item(late, "total")->property("color").value<QColor>(),
                 Theme::instance().error());
        QCOMPARE(QmlFind::item(late, "dueText")->property("text").toString(),
                 QStringLiteral("Échue le 28/12/2025"));
        QVERIFY(!QmlFind::item(find("devisCard_f2"), "dueRow")->isVisible());

        // The new-document button follows the tab.
        QCOMPARE(text("newDocumentButton"), QStringLiteral("Nouvelle facture"));
        chooseTab(2);
        QCOMPARE(text("newDocumentButton"), QStringLiteral("Nouvel avoir"));
        // Starts from a known route, so that the location compared below comes from the click. The
        // document type travels beside the path, in the router's extra map.
        Router::instance().go(QStringLiteral("/devis"));
        click("newDocumentButton");
        QCOMPARE(Router::instance().location(), QStringLiteral("/devis/new"));
        QCOMPARE(Router::instance().extra().toMap().value("type_doc").toString(),
                 QStringLiteral("avoir"));
    }

    void eachCardMenuOffersItsActions()
    {
        openScreen(sampleList());
        QTRY_VERIFY(shown("devisCard_d2"));
        QCOMPARE(shownMenuEntries("devisCard_d1"),
                 (QStringList{"duplicateItem", "convertItem", "deleteItem"}));
        // Already invoiced: not converted twice.
        QCOMPARE(shownMenuEntries("devisCard_d2"), (QStringList{"duplicateItem", "deleteItem"}));
        // An issued invoice offers cancellation but no deletion; a cancelled one can only be
        // duplicated.
        chooseTab(1);
        QTRY_VERIFY(shown("devisCard_f1"));
        QCOMPARE(shownMenuEntries("devisCard_f1"), (QStringList{"duplicateItem", "cancelItem"}));
        QCOMPARE(shownMenuEntries("devisCard_f2"), QStringList{"duplicateItem"});
    }

    void listActionsGoThroughTheirDialogs()
    {
        openScreen(sampleList());
        QTRY_VERIFY(shown("devisCard_d1"));

        m_link->peer.replyOk("devis.duplicate", parse("{'id':'d9','numero':'D-2026-009'}"));
        choose("devisCard_d1", "duplicateItem");
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Copie créée : D-2026-009"));

        // Dismissing the conversion converts nothing; "Convertir" sends 30 days.
        choose("devisCard_d1", "convertItem");
        QTRY_VERIFY(isOpen("convertDialog"));
        click("convertCancel");
        QTRY_VERIFY(!isOpen("convertDialog"));
        // Without the round trip, the check for absence could pass merely because a request was
        // still on its way.
        m_link->roundTrip();
        QVERIFY(!m_link->peer.frameOf("devis.to_facture"));
        m_link->peer.replyOk("devis.to_facture", parse("{'id':'f9','numero':'F-2026-009'}"));
        choose("devisCard_d1", "convertItem");
        QTRY_VERIFY(isOpen("convertDialog"));
        click("convertConfirm");
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Facture F-2026-009 créée"));
        QCOMPARE_JSON(m_link->peer.frameOf("devis.to_facture")->at("params"),
                      parse("{'id':'d1','echeance_jours':30}"));

        choose("devisCard_d3", "deleteItem");
        QTRY_VERIFY(isOpen("deleteDialog"));
        QCOMPARE(m_window->findObject("deleteDialog")->property("title").toString(),
                 QStringLiteral("Supprimer devis D-2026-003 ?"));
        click("confirmDelete");
        QCOMPARE_JSON(m_link->peer.waitForMethod("devis.delete").at("params"),
                      parse("{'id':'d3'}"));

        chooseTab(1);
        QTRY_VERIFY(shown("devisCard_f1"));
        choose("devisCard_f1", "cancelItem");
        QTRY_VERIFY(isOpen("cancelDialog"));
        QCOMPARE(m_window->findObject("cancelDialog")->property("title").toString(),
                 QStringLiteral("Annuler facture F-2026-001 ?"));
        QVERIFY(text("cancelText")
                    .startsWith(QStringLiteral("Une facture émise ne peut pas être supprimée")));
        // Cancelling goes out as an update of the status, with no field but the id beside it.
        click("cancelConfirm");
        QCOMPARE_JSON(m_link->peer.waitForMethod("devis.update").at("params"),
                      parse("{'id':'f1','status':'annulée'}"));
    }

    void remindersConfirmSendAndShowTheResult()
    {
        InstalledLauncher launcher;
        openScreen(sampleList());
        QVERIFY(!find("remindersAction")->isVisible()); // quotes tab
        chooseTab(1);
        QTRY_VERIFY(find("remindersAction")->isVisible());
        // f1 is the one counted: overdue and with an e-mail address. The tooltip and the dialog's
        // text repeat the number.
        QCOMPARE(text("remindersBadge"), QStringLiteral("1"));
        QCOMPARE(find("remindersButton")->property("toolTip").toString(),
                 QStringLiteral("Créer brouillons de relance (1 en retard)"));

        click("remindersButton");
        QTRY_VERIFY(isOpen("remindersDialog"));
        QCOMPARE(text("remindersIntro"),
                 QStringLiteral("1 brouillon(s) Gmail seront créés (un par facture en retard avec "
                                "email).\nVous devrez les envoyer vous-même depuis Gmail."));
        // Returning no value leaves the request unanswered, so the busy state lasts until the test
        // answers by hand with a reply built from the held request.
        QList<Json> held;
        m_link->peer.setHandler("devis.send_reminders", [&](const Json& r) -> std::optional<Json> {
            held << r;
            return std::nullopt;
        });
        click("remindersConfirm");
        QTRY_COMPARE(held.size(), 1);
        QVERIFY(find("remindersBusy")->isVisible());
        QVERIFY(!find("remindersButton")->isVisible());
        m_link->peer.answer(
            held.first(),
            DaemonPeer::okReply(
                held.first(),
                parse("{'drafts':[{'numero':'F-2026-001','client_nom':'Hôtel du Parc',"
                      "'to':'d@parc.fr','jours_retard':3,"
                      "'draft_link':'https://mail.google.com/mail/#drafts/x'}]}")));
        QTRY_VERIFY(isOpen("remindersResultDialog"));
        QCOMPARE(m_window->findObject("remindersResultDialog")->property("title").toString(),
                 QStringLiteral("1 brouillon(s) créé(s)"));
        QVERIFY(find("remindersBusy")->isVisible()); // until the dialog closes
        // The button's number is the draft's place in the reply. The first request opens the link
        // that came with the draft, the second the Gmail drafts page.
        click("openDraft0");
        click("openGmail");
        QCOMPARE(launcher.state->asked,
                 (QStringList{"external https://mail.google.com/mail/#drafts/x",
                              "external https://mail.google.com/mail/u/0/#drafts"}));
        click("closeResult");
        QTRY_VERIFY(find("remindersButton")->isVisible());
    }

    void aFailedReminderRequestSaysSo()
    {
        openScreen(sampleList());
        chooseTab(1);
        QTRY_VERIFY(find("remindersAction")->isVisible());
        m_link->peer.replyError("devis.send_reminders",
                                QStringLiteral("Compte Gmail non connecté"));
        click("remindersButton");
        QTRY_VERIFY(isOpen("remindersDialog"));
        click("remindersConfirm");
        QTRY_COMPARE(m_window->snackText(), QStringLiteral("Erreur : Compte Gmail non connecté"));
        QCOMPARE(m_window->findObject("snackBar")->property("tone").toString(),
                 QStringLiteral("error"));
        // The button has to come back after a failure, so that the user can try again.
        QVERIFY(find("remindersButton")->isVisible());
        QVERIFY(!isOpen("remindersResultDialog"));
    }

    void whileARefreshRunsTheSpinnerStandsInForTheLists()
    {
        openScreen(sampleList());
        // Installed after openScreen, whose own load needs an answer. The second load is then held
        // open while the screen is inspected: cards hidden, button disabled, but the counts of the
        // previous answer kept.
        QList<Json> held;
        m_link->peer.setHandler("devis.list", [&](const Json& r) -> std::optional<Json> {
            held << r;
            return std::nullopt;
        });
        click("refreshButton");
        QTRY_COMPARE(held.size(), 1);
        QVERIFY(find("loadingIndicator")->isVisible());
        QVERIFY(!find("refreshButton")->isEnabled());
        QVERIFY(!shown("devisCard_d1"));
        QCOMPARE(tabLabels(), (QStringList{"Devis (3)", "Factures (2)", "Avoirs (1)"}));
        m_link->peer.answer(held.first(),
                            DaemonPeer::okReply(held.first(), Json{{"documents", sampleList()}}));
        QTRY_VERIFY(shown("devisCard_d1"));
        QVERIFY(find("refreshButton")->isEnabled());
    }
};

// The class has Q_OBJECT and lives in a source file, so its moc output is included at the end.
QUORVAL_TEST_MAIN(TestDevisScreen)
#include "test_devis_screen.moc"
