/*
 * Runs the real root window, router and holders against a fake identity, temporary preferences and
 * a test peer in place of the daemon. A test changes m_account, which the root reads through a
 * callback, then calls the router to have it applied, and looks up items by objectName in the
 * topmost page. Pages and screens appear after the router's location has changed, so the lookups
 * retry. init() and cleanup() build and take down the whole set around each test, in an order that
 * matters.
 */
#include "core/platform/preferences.h"
#include "core/providers/auth_provider.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"
#include "core/timing.h"
#include "support/daemon_test_peer.h"
#include "support/fake_identity.h"
#include "support/qml_find.h"
#include "support/test_main.h"
#include "ui/pelumar_app.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtQml/QQmlExtensionPlugin>
#include <memory>

// A statically linked QML module has to be imported by its plugin class, or the linker may drop it
// and its types would be missing at run time.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

// The root window on the real router and holders: what it shows for each
// location, the shell's tabs and badges, and the focus flag.
class TestShell : public QObject {
    Q_OBJECT

    RedirectState m_account{true, false, false};
    // Each report of the focus callback is appended, so a test can check both the latest value and
    // that no further report came.
    QList<bool> m_focus;
    // Held by pointer so that each test gets new preferences and cleanup() can release them last.
    std::unique_ptr<TempPreferences> m_prefs;
    FakeIdentity m_identity;
    DaemonTestPeer m_peer;
    std::unique_ptr<PelumarApp> m_app;

    // Items by objectName, through the visual tree (loaded items have no
    // QObject parent to search).
    static QQuickItem* findIn(QQuickItem* root, const QString& name)
    {
        return QmlFind::item(root, name);
    }

    // Searches the top page only, so an item of a page underneath does not count as shown.
    QQuickItem* find(const QString& name) const { return findIn(topPage(), name); }

    QQuickItem* topPage() const
    {
        // The last visible match wins: childItems() lists siblings in stacking order, so at equal
        // z a later one is drawn over the earlier ones.
        QQuickItem* top = nullptr;
        for (QQuickItem* item : m_app->window()->contentItem()->childItems()) {
            if (item->objectName().startsWith(QLatin1String("page_")) && item->isVisible())
                top = item;
        }
        return top;
    }

    void click(QQuickItem* item)
    {
        // mouseClick() expects window coordinates, so the item's centre is mapped to the scene.
        // For a 100 by 40 item the local point is (50, 20).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre.toPoint());
    }

    // The root as main makes it.
    void makeRoot()
    {
        // The callback reads m_account at each call, so assigning the member is enough to change
        // the state the router sees at its next check.
        m_app = std::make_unique<PelumarApp>([this] { return m_account; }, nullptr,
                                             [this](bool focused) { m_focus << focused; });
    }

private Q_SLOTS:
    void init()
    {
        // Comes before the settings below are written, so that they go to the temporary
        // preferences.
        m_prefs = std::make_unique<TempPreferences>();
        // The link goes to the test peer once an account signs in.
        Preferences& prefs = Preferences::instance();
        prefs.setString(QStringLiteral("daemon_host"), m_peer.host());
        prefs.setInt(QStringLiteral("daemon_port"), m_peer.port());
        prefs.setBool(QStringLiteral("daemon_use_tls"), false);
        // The peer lives as long as the test class; replies scripted by an earlier test must not
        // answer this one.
        m_peer.clearScripts();
        // Loading, signed out, onboarding not seen: each test starts on the loading screen until
        // it sets another state.
        m_account = {true, false, false};
        m_focus.clear();
        Router::instance().reset();
        // As in main: the account holder first, then the registry.
        IdentityService::setInstance(&m_identity);
        HolderRegistry::instance().setAuth(std::make_unique<AuthProvider>());
        HolderRegistry::instance().build();
        makeRoot();
        QVERIFY(m_app->start());
        // Tests that click or wait for a frame need a window that is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    }

    void cleanup()
    {
        // The root goes first, while the router and the holders its pages use still exist. The
        // temporary preferences go last, after the holders.
        m_app.reset();
        Router::instance().reset();
        HolderRegistry::instance().tearDown();
        // The fake identity is a member shared by the tests, so the account signed in by one is
        // overwritten here.
        m_identity.signIn(QString(), QString());
        m_prefs.reset();
    }

    void theWindowIsPlacedAndStartsOnTheLoadingScreen()
    {
        QQuickWindow* window = m_app->window();
        QCOMPARE(window->title(), QStringLiteral("QUORVAL"));
        QCOMPARE(window->size(), QSize(1280, 800));
        QCOMPARE(window->minimumSize(), QSize(400, 300));
        QCOMPARE(Router::instance().location(), QStringLiteral("/loading"));
        QVERIFY(find(QStringLiteral("loadingScreen")));
        // The shell with its tabs must not be built while the account state is unknown.
        QVERIFY(!find(QStringLiteral("appShell")));
    }

    void theLogoIsReadOnceTheFirstFrameIsShown()
    {
        // A new root, looked at before any of its events has run.
        m_app.reset();
        // The router is a singleton and keeps its stack when the root is destroyed, so it is reset
        // by hand for the second root.
        Router::instance().reset();
        makeRoot();
        QVERIFY(m_app->start());
        int runs = 0;
        // Registered before the event loop has turned; the counter shows both that the work waits
        // and that it runs a single time.
        m_app->afterFirstFrame([&runs] { ++runs; });
        QQuickItem* logo = find(QStringLiteral("loadingLogo"));
        QVERIFY(logo);
        QQuickItem* image = findIn(logo, QStringLiteral("pelumarLogoImage"));
        QCOMPARE(logo->property("active").toBool(), false);
        QCOMPARE(image->property("status").toInt(), 0); // Image.Null: nothing read
        QCOMPARE(runs, 0);

        QTRY_VERIFY(m_app->window()->property("firstFrameShown").toBool());
        // Checked without a retry: by the time the property is true, the work has been run.
        QCOMPARE(runs, 1);
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        // Neither a later frame nor the time limit runs the work again.
        m_app->window()->update();
        // Waits for four times the scaled limit plus 50 ms, so that a timer still pending would
        // have fired. With a scaled limit of 20 ms this makes 130 ms.
        QTest::qWait(int(Timing::scaled(PelumarApp::kFirstFrameAtTheLatest).count()) * 4 + 50);
        QCOMPARE(runs, 1);
    }

    void onlyTheEagerHoldersExistBeforeAnyScreenAsks()
    {
        QStringList before = HolderRegistry::instance().createdHolders();
        // Sorted because this test is about which holders exist, not about their order.
        before.sort();
        QCOMPARE(before,
                 (QStringList{QStringLiteral("AuthProvider"), QStringLiteral("ChatProvider"),
                              QStringLiteral("DaemonProvider"), QStringLiteral("ThemeProvider")}));

        // The shell creates the sandbox and documents holders for its badges.
        m_account = {false, true, true};
        Router::instance().refresh();
        QCOMPARE(Router::instance().location(), QStringLiteral("/"));
        // The holders are read only once the shell is there, since building it is what creates the
        // two.
        QTRY_VERIFY(find(QStringLiteral("appShell")));
        const QStringList created = HolderRegistry::instance().createdHolders();
        QVERIFY(created.contains(QStringLiteral("SandboxProvider")));
        QVERIFY(created.contains(QStringLiteral("DevisProvider")));
    }

    void routesShowTheirScreens_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("inShell");
        QTest::newRow("home") << "/"
                              << "homeScreen" << true;
        QTest::newRow("catalogue") << "/catalogue"
                                   << "catalogueScreen" << true;
        QTest::newRow("treasury") << "/tresorerie"
                                  << "tresorerieScreen" << true;
        QTest::newRow("vault") << "/coffre"
                               << "coffreScreen" << true;
        QTest::newRow("contact") << "/crm/42"
                                 << "contactDetailScreen" << false;
        QTest::newRow("photo") << "/devis/from_image"
                               << "devisFromImageScreen" << false;
        QTest::newRow("onboarding") << "/onboarding"
                                    << "onboardingScreen" << false;
        QTest::newRow("legal") << "/legal"
                               << "legalScreen" << false;
        // An unknown location is not replaced: the page keeps its name "page_/nowhere" and shows a
        // placeholder.
        QTest::newRow("unknown") << "/nowhere"
                                 << "placeholder_Page introuvable" << false;
    }

    void routesShowTheirScreens()
    {
        QFETCH(QString, location);
        QFETCH(QString, shown);
        QFETCH(bool, inShell);
        // Signed in with the onboarding seen, so that none of the rows' locations is redirected.
        m_account = {false, true, true};
        Router::instance().go(location);
        // The page's name holds the location. Waiting for it first keeps the search below from
        // looking into the page that is being replaced.
        QTRY_COMPARE(topPage()->objectName(), QStringLiteral("page_") + location);
        QQuickItem* page = topPage();
        QTRY_VERIFY(findIn(page, shown));
        // The screen is present by now, so a missing shell is final and not just late.
        QCOMPARE(bool(findIn(page, QStringLiteral("appShell"))), inShell);
    }

    void badgesShowTheCounts()
    {
        m_account = {false, true, true};
        Router::instance().refresh();
        QTRY_VERIFY(find(QStringLiteral("appShell")));
        // Three overdue invoices with a client e-mail; one without, one paid
        // and one not yet due do not count.
        Json documents = Json::array();
        const auto invoice = [&](const char* id, const char* status, const char* email,
                                 qint64 due) {
            documents.push_back(Json{{"id", id},
                                     {"type_doc", "facture"},
                                     {"status", status},
                                     {"client_email", email},
                                     {"echeance_unix", due}});
        };
        // One day in the past. f6 gets thirty days more, which puts its due date 29 days ahead.
        const qint64 past = QDateTime::currentSecsSinceEpoch() - 86400;
        invoice("f1", "envoyée", "a@exemple.fr", past);
        // An invoice already marked late counts like a sent one whose date has passed: f1, f2 and
        // f3 make the 3 expected below.
        invoice("f2", "en_retard", "b@exemple.fr", past);
        invoice("f3", "envoyée", "c@exemple.fr", past);
        invoice("f4", "envoyée", "", past);
        invoice("f5", "payée", "d@exemple.fr", past);
        invoice("f6", "envoyée", "e@exemple.fr", past + 30 * 86400);
        // The reply is scripted before the sign-in, because the sign-in starts the link and the
        // documents may be asked for right after.
        m_peer.replyOk(QStringLiteral("devis.list"), Json{{"documents", documents}});
        m_identity.signIn(QStringLiteral("uid-1"));

        QTRY_VERIFY(find(QStringLiteral("navBadge0"))->isVisible());
        QCOMPARE(find(QStringLiteral("navBadge0"))->property("text").toString(),
                 QStringLiteral("3"));
        // A badge without a count exists but is hidden, so the item is found and its visibility is
        // checked.
        for (const char* hidden : {"navBadge1", "navBadge2", "navBadge3"})
            QVERIFY2(!find(QString::fromLatin1(hidden))->isVisible(), hidden);

        // Twelve files announced by the daemon.
        for (int i = 0; i < 12; ++i) {
            Json event = {{"event_type", "sandbox.file_changed"}, {"payload", {{"name", "f" + std::to_string(i)}}}};
            // The events go straight to the holder's handler and not through the peer. The names
            // f0 to f11 are all different, which gives twelve files.
            HolderRegistry::instance().sandbox()._handleFileEvent(event);
        }
        QTRY_VERIFY(find(QStringLiteral("navBadge2"))->isVisible());
        QCOMPARE(find(QStringLiteral("navBadge2"))->property("text").toString(),
                 QStringLiteral("12"));
    }

    void tabsShowTheSelectionAndReplaceTheLocation()
    {
        m_account = {false, true, true};
        Router& router = Router::instance();
        router.go(QStringLiteral("/devis"));
        QTRY_COMPARE(topPage()->objectName(), QStringLiteral("page_/devis"));
        // "/devis" has no tab of its own, so the first tab is marked.
        QCOMPARE(find(QStringLiteral("tab_0"))->property("selected").toBool(), true);

        click(find(QStringLiteral("tab_2")));
        // The location changes within the click; the page needs the retry that follows.
        QCOMPARE(router.location(), QStringLiteral("/sandbox"));
        QTRY_COMPARE(topPage()->objectName(), QStringLiteral("page_/sandbox"));
        QCOMPARE(find(QStringLiteral("tab_2"))->property("selected").toBool(), true);

        click(find(QStringLiteral("tab_0")));
        // The first tab leads to "/", not back to the "/devis" it was showing before.
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.stack().size(), 1);
    }

    // The window's bar is only made for the first message (the loading
    // screen's frame goes without it), then shows each message left by a
    // closing page over the page under it.
    void aClosingPageLeavesItsMessageOnTheWindow()
    {
        m_account = {false, true, true};
        Router& router = Router::instance();
        router.go(QStringLiteral("/"));
        // Reads the property anew at each call, as it is null until the first message.
        const auto bar = [this] { return m_app->window()->property("handoverSnack").value<QObject*>(); };
        // At the tests' time scale the bar's 4 s would be over before it is seen.
        const double scale = Timing::scale();
        Timing::setScale(1.0);
        // A failed check returns from the function at once; the guard restores the scale in that
        // case too, so later tests keep their speed.
        const auto restore = qScopeGuard([scale] { Timing::setScale(scale); });
        QVERIFY(!bar());

        // The first round has the bar made, the second has it show a new text.
        for (const QString& message : {QStringLiteral("Devis enregistré"), QStringLiteral("Supprimé")}) {
            router.push(QStringLiteral("/legal"));
            QTRY_COMPARE(topPage()->objectName(), QStringLiteral("page_/legal"));
            // The message travels as the result of the pop: the window takes the text from "snack"
            // and the look from "tone".
            router.pop(QVariantMap{{QStringLiteral("snack"), message},
                                   {QStringLiteral("tone"), QStringLiteral("success")}});
            QTRY_COMPARE(topPage()->objectName(), QStringLiteral("page_/"));
            QVERIFY(bar());
            QCOMPARE(bar()->property("text").toString(), message);
            QCOMPARE(bar()->property("tone").toString(), QStringLiteral("success"));
            QTRY_VERIFY(bar()->property("opened").toBool());
        }
        // A result without a message shows nothing new.
        QObject* const shown = bar();
        router.push(QStringLiteral("/legal"));
        router.pop(QVariantMap{{QStringLiteral("snack"), QString()}});
        // An empty message neither replaces the bar nor clears the last text.
        QCOMPARE(bar(), shown);
        QCOMPARE(bar()->property("text").toString(), QStringLiteral("Supprimé"));
    }

    void focusFlagFollowsTheWindow()
    {
        QQuickWindow* window = m_app->window();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTRY_COMPARE(m_focus.last(), true);

        // The lifecycle reports the offscreen platform cannot produce itself.
        const QList<Qt::ApplicationState> away{Qt::ApplicationInactive, Qt::ApplicationHidden,
                                               Qt::ApplicationSuspended};
        for (Qt::ApplicationState state : away) {
            // Returning to the active state before each report makes every false come from its own
            // change, not from the one before.
            Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
            QCOMPARE(m_focus.last(), true);
            Q_EMIT qGuiApp->applicationStateChanged(state);
            // Checked without a retry: the callback runs within the emit.
            QCOMPARE(m_focus.last(), false);
        }

        // Once the root is gone, reports no longer reach the flag.
        const qsizetype before = m_focus.size();
        m_app.reset();
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The signal belongs to the application and outlives the root, so a connection left behind
        // would add an entry here.
        QCOMPARE(m_focus.size(), before);
    }
};

QUORVAL_TEST_MAIN(TestShell)
#include "test_shell.moc"
