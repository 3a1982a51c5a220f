#include "core/clock.h"
#include "core/providers/crm_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/screens/crm/crm_look.h"
#include "ui/screens/crm/crm_screen_state.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QByteArray kScreen = "import Quorval\nCrmScreen {}";

// Four contacts: a client with six tags and a follow-up due yesterday, a
// prospect due in three days, a partner never contacted, and a contact
// with only a company whose status is outside the table.
Json contacts(qint64 now)
{
    const qint64 day = 86400;
    Json list = quotedJson(
        "["
        "{'id':'c1','first_name':'Marie','last_name':'Dupont','company':'Boulangerie Dupont',"
        "'status':'client','categorie':'commerce','phone':'06 12 34 56 78',"
        "'tags':['pain','bio','vip','local','fidèle','sixième']},"
        "{'id':'c2','first_name':'Jean','last_name':'Martin','status':'prospect','categorie':'artisan',"
        "'tags':['toiture']},"
        "{'id':'c3','first_name':'Zoé','last_name':'Bernard','status':'partenaire','categorie':'autre'},"
        "{'id':'c4','company':'acme','status':'ancien','categorie':'voyage'}"
        "]");
    list[0]["next_followup_unix"] = now - day;
    list[0]["last_contact_unix"] = now - 2 * day;
    list[1]["next_followup_unix"] = now + 3 * day;
    list[1]["last_contact_unix"] = now - 10 * day;
    list[3]["last_contact_unix"] = now - 1 * day;
    return list;
}

} // namespace

// The CRM screen offscreen, on the registry's holders and the test peer:
// the list with its search, filters and sorts, the statistics, the cards,
// the swipes and their failures, the reminder card.
class TestCrmScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<QmlWindow> m_window;

    CrmProvider& crm() { return HolderRegistry::instance().crm(); }
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    QQuickItem* inItem(QQuickItem* parent, const QString& name) const
    {
        QQuickItem* item = QmlFind::item(parent, name);
        if (!item)
            qFatal("no item %s", qPrintable(name));
        return item;
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    void click(QQuickItem* item) { QVERIFY(QMetaObject::invokeMethod(item, "clicked")); }
    void click(const QString& name) { click(find(name)); }
    void load(const Json& list)
    {
        Json result = Json::object();
        result["contacts"] = list;
        m_link->peer.replyOk(QStringLiteral("crm.list"), result);
        TaskWait::result(crm().refresh());
    }
    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 1000);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    // The names of the cards the list shows, top to bottom.
    QStringList shownNames()
    {
        QQuickItem* list = find(QStringLiteral("contactList"));
        QStringList names;
        const int count = list->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* card = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, card), Q_ARG(int, i));
            names << (card ? inItem(card, QStringLiteral("displayName"))->property("text").toString()
                           : QStringLiteral("?"));
        }
        return names;
    }
    QQuickItem* card(const char* id) { return find(QStringLiteral("contactCard_") + QLatin1String(id)); }
    // Presses on a card and drags it sideways by `fraction` of its width
    // (leftwards when negative) with real mouse moves; returns where the
    // pointer stands, still pressed.
    QPoint dragAcross(QQuickItem* item, qreal fraction)
    {
        const QPointF start = item->mapToScene(QPointF(item->width() * (fraction > 0 ? 0.1 : 0.9), item->height() / 2));
        const qreal step = item->width() * fraction / 10;
        QQuickWindow& w = m_window->window();
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, start.toPoint());
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(&w, (start + QPointF(step * i, 0)).toPoint(), 10);
        return (start + QPointF(step * 10, 0)).toPoint();
    }
    void lift(QPoint at) { QTest::mouseRelease(&m_window->window(), Qt::LeftButton, Qt::NoModifier, at, 20); }
    // A real sideways drag over a card, far enough to complete its swipe.
    void swipe(QQuickItem* item, bool rightwards) { lift(dragAcross(item, rightwards ? 0.85 : -0.85)); }
    // How far the card stands from its place, in widths.
    qreal swipePosition(QQuickItem* item)
    {
        return item->property("swipeOffset").toReal() / item->width();
    }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        m_window.reset();
        m_link.reset();
    }

    // The statistics' words: plurals from two on, never for "en retard",
    // and no overdue chip at 0.
    void statisticsChips_data()
    {
        QTest::addColumn<int>("prospects");
        QTest::addColumn<int>("clients");
        QTest::addColumn<int>("overdue");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("one, none, none") << 1 << 0 << 0 << QStringList{"1 prospect", "0 client"};
        QTest::newRow("plurals") << 2 << 3 << 5 << QStringList{"2 prospects", "3 clients", "5 en retard"};
    }
    void statisticsChips()
    {
        QFETCH(int, prospects);
        QFETCH(int, clients);
        QFETCH(int, overdue);
        QFETCH(QStringList, labels);
        QStringList shown;
        for (const QVariant& chip : CrmLook::statChips({prospects, clients, overdue}))
            shown << chip.toMap().value(QStringLiteral("label")).toString();
        QCOMPARE(shown, labels);
    }

    void initialsAndChips_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("both names") << "{'first_name':'élodie','last_name':'roux','categorie':'perso'}" << "ÉR"
                                    << "👤";
        QTest::newRow("last name only") << "{'last_name':'roux','categorie':'artisan'}" << "R" << "🔨";
        QTest::newRow("company only") << "{'company':'acme','categorie':'autre'}" << "A" << "💼";
        QTest::newRow("nothing") << "{'categorie':'voyage'}" << "?" << "💼";
    }
    void initialsAndChips()
    {
        QFETCH(QString, json);
        QFETCH(QString, initials);
        QFETCH(QString, symbol);
        const CrmContact c = CrmContact::fromJson(quotedJson(json.toUtf8().constData()));
        QCOMPARE(CrmLook::initials(c), initials);
        QCOMPARE(CrmLook::categorieSymbol(c.categorie()), symbol);
    }

    void reminderTimeParts_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::newRow("HH:MM") << "07:05" << 7 << 5;
        QTest::newRow("hour only") << "9" << 9 << 30;
        QTest::newRow("not a number") << "neuf" << 8 << 30;
        QTest::newRow("bad minute") << "10:xx" << 10 << 30;
    }
    void reminderTimeParts()
    {
        QFETCH(QString, time);
        QFETCH(int, hour);
        QFETCH(int, minute);
        const QVariantMap parts = CrmScreenState::timeParts(time);
        QCOMPARE(parts.value(QStringLiteral("hour")).toInt(), hour);
        QCOMPARE(parts.value(QStringLiteral("minute")).toInt(), minute);
        QCOMPARE(CrmScreenState::timeText(7, 5), QStringLiteral("07:05"));
    }

    void emptyStates()
    {
        load(Json::array());
        openScreen();
        QTRY_VERIFY(find(QStringLiteral("emptyState"))->isVisible());
        QCOMPARE(find(QStringLiteral("emptyState"))->property("title").toString(), QStringLiteral("Aucun contact"));
        QCOMPARE(find(QStringLiteral("emptyState"))->property("text").toString(),
                 QStringLiteral("Appuyez sur + pour ajouter votre premier contact.\n"
                                "L'agent peut aussi créer des fiches automatiquement."));
        QVERIFY(!find(QStringLiteral("statsBar"))->isVisible());

        load(contacts(Clock::now().toSecsSinceEpoch()));
        QTRY_VERIFY(find(QStringLiteral("statsBar"))->isVisible());
        find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("personne"));
        QTRY_VERIFY(find(QStringLiteral("emptyState"))->isVisible());
        QCOMPARE(find(QStringLiteral("emptyState"))->property("title").toString(), QStringLiteral("Aucun résultat"));
        QCOMPARE(find(QStringLiteral("emptyState"))->property("text").toString(),
                 QStringLiteral("Essayez un autre terme de recherche."));
        click(QStringLiteral("clearSearchButton"));
        QCOMPARE(crm().searchQuery(), QString());
        QTRY_VERIFY(!find(QStringLiteral("emptyState"))->isVisible());
    }

    // Search, status filter and sort together, as the list shows them, and
    // the statistics over all contacts whatever the list shows.
    void listFiltersSortsAndCounts()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QTRY_COMPARE(shownNames(), (QStringList{"acme", "Jean Martin", "Marie Dupont", "Zoé Bernard"}));
        QStringList stats;
        for (const char* key : {"stat_prospects", "stat_clients", "stat_overdue"})
            stats << inItem(find(QString::fromLatin1(key)), QStringLiteral("statLabel"))->property("text").toString();
        QCOMPARE(stats, (QStringList{"1 prospect", "1 client", "1 en retard"}));

        // The card: four tags of six, chips, the overdue outline.
        QQuickItem* marie = card("c1");
        QCOMPARE(inItem(marie, QStringLiteral("initials"))->property("text").toString(), QStringLiteral("MD"));
        QCOMPARE(inItem(marie, QStringLiteral("statusLabel"))->property("text").toString(), QStringLiteral("Client"));
        QCOMPARE(inItem(marie, QStringLiteral("tags"))->childItems().size() - 1, 4); // and its Repeater
        QVERIFY(inItem(marie, QStringLiteral("categorieChip"))->isVisible());
        QCOMPARE(inItem(marie, QStringLiteral("followup"))->property("text").toString(), QStringLiteral("⚠ En retard"));
        QVERIFY(!inItem(card("c3"), QStringLiteral("categorieChip"))->isVisible());
        QCOMPARE(inItem(card("c4"), QStringLiteral("statusLabel"))->property("text").toString(), QStringLiteral("ancien"));
        QCOMPARE(inItem(card("c4"), QStringLiteral("categorieSymbol"))->property("text").toString(), QStringLiteral("💼"));

        // Sort by follow-up: the overdue first, those without a date last.
        click(QStringLiteral("sortButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("sortMenu")));
        QCOMPARE(find(QStringLiteral("sort_name"))->property("trailingIconName").toString(), QStringLiteral("check"));
        QMetaObject::invokeMethod(find(QStringLiteral("sort_followup")), "triggered");
        QCOMPARE(crm().sortOrder(), QStringLiteral("followup"));
        QTRY_COMPARE(shownNames().mid(0, 2), (QStringList{"Marie Dupont", "Jean Martin"}));

        // A search with the phone's blank and a status filter on top.
        find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("34 56"));
        QTRY_COMPARE(shownNames(), QStringList{"Marie Dupont"});
        find(QStringLiteral("searchField"))->setProperty("text", QString());
        click(QStringLiteral("filter_prospect"));
        QTRY_COMPARE(shownNames(), QStringList{"Jean Martin"});
        QVERIFY(find(QStringLiteral("filter_prospect"))->property("selected").toBool());
        click(QStringLiteral("filter_prospect")); // the chosen chip again: all
        QTRY_COMPARE(shownNames().size(), 4);
        QVERIFY(find(QStringLiteral("filter_all"))->property("selected").toBool());
        // The statistics never followed the list.
        QCOMPARE(inItem(find(QStringLiteral("stat_clients")), QStringLiteral("statLabel"))->property("text").toString(),
                 QStringLiteral("1 client"));
        crm().setSortOrder(QStringLiteral("name"));
    }

    void loadingShowsOnlyTheIndicator()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        m_link->peer.replyNever(QStringLiteral("crm.list"));
        click(QStringLiteral("refreshButton"));
        QTRY_VERIFY(crm().isLoading());
        QVERIFY(find(QStringLiteral("loadingIndicator"))->isVisible());
        QVERIFY(!find(QStringLiteral("contactList"))->isVisible());
        QVERIFY(!find(QStringLiteral("emptyState"))->isVisible());
        QVERIFY(!find(QStringLiteral("refreshButton"))->isEnabled());
        QVERIFY(!find(QStringLiteral("importExportButton"))->isEnabled());
    }

    void viewsSwitch()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        click(QStringLiteral("boardButton"));
        QVERIFY(find(QStringLiteral("kanbanView"))->isVisible());
        QVERIFY(!find(QStringLiteral("filterBar"))->isVisible());
        click(QStringLiteral("chartsButton"));
        QVERIFY(find(QStringLiteral("chartsView"))->isVisible());
        QVERIFY(!find(QStringLiteral("boardButton"))->isVisible());
        click(QStringLiteral("chartsButton"));
        QVERIFY(find(QStringLiteral("contactList"))->isVisible());
        QVERIFY(find(QStringLiteral("filterBar"))->isVisible());
    }

    // A swipe leftwards asks first; the row goes only once the daemon
    // deleted the contact, and a failed deletion gives it back with a
    // message.
    void swipeToDelete()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QTRY_VERIFY(m_window->find(QStringLiteral("contactCard_c2")));

        swipe(card("c2"), false);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        QCOMPARE(m_window->findObject(QStringLiteral("deleteDialog"))->property("text").toString(),
                 QStringLiteral("« Jean Martin » sera définitivement supprimé."));
        QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("deleteDialog")), "reject");
        QTRY_COMPARE(swipePosition(card("c2")), 0.0);
        QCOMPARE(m_link->peer.countOf(QStringLiteral("crm.delete")), 0);
        QTRY_VERIFY(!m_window->findObject(QStringLiteral("deleteDialog"))); // destroyed once closed

        // A failure: the row stays, marked while it runs, then given back.
        m_link->peer.replyError(QStringLiteral("crm.delete"), QStringLiteral("verrou"), 200);
        swipe(card("c2"), false);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        click(QStringLiteral("confirmDelete"));
        QTRY_VERIFY(card("c2")->property("deleting").toBool());
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("❌ Impossible de supprimer le contact. Vérifiez la connexion."));
        QVERIFY(!card("c2")->property("deleting").toBool());
        QVERIFY(card("c2")->isEnabled());
        QTRY_VERIFY(!m_window->findObject(QStringLiteral("deleteDialog")));

        // Deleted: the reload takes the row away.
        m_link->peer.replyOk(QStringLiteral("crm.delete"));
        Json rest = contacts(Clock::now().toSecsSinceEpoch());
        rest.erase(1);
        Json result = Json::object();
        result["contacts"] = rest;
        m_link->peer.replyOk(QStringLiteral("crm.list"), result);
        swipe(card("c2"), false);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("deleteDialog")));
        const int from = int(m_link->peer.frames().size());
        click(QStringLiteral("confirmDelete"));
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("crm.delete"), from).at("params"),
                      quotedJson("{'id':'c2'}"));
        QTRY_VERIFY(!m_window->find(QStringLiteral("contactCard_c2")));
    }

    // Every swipe of a card acts the same, the second as the first: the card
    // follows the finger over its action, springs back when let go short of
    // the threshold, and otherwise stays out while the dialog or the sheet
    // is shown and comes back when that closes.
    void everySwipeOfACardActsTheSame()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QTRY_VERIFY(m_window->find(QStringLiteral("contactCard_c2")));
        QQuickItem* jean = card("c2");
        for (int round = 1; round <= 2; ++round) {
            const QByteArray when = "swipe " + QByteArray::number(round);
            // Short of the threshold: back, nothing asked.
            lift(dragAcross(jean, -0.25));
            QTRY_COMPARE(swipePosition(jean), 0.0);
            QVERIFY2(!m_window->isOpen(QStringLiteral("deleteDialog")), when);

            // Leftwards: under the finger, over "Supprimer".
            const QPoint at = dragAcross(jean, -0.6);
            QVERIFY2(swipePosition(jean) < -0.5, when);
            QVERIFY(inItem(jean, QStringLiteral("swipeDelete"))->isVisible());
            QVERIFY(!inItem(jean, QStringLiteral("swipeLog"))->isVisible());
            lift(at);
            QTRY_VERIFY2(m_window->isOpen(QStringLiteral("deleteDialog")), when);
            QTRY_COMPARE(swipePosition(jean), -1.0); // out while it asks
            QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("deleteDialog")), "reject");
            QTRY_COMPARE(swipePosition(jean), 0.0);
            QTRY_VERIFY(!m_window->findObject(QStringLiteral("deleteDialog")));

            // Rightwards: over "Interaction", out while the sheet is shown.
            swipe(jean, true);
            QTRY_VERIFY2(m_window->isOpen(QStringLiteral("quickLogSheet")), when);
            QTRY_COMPARE(swipePosition(jean), 1.0);
            QVERIFY(inItem(jean, QStringLiteral("swipeLog"))->isVisible());
            QMetaObject::invokeMethod(m_window->findObject(QStringLiteral("quickLogSheet")), "close");
            QTRY_COMPARE(swipePosition(jean), 0.0);
            QTRY_VERIFY(!m_window->findObject(QStringLiteral("quickLogSheet")));
        }
        QCOMPARE(m_link->peer.countOf(QStringLiteral("crm.delete")), 0);
        QCOMPARE(m_link->peer.countOf(QStringLiteral("crm.add_interaction")), 0);
        QCOMPARE(card("c2"), jean); // the same card all along
    }

    // A search or a filter takes away only the cards that leave; the
    // cards still shown are the same items (no reset of the list).
    void aFilterKeepsTheCardsStillShown()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QTRY_COMPARE(shownNames().size(), 4);
        const QPointer<QQuickItem> marie = card("c1");
        const QPointer<QQuickItem> zoe = card("c3");
        const QPointer<QQuickItem> jean = card("c2");
        QSignalSpy resets(crm().filteredModel(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(crm().filteredModel(), &QAbstractItemModel::rowsRemoved);

        find(QStringLiteral("searchField"))->setProperty("text", QStringLiteral("r")); // Marie, Zoé Bernard, Jean Martin
        QTRY_COMPARE(shownNames(), (QStringList{"Jean Martin", "Marie Dupont", "Zoé Bernard"}));
        click(QStringLiteral("filter_client"));
        QTRY_COMPARE(shownNames(), QStringList{"Marie Dupont"});
        QTRY_VERIFY(!jean); // its card went with its row
        find(QStringLiteral("searchField"))->setProperty("text", QString());
        click(QStringLiteral("filter_all"));
        QTRY_COMPARE(shownNames().size(), 4);

        QCOMPARE(card("c1"), marie.data());
        QTRY_VERIFY(zoe.isNull()); // it left with the client filter
        QCOMPARE(resets.size(), 0);
        QCOMPARE(removed.size(), 3); // acme, then Zoé and Jean on either side of Marie
    }

    // A swipe rightwards opens the quick log; a failed save keeps its text
    // without a message, a saved one closes it and the card springs back.
    void swipeToLog()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QTRY_VERIFY(m_window->find(QStringLiteral("contactCard_c1")));
        swipe(card("c1"), true);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("quickLogSheet")));
        QCOMPARE(text(QStringLiteral("quickLogName")), QStringLiteral("Marie Dupont"));
        QQuickItem* add = find(QStringLiteral("quickLogAdd"));
        find(QStringLiteral("quickLogText"))->setProperty("text", QStringLiteral("   "));
        QVERIFY(!add->isEnabled());
        find(QStringLiteral("quickLogText"))->setProperty("text", QStringLiteral("  Rappelée pour le devis "));
        QVERIFY(add->isEnabled());

        m_link->peer.replyError(QStringLiteral("crm.add_interaction"), QStringLiteral("refusé"));
        int from = int(m_link->peer.frames().size());
        click(add);
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("crm.add_interaction"), from).at("params"),
                      quotedJson("{'contact_id':'c1','kind':'note','content':'Rappelée pour le devis'}"));
        QTRY_VERIFY(add->isEnabled());
        QVERIFY(m_window->isOpen(QStringLiteral("quickLogSheet")));
        QCOMPARE(m_window->snackText(), QString());

        m_link->peer.replyOk(QStringLiteral("crm.add_interaction"));
        click(QStringLiteral("kind_appel"));
        from = int(m_link->peer.frames().size());
        click(add);
        QCOMPARE_JSON(m_link->peer.waitForMethod(QStringLiteral("crm.add_interaction"), from).at("params"),
                      quotedJson("{'contact_id':'c1','kind':'appel','content':'Rappelée pour le devis'}"));
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("quickLogSheet")));
        QTRY_COMPARE(swipePosition(card("c1")), 0.0);
    }

    // The reminder card: switched on at a picked time, a failed switch and
    // a failed change of time both reported, off while the link is down.
    void reminderCard()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        QCOMPARE(text(QStringLiteral("reminderSubtitle")), QStringLiteral("Activez pour recevoir vos relances chaque matin"));
        QQuickItem* toggle = find(QStringLiteral("reminderSwitch"));
        QVERIFY(!toggle->property("checked").toBool());

        // Cancelled picker: nothing happens.
        click(toggle);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("timePicker")));
        QCOMPARE(find(QStringLiteral("timeHour"))->property("currentIndex").toInt(), 8);
        QCOMPARE(find(QStringLiteral("timeMinute"))->property("currentIndex").toInt(), 30);
        click(QStringLiteral("timeCancel"));
        QTRY_VERIFY(!m_window->isOpen(QStringLiteral("timePicker")));
        QCOMPARE(m_link->peer.countOf(QStringLiteral("scheduler.create")), 0);

        // On at 07:05.
        Json created = Json::object();
        created["id"] = "task_9";
        m_link->peer.replyOk(QStringLiteral("scheduler.create"), created);
        click(toggle);
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("timePicker")));
        QObject* picker = m_window->findObject(QStringLiteral("timePicker"));
        picker->setProperty("hour", 7);
        picker->setProperty("minute", 5);
        int from = int(m_link->peer.frames().size());
        click(QStringLiteral("timeOk"));
        const Json create = m_link->peer.waitForMethod(QStringLiteral("scheduler.create"), from);
        QCOMPARE(QString::fromStdString(create.at("params").at("schedule").get<std::string>()),
                 QStringLiteral("daily@07:05"));
        QTRY_VERIFY(toggle->property("checked").toBool());
        QCOMPARE(text(QStringLiteral("reminderSubtitle")), QStringLiteral("QUORVAL vous alerte chaque jour à 07:05"));
        QCOMPARE(text(QStringLiteral("reminderTimeButton")), QStringLiteral("07:05"));

        // A failed change of time is reported; the old time stays.
        m_link->peer.replyError(QStringLiteral("scheduler.create"), QStringLiteral("planificateur arrêté"));
        click(QStringLiteral("reminderTimeButton"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("timePicker")));
        QCOMPARE(find(QStringLiteral("timeHour"))->property("currentIndex").toInt(), 7);
        picker->setProperty("hour", 9);
        click(QStringLiteral("timeOk"));
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("❌ Impossible de changer l'heure des rappels. Vérifiez la connexion."));
        QCOMPARE(text(QStringLiteral("reminderTimeButton")), QStringLiteral("07:05"));
        QVERIFY(toggle->property("checked").toBool());

        // A failed switch-off is reported too, and the reminder stays on.
        m_link->peer.replyError(QStringLiteral("scheduler.delete"), QStringLiteral("hors service"));
        m_link->peer.replyError(QStringLiteral("scheduler.list"), QStringLiteral("hors service"));
        click(toggle);
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("❌ Impossible de désactiver les rappels. Vérifiez la connexion."));
        QVERIFY(toggle->property("checked").toBool());

        // Off while the link is down.
        m_link->daemon().disconnect();
        QTRY_VERIFY(!toggle->isEnabled());
        QVERIFY(!find(QStringLiteral("reminderTimeButton"))->isEnabled());
    }

    void switchingOnFailsWithAMessage()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        openScreen();
        m_link->peer.replyError(QStringLiteral("scheduler.create"), QStringLiteral("refusé"));
        click(QStringLiteral("reminderSwitch"));
        QTRY_VERIFY(m_window->isOpen(QStringLiteral("timePicker")));
        click(QStringLiteral("timeOk"));
        QTRY_COMPARE(m_window->snackText(),
                     QStringLiteral("❌ Impossible d'activer les rappels. Vérifiez la connexion."));
        QVERIFY(!find(QStringLiteral("reminderSwitch"))->property("checked").toBool());
        QVERIFY(!crm().hasReminder());
    }
};

QUORVAL_TEST_MAIN(TestCrmScreen)
#include "test_crm_screen.moc"
