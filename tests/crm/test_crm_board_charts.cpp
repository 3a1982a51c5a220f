/*
 * Drives the CRM pipeline board and charts with synthetic mouse events and compares what they show
 * with what the scripted test peer was asked. A test usually scripts a "crm.list" reply and
 * refreshes the registry's provider through `load`, then builds a view from a QML snippet with
 * `open` and looks its items up by object name. Requests are checked on the peer's recorded
 * frames, so a test notes the frame count before acting and waits for a method from there on.
 * Clock, router and registry are shared by the whole process, which is why `cleanup` puts back
 * what a test changed.
 */
#include "core/clock.h"
#include "core/day_watch.h"
#include "core/providers/crm_provider.h"
#include "look/qml_window.h"
#include "support/held_requests.h"
#include "support/json_compare.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/screens/crm/crm_chart_data.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <functional>

// Links the static QML module into the test program, so that `import Quorval` in the snippets
// resolves.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// In seconds, like the `_unix` members it is added to.
const qint64 kDay = 86400;

// Three prospects (one overdue, one due tomorrow, one without a date), a
// client and a contact outside the four statuses.
Json contacts(qint64 now, const char* annesStatus = "prospect")
{
    // The order counts: tests patch entries by index, with 1 for Anne, 2 for Zoé and 3 for Marc.
    Json list = quotedJson(
        "[{'id':'alain','first_name':'Alain','status':'prospect','categorie':'artisan'},"
        "{'id':'anne','first_name':'Anne','status':'prospect','interaction_count':3,"
        "'interactions':[{'kind':'appel'},{'kind':'email'},{'kind':'appel'}]},"
        "{'id':'zoe','first_name':'Zoé','status':'prospect'},"
        "{'id':'marc','first_name':'Marc','status':'client','categorie':'commerce'},"
        "{'id':'old','first_name':'Vieux','status':'archive'}]");
    // The dates are relative to the caller's `now`, so Anne is due in one day and Zoé three days
    // late whenever the test runs. Alain keeps no date, which covers the contact sorted last.
    list[1]["next_followup_unix"] = now + kDay;
    list[1]["status"] = annesStatus;
    list[2]["next_followup_unix"] = now - 3 * kDay;
    return list;
}

// Walks the visual tree depth first, the root included. Hidden items are visited too, so a caller
// that wants what is on screen has to filter.
void eachItem(QQuickItem* root, const std::function<void(QQuickItem*)>& visit)
{
    visit(root);
    for (QQuickItem* child : root->childItems())
        eachItem(child, visit);
}

// The list travels as the "contacts" member of an object, not as a bare array.
Json listReply(const Json& list)
{
    Json result = Json::object();
    result["contacts"] = list;
    return result;
}

} // namespace

// The pipeline board and the charts view offscreen, on the registry's
// holders and the test peer.
class TestCrmBoardCharts : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    // Declared after the link, so that it is destroyed before it, the same order that `cleanup`
    // follows.
    std::unique_ptr<QmlWindow> m_window;

    CrmProvider& crm() { return HolderRegistry::instance().crm(); }
    DaemonTestPeer& peer() { return m_link->peer; }
    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    void load(const Json& list)
    {
        // The reply has to be scripted before the refresh asks for it. Waiting on the task means
        // the provider has handled the reply when the test goes on.
        peer().replyOk(QStringLiteral("crm.list"), listReply(list));
        TaskWait::result(crm().refresh());
    }
    void open(const QByteArray& qml)
    {
        // A snippet that fails to load fails the check with the QML errors as its message.
        m_window = std::make_unique<QmlWindow>(qml, 1120, 700);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }
    // The ids of a column's cards, top to bottom.
    QStringList cardsOf(const QString& status)
    {
        QQuickItem* column = find(QStringLiteral("boardColumn_") + status);
        QList<QQuickItem*> cards;
        eachItem(column, [&](QQuickItem* item) {
            // `isVisible` is false as well when an ancestor is hidden, so a card in a hidden part
            // of the column does not count.
            if (item->objectName().startsWith(QStringLiteral("boardCard_")) && item->isVisible())
                cards << item;
        });
        // The order of child items need not be the order on screen, so the cards are sorted by
        // position. `y` is relative to the parent, which makes the comparison meaningful for cards
        // under the same parent.
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QStringList ids;
        // The prefix "boardCard_" is ten characters long, so `mid(10)` turns "boardCard_anne" into
        // "anne".
        for (QQuickItem* c : cards)
            ids << c->objectName().mid(10);
        return ids;
    }
    QString columnCount(const QString& status)
    {
        // Reads the number the column displays, independently of the cards counted by `cardsOf`.
        // The search starts at the column because the columns share this object name.
        return QmlFind::item(find(QStringLiteral("boardColumn_") + status), QStringLiteral("columnCount"))
            ->property("text")
            .toString();
    }
    static QPointF centreOf(QQuickItem* item)
    {
        // Scene coordinates are what the mouse helpers need, since they send their events to the
        // window and not to an item.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    }
    QPointF cardAt(const QString& cardId) { return centreOf(find(QStringLiteral("boardCard_") + cardId)); }
    QPointF columnAt(const QString& status)
    {
        return centreOf(QmlFind::item(find(QStringLiteral("boardColumn_") + status), QStringLiteral("columnBody")));
    }
    // The held mouse moved from `from` to `to` in steps.
    void moveMouse(QPointF from, QPointF to)
    {
        // Starts at 1 because the press already happened at `from`, and ends exactly on `to` at 6.
        // From x = 100 to x = 400 the moves go to 150, 200 and so on up to 400. One single jump
        // would not give the drag the intermediate moves of a real hand.
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(&m_window->window(), (from + (to - from) * i / 6.0).toPoint(), 10);
    }
    // A real drag of a card onto a column's body.
    void drag(const QString& cardId, const QString& status)
    {
        // Both points are taken before the press, so nothing the drag changes on screen can shift
        // them.
        const QPointF from = cardAt(cardId);
        const QPointF to = columnAt(status);
        QTest::mousePress(&m_window->window(), Qt::LeftButton, Qt::NoModifier, from.toPoint());
        moveMouse(from, to);
        QTest::mouseRelease(&m_window->window(), Qt::LeftButton, Qt::NoModifier, to.toPoint(), 20);
    }
    // The board's root holds the id of the card being dragged, and an empty string when there is
    // none.
    QString draggedId() const { return m_window->root()->property("draggedId").toString(); }

private Q_SLOTS:
    void init()
    {
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
    }
    void cleanup()
    {
        // `chartsFollowTheDay` installs a source that refers to a local variable, which no longer
        // exists here. Cleanup also runs after a failed check, so the real clock comes back in
        // that case too.
        Clock::setNowSource(nullptr);
        // The views go first, while the link they were opened on still exists.
        m_window.reset();
        m_link.reset();
        Router::instance().reset();
    }

    void boardColumnsAndSearch()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        open("import Quorval\nCrmKanbanView { objectName: 'board' }");
        // Overdue Zoé comes first, then Anne who is due tomorrow, then Alain without a date. The
        // retry leaves the view time to create its cards.
        QTRY_COMPARE(cardsOf(QStringLiteral("prospect")), (QStringList{"zoe", "anne", "alain"}));
        QCOMPARE(cardsOf(QStringLiteral("client")), QStringList{"marc"});
        QCOMPARE(columnCount(QStringLiteral("prospect")), QStringLiteral("3"));
        // The archived contact is not counted as inactive, so this column shows its placeholder.
        QVERIFY(QmlFind::item(find(QStringLiteral("boardColumn_inactif")), QStringLiteral("emptyColumn"))->isVisible());
        QCOMPARE(QmlFind::item(find(QStringLiteral("boardCard_zoe")), QStringLiteral("followupText"))
                     ->property("text").toString(),
                 QStringLiteral("⚠ En retard"));

        // The search ignores case: "ANN" keeps Anne but neither Alain nor Marc, and the column
        // counts follow the filter.
        find(QStringLiteral("board"))->setProperty("searchQuery", QStringLiteral("ANN"));
        QTRY_COMPARE(cardsOf(QStringLiteral("prospect")), QStringList{"anne"});
        QCOMPARE(columnCount(QStringLiteral("prospect")), QStringLiteral("1"));
        QCOMPARE(columnCount(QStringLiteral("client")), QStringLiteral("0"));
    }

    // A card dropped on another column changes the status once the daemon
    // took it; a refused change leaves it where it was.
    void dragChangesTheStatus()
    {
        const qint64 now = Clock::now().toSecsSinceEpoch();
        load(contacts(now));
        open("import Quorval\nCrmKanbanView {}");
        QTRY_VERIFY(m_window->find(QStringLiteral("boardCard_anne")));

        // A tap opens the contact's page.
        Router::instance().go(QStringLiteral("/crm"));
        // Press and release on the same spot must stay a tap: it navigates and sends no update.
        QTest::mouseClick(&m_window->window(), Qt::LeftButton, Qt::NoModifier, cardAt(QStringLiteral("anne")).toPoint());
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/crm/anne"));
        QCOMPARE(peer().countOf(QStringLiteral("crm.update")), 0);

        peer().replyError(QStringLiteral("crm.update"), QStringLiteral("refusé"));
        // Frames before this index are ignored, so the wait below cannot be satisfied by an
        // earlier request.
        int from = int(peer().frames().size());
        drag(QStringLiteral("anne"), QStringLiteral("client"));
        QCOMPARE_JSON(peer().waitForMethod(QStringLiteral("crm.update"), from).at("params"),
                      quotedJson("{'id':'anne','status':'client'}"));
        // Lets the refusal come back before the board is checked. The count of one "crm.list" is
        // the request made by `load`, so a refused change does not reload the list.
        m_link->roundTrip();
        QTRY_VERIFY(!find(QStringLiteral("dragGhost"))->isVisible());
        QCOMPARE(cardsOf(QStringLiteral("prospect")), (QStringList{"zoe", "anne", "alain"}));
        QCOMPARE(peer().countOf(QStringLiteral("crm.list")), 1);

        peer().replyOk(QStringLiteral("crm.update"));
        // Anne changes column through the list read again after the update, so the reply to that
        // reload must already carry her new status.
        peer().replyOk(QStringLiteral("crm.list"), listReply(contacts(now, "client")));
        from = int(peer().frames().size());
        drag(QStringLiteral("anne"), QStringLiteral("client"));
        QVERIFY(!peer().waitForMethod(QStringLiteral("crm.list"), from).is_null());
        // Anne has a follow-up date and Marc has none, which puts her above him.
        QTRY_COMPARE(cardsOf(QStringLiteral("client")), (QStringList{"anne", "marc"}));
        QCOMPARE(cardsOf(QStringLiteral("prospect")), (QStringList{"zoe", "alain"}));
    }

    // The holder notifying during a drag: a reload that keeps the card in
    // its column keeps the card, its column and the drag, and the drop is
    // sent; a reload that takes the card out of its column ends the drag.
    void aDragOutlivesTheHoldersNotifications()
    {
        const qint64 now = Clock::now().toSecsSinceEpoch();
        load(contacts(now));
        open("import Quorval\nCrmKanbanView {}");
        QTRY_VERIFY(m_window->find(QStringLiteral("boardCard_anne")));
        // A `QPointer` becomes null when its item is deleted. The later check on both pointers
        // therefore proves that the reload kept the items and did not build equal ones in their
        // place.
        QPointer<QQuickItem> card = find(QStringLiteral("boardCard_anne"));
        QPointer<QQuickItem> column = find(QStringLiteral("boardColumn_partenaire"));
        QQuickWindow& w = m_window->window();

        const QPointF from = cardAt(QStringLiteral("anne"));
        // Halfway there the button is still held, so the reload arrives in the middle of the drag.
        const QPointF half = (from + columnAt(QStringLiteral("partenaire"))) / 2;
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        moveMouse(from, half);
        QTRY_COMPARE(draggedId(), QStringLiteral("anne"));
        // Both changes leave the statuses alone: Anne's count goes from 3 to 4 and Marc gets
        // another name.
        Json changed = contacts(now);
        changed[1]["interaction_count"] = 4;
        changed[3]["first_name"] = "Marcel";
        load(changed);
        // The provider's own search is set and cleared as well, and the drag has to survive that
        // like the reload.
        crm().setSearch(QStringLiteral("a"));
        crm().setSearch(QString());
        QVERIFY(card && column);
        // The kept card must still take the new data, so 4 replaces 3 on the same item.
        QCOMPARE(QmlFind::item(card, QStringLiteral("cardInteractions"))->property("text").toString(),
                 QStringLiteral("4"));
        QCOMPARE(draggedId(), QStringLiteral("anne"));
        QVERIFY(find(QStringLiteral("dragGhost"))->isVisible());

        Json moved = changed;
        moved[1]["status"] = "partenaire";
        // Both replies are in place before the release, because the drop sends the update and its
        // success brings the reload.
        peer().replyOk(QStringLiteral("crm.update"));
        peer().replyOk(QStringLiteral("crm.list"), listReply(moved));
        const int sentFrom = int(peer().frames().size());
        moveMouse(half, columnAt(QStringLiteral("partenaire")));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, columnAt(QStringLiteral("partenaire")).toPoint(), 20);
        QCOMPARE_JSON(peer().waitForMethod(QStringLiteral("crm.update"), sentFrom).at("params"),
                      quotedJson("{'id':'anne','status':'partenaire'}"));
        QTRY_COMPARE(cardsOf(QStringLiteral("partenaire")), QStringList{"anne"});
        QVERIFY(column);

        // Zoé becomes inactive elsewhere while she is dragged.
        const QPointF zoe = cardAt(QStringLiteral("zoe"));
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, zoe.toPoint());
        moveMouse(zoe, (zoe + columnAt(QStringLiteral("client"))) / 2);
        QTRY_COMPARE(draggedId(), QStringLiteral("zoe"));
        // Built from `moved`, so that Anne stays a partner and Zoé is the one contact that
        // changes.
        Json gone = moved;
        gone[2]["status"] = "inactif";
        load(gone);
        // The drag ends although the mouse button is still down.
        QTRY_COMPARE(draggedId(), QString());
        QVERIFY(!find(QStringLiteral("dragGhost"))->isVisible());
        // Counted before the release, so that the comparison below covers just what this release
        // might send. The round trip gives such a request time to reach the peer.
        const qsizetype updates = peer().countOf(QStringLiteral("crm.update"));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, columnAt(QStringLiteral("client")).toPoint(), 20);
        m_link->roundTrip();
        QCOMPARE(peer().countOf(QStringLiteral("crm.update")), updates);
        QCOMPARE(cardsOf(QStringLiteral("inactif")), QStringList{"zoe"});
    }

    // Every drop asks the daemon, also while an earlier move is pending.
    void everyDropIsSent()
    {
        load(contacts(Clock::now().toSecsSinceEpoch()));
        open("import Quorval\nCrmKanbanView {}");
        QTRY_VERIFY(m_window->find(QStringLiteral("boardCard_anne")));
        HeldRequests held;
        // The update is held without a reply, which keeps the first move pending during the second
        // drop.
        held.install(peer(), QStringLiteral("crm.update"));
        drag(QStringLiteral("anne"), QStringLiteral("client"));
        QTRY_COMPARE(held.requests.size(), 1);
        // Zoé is dropped on the column she is already in, and the request goes out all the same.
        drag(QStringLiteral("zoe"), QStringLiteral("prospect"));
        QTRY_COMPARE(held.requests.size(), 2);
        QCOMPARE_JSON(held.requests[1].at("params"), quotedJson("{'id':'zoe','status':'prospect'}"));
        // The ghost goes with the drop and does not wait for the daemon's answer.
        QVERIFY(!find(QStringLiteral("dragGhost"))->isVisible());
        // Takes the hold off the peer while the local `held` still exists.
        peer().clearScripts();
    }

    void chartsEmptyAndFilled()
    {
        load(Json::array());
        open("import Quorval\nCrmChartsView {}");
        QTRY_VERIFY(find(QStringLiteral("chartsEmpty"))->isVisible());
        QVERIFY(!find(QStringLiteral("chartsFlick"))->isVisible());

        // The same window has to switch from the empty message to the charts when the list
        // arrives.
        load(contacts(Clock::now().toSecsSinceEpoch()));
        QTRY_VERIFY(find(QStringLiteral("chartsFlick"))->isVisible());
        const auto kpi = [&](const char* key) {
            return QmlFind::item(find(QStringLiteral("kpi_") + QLatin1String(key)), QStringLiteral("kpiValue"))
                ->property("text")
                .toString();
        };
        // The archived contact counts among the five, so one client gives 1 / 5 = 20 %. Zoé is the
        // one past her date, and the three interactions are Anne's.
        QCOMPARE(kpi("contacts"), QStringLiteral("5"));
        QCOMPARE(kpi("clientRate"), QStringLiteral("20 %"));
        QCOMPARE(kpi("overdue"), QStringLiteral("1"));
        QCOMPARE(kpi("interactions"), QStringLiteral("3"));
        // Prospects and the client have sections; the archived contact none.
        QVERIFY(m_window->find(QStringLiteral("legend_client")));
        QVERIFY(!m_window->find(QStringLiteral("legend_partenaire")));
        QVERIFY(m_window->find(QStringLiteral("legend_appel")));

        // Pressing the ring's top highlights the first section with its
        // share; releasing puts it back.
        QQuickItem* donut = QmlFind::item(find(QStringLiteral("statusDonut")), QStringLiteral("donut"));
        QQuickWindow& w = m_window->window();
        // A point 44 pixels above the centre lies on the ring, in its first section.
        const QPointF top = donut->mapToScene(QPointF(donut->width() / 2, donut->height() / 2 - 44));
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, top.toPoint());
        QTRY_COMPARE(donut->property("touchedIndex").toInt(), 0);
        // Three prospects out of five make 60%: the archived contact has no section but stays in
        // the total. Without it the share would be 3 / 4 = 75%.
        QCOMPARE(QmlFind::item(donut, QStringLiteral("donutPercent"), QmlFind::Visibility::VisibleOnly)
                     ->property("text").toString(),
                 QStringLiteral("60%"));
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, top.toPoint(), 20);
        // An index of -1 means that no section is touched.
        QTRY_COMPARE(donut->property("touchedIndex").toInt(), -1);
        QVERIFY(!QmlFind::item(find(QStringLiteral("interactionDonut")), QStringLiteral("donutEmpty"))->isVisible());
    }

    // The list unchanged, the charts still follow the calendar: past
    // midnight a follow-up due the day before is overdue, and on the first
    // of a month the six months move on.
    void chartsFollowTheDay()
    {
        QDateTime now(QDate(2025, 1, 31), QTime(23, 0));
        // The source refers to `now`, so assigning the variable later moves the clock.
        Clock::setNowSource([&now] { return now; });
        // Brings the day watch to the faked date before the charts exist, so that a later signal
        // can come just from the day changing again.
        DayWatch::instance().check();
        Json list = quotedJson("[{'id':'a','first_name':'Anne','status':'client'}]");
        // Due at midnight of the current day: 23 hours have passed, yet it is not overdue until
        // the date changes.
        list[0]["next_followup_unix"] = QDateTime(QDate(2025, 1, 31), QTime(0, 0)).toSecsSinceEpoch();
        load(list);
        CrmChartData charts(&crm(), nullptr);
        // The overdue figure is the third entry of the list.
        const auto overdue = [&] { return charts.kpis().at(2).toMap().value(QStringLiteral("value")).toString(); };
        QCOMPARE(overdue(), QStringLiteral("0"));
        QCOMPARE(charts.monthly().labels().last(), QStringLiteral("Jan"));

        QSignalSpy changed(&charts, &CrmChartData::changed);
        // A check within the same day must not announce a change.
        DayWatch::instance().check();
        QCOMPARE(changed.count(), 0);
        // Ninety minutes later both the day and the month are new, and one signal covers both.
        now = QDateTime(QDate(2025, 2, 1), QTime(0, 30));
        DayWatch::instance().check();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(overdue(), QStringLiteral("1"));
        // Six months ending in February start in September: Sep, Oct, Nov, Dec, Jan, Fév.
        QCOMPARE(charts.monthly().labels().first(), QStringLiteral("Sep"));
        QCOMPARE(charts.monthly().labels().last(), QStringLiteral("Fév"));
    }
};

QUORVAL_TEST_MAIN(TestCrmBoardCharts)
#include "test_crm_board_charts.moc"
