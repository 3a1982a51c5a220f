/*
 * Opens the home screen in a real window and compares its texts, visibility and geometry, found by
 * object name, with figures worked out from scripted daemon replies. A test scripts the link's
 * peer first and calls openScreen() second, so that the holders find the replies when they read.
 * Values that travel over the link are awaited with QTRY, while those derived from one already
 * awaited are compared at once. Registry, router and clock are process-wide, so init() sets them
 * up for each test and cleanup() puts them back.
 */
#include "core/clock.h"
#include "core/platform/preferences.h"
#include "core/providers/chat_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/observation_provider.h"
#include "core/providers/update_provider.h"
#include "look/qml_window.h"
#include "support/json_compare.h"
#include "support/loopback_http_server.h"
#include "support/recording_launcher.h"
#include "support/registry_link.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// The home dashboard offscreen on the registry's holders (Europe/Paris, on
// 20 March 2025 at noon): every panel from scripted daemon replies, the
// panels that leave while the link is down, the observation cards, and the
// update notice shown, dismissed and not shown again for that version.
namespace {

// No zone is given, so this is noon in the process's local zone, and kNowS depends on that zone
// too.
const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0));
const qint64 kNowS = kNow.toSecsSinceEpoch();
constexpr qint64 kDay = 86400;
const QByteArray kScreen = "import Quorval\nHomeScreen {}";

// Quantity 1 at a tax rate of 0 makes the unit price the document's total, so a document of 640
// shows as 640,00 €.
Json line(double ttc)
{
    return Json::array({Json{{"designation", "x"}, {"quantite", 1}, {"prix_unitaire_ht", ttc}, {"taux_tva", 0}}});
}
// One date serves as issue date and last update, so a quote dated 20 days ago has also been
// unanswered for 20 days. Without a due date the key is left out rather than sent as null.
Json document(const char* id, const char* type, const char* status, double ttc, qint64 date,
              std::optional<qint64> due = std::nullopt)
{
    Json d{{"id", id}, {"type_doc", type}, {"status", status}, {"date_unix", date},
           {"updated_at_unix", date}, {"lignes", line(ttc)}};
    if (due)
        d["echeance_unix"] = *due;
    return d;
}
Json contact(const char* id, const char* first, const char* company, qint64 followup)
{
    return Json{{"id", id}, {"first_name", first}, {"last_name", "Martin"}, {"company", company},
                {"next_followup_unix", followup}};
}
Json task(const char* id, bool enabled, qint64 next)
{
    return Json{{"id", id}, {"name", std::string("Tâche ") + id}, {"schedule", "hourly"},
                {"enabled", enabled}, {"next_run_unix", next}};
}

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<RegistryLink> m_link;
    std::unique_ptr<LoopbackHttpServer> m_updates;
    std::unique_ptr<InstalledLauncher> m_launcher;
    // Built by openScreen() and not by init(), so that a test can script its replies first; it is
    // null until then, and find(), shown() and click() dereference it.
    std::unique_ptr<QmlWindow> m_window;

    QQuickItem* find(const QString& name) const { return m_window->need(name); }
    // False for a hidden item, for one under a hidden ancestor and for one that does not exist, so
    // !shown() holds whether a panel is hidden or was never created.
    bool shown(const QString& name) const
    {
        QQuickItem* item = m_window->find(name);
        for (; item; item = item->parentItem()) {
            if (!item->isVisible())
                return false;
        }
        // The loop leaves item null both when the name was not found and when the whole chain was
        // visible; the second lookup tells the two apart.
        return m_window->find(name) != nullptr;
    }
    QString text(const QString& name) const { return find(name)->property("text").toString(); }
    QString cardValue(const QString& card) const { return text(card + "Value"); }
    // A real click at the item's centre, once the layouts have placed it and
    // the panels' heights have settled.
    void click(QQuickItem* item)
    {
        QTRY_VERIFY(item->width() > 0 && item->height() > 0);
        QTest::qWait(100);
        // Local centre to scene coordinates, which the window's mouse events use: an unscaled item
        // of 200 by 40 placed at (30, 500) is clicked at (130, 520).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&m_window->window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // A kit button, as its own click reports it.
    void press(const QString& name) { QVERIFY(QMetaObject::invokeMethod(find(name), "clicked")); }
    DaemonProvider& daemon() { return HolderRegistry::instance().daemon(); }

    // The figures expected in the tests are worked out from these records. Call it before
    // openScreen() and on a ready link, because it ends by loading the sessions over that link.
    void scriptPopulatedAccount()
    {
        DaemonTestPeer& peer = m_link->peer;
        // Seen from 20 March, f1 falls on 18 March and f2 on 8 February, so the month card takes
        // 1500 alone and the chart both. f3 was due 45 days ago and is the overdue one; d1 is the
        // quote still waiting.
        Json documents = Json::array({
            document("f1", "facture", "payée", 1500, kNowS - 2 * kDay),
            document("f2", "facture", "payée", 900, kNowS - 40 * kDay),
            document("f3", "facture", "envoyée", 4200, kNowS - 60 * kDay, kNowS - 45 * kDay),
            document("d1", "devis", "envoyé", 640, kNowS - 20 * kDay),
        });
        peer.replyOk("devis.list", Json{{"documents", documents}});
        peer.replyOk("tresorerie.list", quotedJson("{'entries':[],'total_entrees':0,'total_sorties':0,'solde':2350.5,'count':0}"));
        // c4 in 2 hours, c1 in 30 and c3 in 47 lie within 48 hours and c2 is 31 days late, which
        // makes four follow-ups; c5, 10 days ahead, stays out.
        peer.replyOk("crm.list", Json{{"contacts", Json::array({
            contact("c1", "Léa", "Bati Sud", kNowS + 30 * 3600),
            contact("c2", "Paul", "", kNowS - 31 * kDay),
            contact("c3", "Inès", "Atelier Roux", kNowS + 47 * 3600),
            contact("c4", "Marc", "", kNowS + 2 * 3600),
            contact("c5", "Loin", "", kNowS + 10 * kDay),
        })}});
        // Task c has the earliest run but is disabled: if disabled tasks counted, it would come
        // first and the count would be 4.
        peer.replyOk("scheduler.list", Json{{"tasks", Json::array({task("a", true, kNowS + 3600),
                                                                    task("b", true, kNowS + 7200),
                                                                    task("c", false, kNowS + 60),
                                                                    task("d", true, kNowS + 9000)})}});
        peer.replyOk("sandbox.list", quotedJson("{'files':[{'name':'devis.html','path':'devis.html','size_bytes':2048,'icon_type':'html'},"
                                                "{'name':'clients.csv','path':'clients.csv','size_bytes':120,'icon_type':'csv'}]}"));
        peer.replyOk("config.get", quotedJson("{'browser_name':'Chromium','browser_status':'auto_detected'}"));
        peer.replyOk("profile.get", quotedJson("{'user_name':'Marc Dupont'}"));
        // s1 was updated 300 seconds ago, s2 is the active one and has no title, s3 is the newest
        // but holds no message; the session checks rest on these three cases.
        peer.replyOk("session.list", Json{{"active_id", "s2"}, {"sessions", Json::array({
            Json{{"id", "s1"}, {"title", "Devis cuisine"}, {"updated_at", kNowS - 300}, {"message_count", 6}},
            Json{{"id", "s2"}, {"updated_at", kNowS - 2 * kDay}, {"message_count", 2}},
            Json{{"id", "s3"}, {"title", "Vide"}, {"updated_at", kNowS}, {"message_count", 0}},
        })}});
        TaskWait::result(daemon().loadSessions());
    }

    void openScreen()
    {
        m_window = std::make_unique<QmlWindow>(kScreen, 900, 2400);
        QVERIFY2(m_window->ok(), qPrintable(m_window->errors()));
    }

private Q_SLOTS:
    void initTestCase() { RegistryLink warmUp; }

    void init()
    {
        Router::instance().reset();
        // A signed-in account that has seen the onboarding: the shell's routes.
        Router::instance().setRedirectSource([] { return RedirectState{false, true, true}; });
        m_link = std::make_unique<RegistryLink>();
        QVERIFY(m_link->ready);
        Clock::setNowSource([] { return kNow; });
        m_updates = std::make_unique<LoopbackHttpServer>();
        m_updates->respond(200, "{\"version\":\"0.4.0\"}");
        // Opening the screen sends the update request, so the endpoint has to point at the local
        // server before a test calls openScreen().
        HolderRegistry::instance().setUpdateEndpoint(m_updates->url());
        m_launcher = std::make_unique<InstalledLauncher>();
    }
    void cleanup()
    {
        // The window goes first, while the holders its items are bound to still exist; further
        // down, the endpoint is cleared before the server behind it is destroyed.
        m_window.reset();
        m_link.reset();
        HolderRegistry::instance().setUpdateEndpoint(QUrl());
        m_launcher.reset();
        m_updates.reset();
        Clock::setNowSource(nullptr);
        Router::instance().setRedirectSource(nullptr);
        Router::instance().reset();
    }

    void everyPanelOnline()
    {
        scriptPopulatedAccount();
        openScreen();
        QTRY_COMPARE(text("firstName"), QStringLiteral("Marc Dupont"));
        QCOMPARE(text("avatarInitials"), QStringLiteral("MD"));

        // Status row.
        QCOMPARE(cardValue("statusDaemon"), QStringLiteral("Connecté"));
        QVERIFY(!shown("statusDaemonAction"));
        QTRY_COMPARE(cardValue("statusBrowser"), QStringLiteral("Chromium"));
        QTRY_COMPARE(cardValue("statusFiles"), QStringLiteral("2 fichiers"));
        QVERIFY(!shown("statusFilesBadge"));

        // Indicators: this month's paid invoice only; the chart has both.
        QTRY_COMPARE(cardValue("kpiMonth"), QStringLiteral("1\u202F500,00\u00A0€"));
        QCOMPARE(text("kpiMonthSubtitle"), QStringLiteral("mars 2025"));
        // Two decimals, a narrow no-break space between the thousands and a no-break space before
        // the euro sign; an ordinary space in the expected text would fail the comparison.
        QTRY_COMPARE(cardValue("kpiSolde"), QStringLiteral("2\u202F350,50\u00A0€"));
        QCOMPARE(text("kpiSoldeSubtitle"), QStringLiteral("Solde positif"));
        QCOMPARE(cardValue("kpiDevis"), QStringLiteral("1"));
        QCOMPARE(text("kpiDevisSubtitle"), QStringLiteral("640,00\u00A0€"));
        QCOMPARE(cardValue("kpiRetard"), QStringLiteral("1"));
        QCOMPARE(text("kpiRetardSubtitle"), QStringLiteral("4\u202F200,00\u00A0€"));
        QVERIFY(shown("chartPanel"));
        // The chart: the kit's bars on a scale to 1.25 × 1 500 over a plot
        // 160 high; pointing at a bar shows its value on a primary pill.
        QQuickItem* chart = find("revenueChart");
        QQuickItem* march = QmlWindow::findIn(chart, "bar0_5");
        // Index 5 is March: 1500 on a scale to 1875 over a height of 160 gives 1500 / 1875 × 160 =
        // 128. February, at index 4, gives 900 / 1875 × 160 = 76.8, rounded to 77.
        QTRY_COMPARE(qRound(march->height()), 128);
        QTRY_COMPARE(qRound(QmlWindow::findIn(chart, "bar0_4")->height()), 77);
        // Index 3 is January, the month of f3, which is not paid and so adds nothing to the bar.
        QCOMPARE(QmlWindow::findIn(chart, "bar0_3")->height(), 0.0);
        QQuickItem* tip = QmlWindow::findIn(march, "barTip");
        QVERIFY(!tip->isVisible());
        QTest::mouseMove(&m_window->window(),
                         march->mapToScene(QPointF(march->width() / 2, march->height() / 2)).toPoint());
        QTRY_VERIFY(tip->isVisible());
        // The pill rounds to whole thousands, so 1500 reads as 2 k € although the month card shows
        // the exact amount.
        QCOMPARE(tip->property("text").toString(), QStringLiteral("2\u00A0k\u00A0€"));
        QCOMPARE(tip->property("textColor").value<QColor>(), Theme::instance().onPrimary());

        // Observations: the overdue invoice (critical), the quote, the follow-up.
        QTRY_COMPARE(text("observationHeadline"), QStringLiteral("3 alertes à traiter"));
        // d1 was last updated 20 days ago, past the limit of 14; the cards come in the order
        // invoice, quote, follow-up, which puts it at index 1.
        QCOMPARE(QmlFind::item(find("observationCard1"), "observationTitle")->property("text").toString(),
                 QStringLiteral("1 devis sans réponse depuis 14 jours ou plus"));
        press("observationDismiss1");
        QTRY_COMPARE(text("observationHeadline"), QStringLiteral("2 alertes à traiter"));
        // With the quote gone the follow-up moves up to index 1, so it is the last index that
        // disappears.
        QTRY_VERIFY(!m_window->find("observationCard2"));
        click(find("observationOpen0"));
        // The window holds the home screen alone, so a change of route leaves its items in place
        // and the test can go on using them.
        QCOMPARE(Router::instance().location(), QStringLiteral("/devis"));
        // Without the critical one, the follow-up is a point to watch.
        press("observationDismiss0");
        QTRY_COMPARE(text("observationHeadline"), QStringLiteral("1 point à surveiller"));

        // Quick actions, not the connect button.
        QVERIFY(shown("actionCoffre"));
        QVERIFY(!shown("connectButton"));

        // Today: four follow-ups within 48 hours, overdue first; three tasks.
        QTRY_COMPARE(text("followupHeaderCount"), QStringLiteral("4"));
        QCOMPARE(QmlFind::item(find("followupTile0"), "followupName")->property("text").toString(),
                 QStringLiteral("Paul Martin"));
        QCOMPARE(QmlFind::item(find("followupTile0"), "followupLabel")->property("text").toString(),
                 QStringLiteral("\u26A0 En retard"));
        QVERIFY(!m_window->find("followupTile3"));
        QCOMPARE(text("followupMore"), QStringLiteral("+ 1 contact…"));
        QTRY_COMPARE(text("taskHeaderCount"), QStringLiteral("3"));
        QCOMPARE(QmlFind::item(find("taskTile0"), "taskName")->property("text").toString(),
                 QStringLiteral("Tâche a"));
        QCOMPARE(text("taskMore"), QStringLiteral("+ 1 tâche…"));

        // Sessions: the empty newest one skipped, the untitled one named.
        QTRY_VERIFY(shown("sessionCard1"));
        QCOMPARE(QmlFind::item(find("sessionCard0"), "sessionTitle")->property("text").toString(),
                 QStringLiteral("Devis cuisine"));
        QCOMPARE(QmlFind::item(find("sessionCard0"), "sessionWhen")->property("text").toString(),
                 QStringLiteral("Il y a 5 min"));
        QCOMPARE(QmlFind::item(find("sessionCard1"), "sessionTitle")->property("text").toString(),
                 QStringLiteral("Conversation"));
        QCOMPARE(find("sessionCard1")->property("active").toBool(), true);
        QVERIFY(!m_window->find("sessionCard2"));

        // Files.
        QCOMPARE(QmlFind::item(find("fileCard0"), "fileName")->property("text").toString(),
                 QStringLiteral("devis.html"));
        // A file the assistant makes: the badge shows from one unseen on.
        m_link->peer.pushEvent(QStringLiteral("sandbox.file_changed"), Json{{"name", "neuf.md"}});
        QTRY_VERIFY(shown("statusFilesBadge"));
        QCOMPARE(text("statusFilesBadge"), QStringLiteral("1"));
        // The scripted sandbox.list still names two files, so the third comes from the event.
        QCOMPARE(cardValue("statusFiles"), QStringLiteral("3 fichiers"));

        // A session's card switches the conversation, then opens the agents.
        const int switches = m_link->peer.countOf("session.switch");
        click(find("sessionOpen0"));
        QTRY_COMPARE(Router::instance().location(), QStringLiteral("/agents"));
        QCOMPARE(HolderRegistry::instance().chat().sessionId(), QStringLiteral("s1"));
        // After a round trip, a session.switch sent by the click would have reached the peer; the
        // unchanged count shows that the holder moved to s1 without that command.
        m_link->roundTrip();
        QCOMPARE(m_link->peer.countOf("session.switch"), switches);
    }

    void offlineOnlyTheLinkFreePanelsShow()
    {
        scriptPopulatedAccount();
        openScreen();
        // The panels are awaited while connected, so that their absence after the disconnect is
        // due to the link and not to replies that had yet to arrive.
        QTRY_COMPARE(cardValue("statusFiles"), QStringLiteral("2 fichiers"));
        QTRY_COMPARE(text("observationHeadline"), QStringLiteral("3 alertes à traiter"));
        QTRY_VERIFY(shown("todayPanel"));

        daemon().disconnect();
        QTRY_COMPARE(cardValue("statusDaemon"), QStringLiteral("Hors ligne"));
        QCOMPARE(text("statusDaemonAction"), QStringLiteral("Connecter"));
        for (const char* gone : {"kpiPanel", "chartPanel", "todayPanel", "recentSessions", "actionCrm"})
            QVERIFY2(!shown(gone), gone);
        for (const char* kept : {"observationPanel", "recentFiles", "connectButton", "greeting"})
            QVERIFY2(shown(kept), kept);

        // The status card connects again.
        click(find("statusDaemonTap"));
        QTRY_VERIFY_WITH_TIMEOUT(daemon().isConnected(), 10000);
        QTRY_VERIFY(shown("kpiPanel"));
        QVERIFY(!shown("connectButton"));
    }

    // config.get is the one reply scripted here, so the zeros and hidden panels below also rest on
    // what the peer answers to the other requests.
    void emptyAccount()
    {
        m_link->peer.replyOk("config.get", quotedJson("{'browser_status':'not_found'}"));
        openScreen();
        QTRY_COMPARE(cardValue("statusFiles"), QStringLiteral("0 fichiers"));
        QTRY_COMPARE(cardValue("statusBrowser"), QStringLiteral("Non trouvé"));
        click(find("statusBrowserTap"));
        QCOMPARE(Router::instance().location(), QStringLiteral("/settings"));
        QCOMPARE(text("firstName"), QStringLiteral("vous"));
        QTRY_COMPARE(cardValue("kpiRetard"), QStringLiteral("0"));
        QCOMPARE(text("kpiRetardSubtitle"), QStringLiteral("Tout est à jour"));
        QCOMPARE(text("kpiDevisSubtitle"), QStringLiteral("Aucun en attente"));
        // The link is up here: these panels hide for want of content, whereas the offline test
        // sees some of them hide for want of a link.
        for (const char* gone : {"observationPanel", "chartPanel", "todayPanel", "recentSessions",
                                 "recentFiles", "updateBanner"})
            QVERIFY2(!shown(gone), gone);
    }

    void updateNoticeShownDismissedAndNotShownAgain()
    {
        m_updates->respond(200, "{\"version\":\"0.5.0\",\"url_windows\":\"\",\"url\":\"https://dl.exemple.fr/quorval.exe\"}");
        openScreen();
        QTRY_VERIFY(shown("updateBanner"));
        QCOMPARE(text("updateText"), QStringLiteral("Nouvelle version 0.5.0 disponible"));
        press("downloadButton");
        QTRY_COMPARE(m_launcher->state->asked,
                     QStringList{"external https://dl.exemple.fr/quorval.exe"});
        press("updateCloseButton");
        QVERIFY(!shown("updateBanner"));
        // The dismissed version itself is stored, not a flag, which lets 0.6.0 through below while
        // 0.5.0 stays hidden.
        QCOMPARE(Preferences::instance().getString(UpdateProvider::kDismissedVersionKey),
                 QString("0.5.0"));

        // A later run: the same version stays hidden, the next one shows,
        // and without an address it offers no download.
        const auto nextRun = [this](const QByteArray& answer) {
            // Plays a restart: the window goes first, then the holders, then the identity is
            // installed again. The stored preferences and the endpoint set by init() have to
            // outlast this.
            m_window.reset();
            HolderRegistry::instance().tearDown();
            m_link->identity.install();
            QVERIFY(QTest::qWaitFor([this] { return daemon().isConnected(); }, 10000));
            m_updates->respond(200, answer);
            const int asked = m_updates->requestLines().size();
            openScreen();
            QTRY_COMPARE(m_updates->requestLines().size(), asked + 1);
        };
        nextRun("{\"version\":\"0.5.0\",\"url\":\"https://dl.exemple.fr/quorval.exe\"}");
        // The request has arrived, but its answer may still be on the way back; without the pause
        // the two checks could pass before the version had been judged.
        QTest::qWait(50);
        QVERIFY(!HolderRegistry::instance().update().updateAvailable());
        QVERIFY(!shown("updateBanner"));
        nextRun("{\"version\":\"0.6.0\"}");
        QTRY_VERIFY(shown("updateBanner"));
        QVERIFY(!shown("downloadButton"));
    }
};

QUORVAL_TEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
