// The onboarding and legal notice screens offscreen, with the real router,
// onboarding flag and preferences file.

#include "core/platform/preferences.h"
#include "core/services/onboarding_cache.h"
#include "qml_window.h"
#include "support/test_main.h"
#include "ui/router.h"
#include "ui/theme.h"

#include <QDate>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be imported in the executable that uses it, or the "import
// Quorval" in the snippets below finds no module.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

const QByteArray kOnboarding = "import Quorval\nOnboardingScreen {}";
const QByteArray kLegal = "import Quorval\nLegalScreen {}";

// A signed-out user: the redirect reads only the onboarding flag.
void signedOutRouter()
{
    Router::instance().reset();
    // The lambda calls hasSeen() each time it runs instead of capturing a value, so the same
    // source gives a new answer once a test has skipped or finished the onboarding.
    Router::instance().setRedirectSource([] {
        return RedirectState{false, false, OnboardingCache::hasSeen()};
    });
    Router::instance().go(QStringLiteral("/onboarding"));
}

QString buttonText(QmlWindow& w)
{
    return w.find("nextButton")->property("text").toString();
}

QColor buttonColour(QmlWindow& w)
{
    return w.find("nextButton")->property("containerColor").value<QColor>();
}

int pageIndex(QmlWindow& w)
{
    return w.root()->property("currentIndex").toInt();
}

} // namespace

// Runs each screen in a QmlWindow, clicks or drags its items, and checks the effect through the
// router's location and the onboarding flag. The router, the flag and the preferences are shared
// by the whole process, so init() sets them up again before each test and cleanup() resets them.
// Tests that need another starting point, such as the legal notice ones, replace that state before
// they open their window.
class TestScreens : public QObject {
    Q_OBJECT
    std::unique_ptr<TempPreferences> m_prefs;

private slots:
    // The order matters: the cache is initialised from the current preferences, and the router's
    // redirect then reads the cache.
    void init()
    {
        m_prefs = std::make_unique<TempPreferences>();
        OnboardingCache::init(Preferences::instance());
        signedOutRouter();
    }
    // Qt Test also calls this after a failed test, so a check that returns early does not leave
    // its route to the next test.
    void cleanup()
    {
        Router::instance().reset();
        Preferences::setFilePath(QString());
        m_prefs.reset();
    }

    void skipOnFirstPageLeadsToLoginForGood()
    {
        QVERIFY(!OnboardingCache::hasSeen());
        QCOMPARE(Router::instance().location(), QStringLiteral("/onboarding"));
        {
            // The inner block destroys the window before the restart is simulated below, so no
            // screen is alive while the router is reset.
            QmlWindow w(kOnboarding);
            QVERIFY2(w.ok(), qPrintable(w.errors()));
            QCOMPARE(pageIndex(w), 0);
            w.click(w.find("skipButton"));
            QCOMPARE(Router::instance().location(), QStringLiteral("/login"));
        }
        // Reads the stored entry through a separate QSettings, not through the cache, and compares
        // it as text, the form an INI file holds.
        QCOMPARE(QSettings(m_prefs->path(), QSettings::IniFormat).value("has_seen_onboard").toString(),
                 QStringLiteral("true"));

        // The next start, signed out, goes straight to the login screen.
        m_prefs->reopen();
        // Initialising again after the reopen makes the flag come from the preferences, not from
        // what the click left in memory.
        OnboardingCache::init(Preferences::instance());
        Router::instance().reset();
        Router::instance().setRedirectSource([] { return RedirectState{false, false, OnboardingCache::hasSeen()}; });
        Router::instance().go(QStringLiteral("/"));
        QCOMPARE(Router::instance().location(), QStringLiteral("/login"));
    }

    void nextThroughTheFourPagesThenStart()
    {
        QmlWindow w(kOnboarding);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        const QList<QColor> colours{QColor("#5B6EF5"), QColor("#4A90D9"), QColor("#10B981"), QColor("#8B5CF6")};
        // Pages 0 to 2 share the same label, and the click on page 2 brings the index to 3, the
        // last page.
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(buttonText(w), QStringLiteral("Suivant"));
            // The colour is polled, as it may settle some time after the page changes, while the
            // label must be right at once.
            QTRY_COMPARE(buttonColour(w), colours[page]);
            w.click(w.find("nextButton"));
            QCOMPARE(pageIndex(w), page + 1);
        }
        QCOMPARE(buttonText(w), QStringLiteral("Commencer →"));
        QTRY_COMPARE(buttonColour(w), colours[3]);
        QTRY_COMPARE(w.find("dot3")->property("width").toReal(), 24.0);
        // Three clicks have only turned pages. The fourth, on the same button, leaves the screen
        // and sets the flag.
        QCOMPARE(Router::instance().location(), QStringLiteral("/onboarding"));
        w.click(w.find("nextButton"));
        QCOMPARE(Router::instance().location(), QStringLiteral("/login"));
        QVERIFY(OnboardingCache::hasSeen());
    }

    void swipeBackFromTheLastPage()
    {
        QmlWindow w(kOnboarding);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        auto* pager = w.find("pager");
        pager->setProperty("currentIndex", 3);
        // The drag must start from a settled page: with a pager 400 wide, contentX has to reach
        // 1200.
        QTRY_COMPARE(pager->property("contentX").toReal(), 3 * pager->width());
        QCOMPARE(buttonText(w), QStringLiteral("Commencer →"));

        // Drag the page to the right by two thirds of its width.
        const QPoint start = pager->mapToScene(QPointF(pager->width() * 0.2, pager->height() / 2)).toPoint();
        QTest::mousePress(&w.window(), Qt::LeftButton, Qt::NoModifier, start);
        // Small timed moves make the pager see a drag. From 20% of the width, 66% more ends at
        // 86%, still inside the pager.
        for (int step = 1; step <= 20; ++step)
            QTest::mouseMove(&w.window(), start + QPoint(int(pager->width() * 0.66 * step / 20), 0), 10);
        QTest::mouseRelease(&w.window(), Qt::LeftButton, Qt::NoModifier,
                            start + QPoint(int(pager->width() * 0.66), 0), 10);

        QTRY_COMPARE(pageIndex(w), 2);
        QCOMPARE(buttonText(w), QStringLiteral("Suivant"));
        QTRY_COMPARE(buttonColour(w), QColor("#10B981"));
        QTRY_COMPARE(w.find("dot2")->property("color").value<QColor>(), QColor("#10B981"));
        QTRY_COMPARE(w.find("dot3")->property("color").value<QColor>(), Theme::instance().outlineVariant());
        QCOMPARE(Router::instance().location(), QStringLiteral("/onboarding"));
    }

    void failedWriteStillLeadsToLogin()
    {
        UnwritablePreferences prefs;
        // The cache must be initialised again here, since init() tied it to the writable
        // preferences.
        OnboardingCache::init(Preferences::instance());

        LogCapture log;
        QmlWindow w(kOnboarding);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        w.click(w.find("skipButton"));
        QCOMPARE(log.count("[OnboardingCache]"), 1);
        // The flag holds in memory although the write failed, so the redirect sees the onboarding
        // as done.
        QVERIFY(OnboardingCache::hasSeen());
        QCOMPARE(Router::instance().location(), QStringLiteral("/login"));
    }

    void legalNoticeShowsItsSectionsAndOneYear()
    {
        Router::instance().reset();
        Router::instance().go(QStringLiteral("/legal"));
        QmlWindow w(kLegal);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        QVERIFY(!w.find("backButton")->isVisible()); // a page of the router of its own

        const QString year = QString::number(QDate::currentDate().year());
        const QString copyright = w.find("footerCopyright")->property("text").toString();
        const QString updated = w.find("footerUpdated")->property("text").toString();
        QVERIFY2(copyright.contains(year) && updated.contains(year), qPrintable(copyright + " / " + updated));

        QStringList titles;
        // A std::function, because the lambda calls itself by name. It adds an item before its
        // children, so the titles come out in tree order.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            // Matching the class by name also takes types derived from QQuickPane, and the second
            // test drops panes that have no title property.
            if (item->inherits("QQuickPane") && item->property("title").isValid())
                titles << item->property("title").toString();
            for (QQuickItem* child : item->childItems())
                collect(child);
        };
        collect(w.root());
        QCOMPARE(titles, (QStringList{"Éditeur", "Hébergement & sous-traitants", "Conditions générales d'utilisation",
                                      "Politique de confidentialité (RGPD)", "Propriété intellectuelle",
                                      "Loi applicable & juridiction"}));
    }

    void legalNoticeOverLoginReturnsWithTheBackArrow()
    {
        Router::instance().reset();
        Router::instance().go(QStringLiteral("/login"));
        // Pushed over the login page, not opened with go() as in the test above, so there is a
        // page to return to and the back button shows.
        Router::instance().push(QStringLiteral("/legal"));
        QmlWindow w(kLegal);
        QVERIFY2(w.ok(), qPrintable(w.errors()));
        auto* back = w.find("backButton");
        QVERIFY(back->isVisible());
        w.click(back);
        QCOMPARE(Router::instance().location(), QStringLiteral("/login"));
    }
};

QUORVAL_TEST_MAIN(TestScreens)
#include "test_screens.moc"
