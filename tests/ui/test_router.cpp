/*
 * Checks navigation at two levels. The static functions are tested as tables: redirect() maps a
 * location and an account state to another location or to none, and match() maps a location and
 * its extra to a screen with arguments. The Router singleton is then driven through go, push, pop,
 * selectTab and refresh. Its location and stack change at once, while the page model catches up
 * later, so the checks on the model either retry or call syncPagesNow() first. The singleton is
 * shared, so it is reset around each test.
 */
#include "support/test_main.h"
#include "ui/router.h"

#include <QSignalSpy>

namespace {
// Stands for "no redirect" in the tables. It does not start with a slash, so it cannot be mistaken
// for one of the expected locations.
const QString kStay = QStringLiteral("(stay)");

RedirectState state(bool loading, bool signedIn, bool seen)
{
    return RedirectState{loading, signedIn, seen};
}
} // namespace

class TestRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both ends reset the router: a test starts from a known stack, and a redirect source that
    // refers to a test's local variable does not serve the next test.
    void init() { Router::instance().reset(); }
    void cleanup() { Router::instance().reset(); }

    void redirectRules_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<QString>("expected");

        // While the account state loads, everything leads to the loading screen.
        QTest::newRow("loading: home") << "/" << true << false << false << "/loading";
        QTest::newRow("loading: login") << "/login" << true << false << true << "/loading";
        QTest::newRow("loading: signed in deep") << "/crm/42" << true << true << true << "/loading";
        QTest::newRow("loading: loading stays") << "/loading" << true << false << false << kStay;
        // Signed out, first run.
        QTest::newRow("first run: loading") << "/loading" << false << false << false << "/onboarding";
        QTest::newRow("first run: login") << "/login" << false << false << false << "/onboarding";
        QTest::newRow("first run: onboarding stays") << "/onboarding" << false << false << false << kStay;
        // Signed out, onboarding seen.
        QTest::newRow("seen: loading") << "/loading" << false << false << true << "/login";
        QTest::newRow("seen: shell") << "/settings" << false << false << true << "/login";
        // Going to the legal notice while signed out leads to the login screen; it is opened by a
        // push instead, as redirectFollowsTheAccountState() does.
        QTest::newRow("seen: legal") << "/legal" << false << false << true << "/login";
        QTest::newRow("seen: login stays") << "/login" << false << false << true << kStay;
        // Having seen the onboarding does not close it: the user leaves it by an explicit go to
        // the login screen.
        QTest::newRow("seen: onboarding stays") << "/onboarding" << false << false << true << kStay;
        // Signed in.
        QTest::newRow("signed in: loading") << "/loading" << false << true << true << "/";
        // The seen flag is false here and still home is expected: once signed in, the onboarding
        // no longer matters.
        QTest::newRow("signed in: login") << "/login" << false << true << false << "/";
        QTest::newRow("signed in: contact 42 stays") << "/crm/42" << false << true << true << kStay;
        QTest::newRow("signed in: onboarding stays") << "/onboarding" << false << true << true << kStay;
        QTest::newRow("signed in: home stays") << "/" << false << true << true << kStay;
    }

    void redirectRules()
    {
        QFETCH(QString, location);
        QFETCH(bool, loading);
        QFETCH(bool, signedIn);
        QFETCH(bool, seen);
        QFETCH(QString, expected);
        const auto to = Router::redirect(location, state(loading, signedIn, seen));
        // An empty optional means the location is kept, which the tables write as kStay.
        QCOMPARE(to.value_or(kStay), expected);
    }

    void routeMatching_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QVariant>("extra");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("inShell");
        QTest::addColumn<QVariantMap>("arguments");

        const QVariantMap contact{{"id", "c7"}, {"company", "Menuiserie Roux"}};
        // The contact key is expected even without an extra, holding an invalid QVariant. The
        // whole map is compared, so a left-out key would fail the row.
        QTest::newRow("new devis, no extra")
            << "/devis/new" << QVariant() << "DevisFormScreen" << false
            << QVariantMap{{"typeDoc", "devis"}, {"contact", QVariant()}};
        QTest::newRow("new devis from a contact")
            << "/devis/new" << QVariant(QVariantMap{{"type_doc", "devis"}, {"contact", contact}})
            << "DevisFormScreen" << false
            << QVariantMap{{"typeDoc", "devis"}, {"contact", contact}};
        QTest::newRow("new facture, type alone")
            << "/devis/new" << QVariant(QVariantMap{{"type_doc", "facture"}}) << "DevisFormScreen"
            << false << QVariantMap{{"typeDoc", "facture"}, {"contact", QVariant()}};
        // A type that is not text falls back to "devis"; converting the number would have given
        // "3".
        QTest::newRow("new devis, type not text")
            << "/devis/new" << QVariant(QVariantMap{{"type_doc", 3}}) << "DevisFormScreen" << false
            << QVariantMap{{"typeDoc", "devis"}, {"contact", QVariant()}};
        // This path also fits the pattern of a document id, so the fixed route has to win over the
        // one with a parameter.
        QTest::newRow("from_image is not a document id")
            << "/devis/from_image" << QVariant() << "DevisFromImageContent" << false << QVariantMap{};
        // An existing document gets documentId and no contact key, unlike the new one above.
        QTest::newRow("existing devis")
            << "/devis/D-2025-014" << QVariant() << "DevisFormScreen" << false
            << QVariantMap{{"documentId", "D-2025-014"}, {"typeDoc", "devis"}};
        QTest::newRow("contact 42") << "/crm/42" << QVariant() << "ContactDetailScreen" << false
                                    << QVariantMap{{"contactId", "42"}};
        // The id is percent-decoded before it reaches the screen: "a%20b" becomes "a b".
        QTest::newRow("contact id is decoded")
            << "/crm/a%20b" << QVariant() << "ContactDetailScreen" << false
            << QVariantMap{{"contactId", "a b"}};
        QTest::newRow("crm list") << "/crm" << QVariant() << "CrmScreen" << true << QVariantMap{};
        QTest::newRow("home") << "/" << QVariant() << "HomeScreen" << true << QVariantMap{};
        // The query takes no part in the match and does not show up in the arguments either.
        QTest::newRow("query ignored") << "/devis?tab=2" << QVariant() << "DevisScreen" << true
                                       << QVariantMap{};
        QTest::newRow("loading") << "/loading" << QVariant() << "LoadingScreen" << false
                                 << QVariantMap{};
        QTest::newRow("legal") << "/legal" << QVariant() << "LegalScreen" << false << QVariantMap{};
    }

    void routeMatching()
    {
        QFETCH(QString, location);
        QFETCH(QVariant, extra);
        QFETCH(QString, screen);
        QFETCH(bool, inShell);
        QFETCH(QVariantMap, arguments);
        const auto found = Router::match(location, extra);
        // Stops the test function when nothing matched, before the optional is dereferenced below.
        QVERIFY(found);
        QCOMPARE(found->screen, screen);
        QCOMPARE(found->inShell, inShell);
        QCOMPARE(found->arguments, arguments);
    }

    void unknownLocationsMatchNothing_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("unknown") << "/nowhere";
        // The trailing slash leaves an empty id, which must open neither a contact nor the list.
        QTest::newRow("empty id") << "/crm/";
        QTest::newRow("too deep") << "/crm/42/notes";
        QTest::newRow("relative") << "crm";
    }

    void unknownLocationsMatchNothing()
    {
        QFETCH(QString, location);
        QVERIFY(!Router::match(location));
    }

    void selectedTabFollowsTheLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("tab");
        QTest::newRow("/") << "/" << 0;
        QTest::newRow("/agents") << "/agents" << 1;
        QTest::newRow("/sandbox") << "/sandbox" << 2;
        QTest::newRow("/settings") << "/settings" << 3;
        // The sections from here on have no tab of their own and are shown under the first one.
        QTest::newRow("/scheduler") << "/scheduler" << 0;
        QTest::newRow("/procedures") << "/procedures" << 0;
        QTest::newRow("/crm") << "/crm" << 0;
        QTest::newRow("/devis") << "/devis" << 0;
        QTest::newRow("/tresorerie") << "/tresorerie" << 0;
        QTest::newRow("/coffre") << "/coffre" << 0;
        QTest::newRow("/catalogue") << "/catalogue" << 0;
    }

    void selectedTabFollowsTheLocation()
    {
        QFETCH(QString, location);
        QFETCH(int, tab);
        Router& router = Router::instance();
        // The reset in init() left no redirect source, so the router goes to the location as
        // given.
        router.go(location);
        QCOMPARE(router.selectedTab(), tab);
    }

    void choosingATabReplacesTheLocation()
    {
        Router& router = Router::instance();
        router.go(QStringLiteral("/devis"));
        router.push(QStringLiteral("/devis/new"), QVariantMap{{"type_doc", "facture"}});
        // The push kept "/devis" under the form. Both entries must go when a tab is chosen, or a
        // later pop would bring the old section back.
        QCOMPARE(router.stack().size(), 2);

        router.selectTab(0);
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.stack().size(), 1);
        // The stack is already down to one entry; the page model follows later, hence the retry.
        QTRY_COMPARE(router.pages()->rowCount(), 1);

        router.selectTab(3);
        router.selectTab(3);  // already selected: still a plain replacement
        QCOMPARE(router.location(), QStringLiteral("/settings"));
        QCOMPARE(router.stack().size(), 1);
        QCOMPARE(router.selectedTab(), 3);
    }

    void goingToTheShownLocationKeepsItsPage()
    {
        Router& router = Router::instance();
        router.go(QStringLiteral("/"));
        // Brings the model up to date before the spy is attached, so that the first page's arrival
        // is not mixed with what is measured.
        router.syncPagesNow();
        QSignalSpy removed(router.pages(), &QAbstractItemModel::rowsRemoved);
        router.selectTab(0);
        // Without this forced update a count of 0 would prove nothing, as a removal might still be
        // pending.
        router.syncPagesNow();
        QCOMPARE(removed.count(), 0);
        router.selectTab(1);
        // A different tab does replace the page: one removal, and the new screen is at row 0.
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(router.pages()->pages().at(0).screen, QStringLiteral("AgentsScreen"));
    }

    void pushStacksAndPopReturnsAResult()
    {
        Router& router = Router::instance();
        router.go(QStringLiteral("/devis/new"));
        router.syncPagesNow();
        RoutePagesModel* pages = router.pages();
        // The spies are attached after the first page is in the model, so each count starts from
        // the push and the pop below.
        QSignalSpy inserted(pages, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(pages, &QAbstractItemModel::rowsRemoved);
        QSignalSpy popped(&router, &Router::popped);

        router.push(QStringLiteral("/crm/42"));
        QCOMPARE(router.location(), QStringLiteral("/crm/42"));
        QTRY_COMPARE(inserted.count(), 1);
        QCOMPARE(pages->pages().at(1).screen, QStringLiteral("ContactDetailScreen"));

        router.pop(QStringLiteral("ok"));
        QCOMPARE(router.location(), QStringLiteral("/devis/new"));
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(popped.count(), 1);
        // The signal carries the location that was closed, then the result given to pop().
        QCOMPARE(popped.at(0).at(0).toString(), QStringLiteral("/crm/42"));
        QCOMPARE(popped.at(0).at(1).toString(), QStringLiteral("ok"));

        router.pop();  // the last page stays
        QCOMPARE(router.location(), QStringLiteral("/devis/new"));
        // Still 1 from the earlier pop: a refused pop must not announce anything.
        QCOMPARE(popped.count(), 1);
    }

    void redirectFollowsTheAccountState()
    {
        Router& router = Router::instance();
        // The fields are isLoading, signedIn and hasSeenOnboarding, in that order.
        RedirectState account{true, false, false};
        // The source captures the local by reference, so each change to account below is seen at
        // the next refresh or navigation. Setting the source already applies the rules, as the
        // next check shows without a refresh.
        router.setRedirectSource([&account] { return account; });
        QCOMPARE(router.location(), QStringLiteral("/loading"));

        // First run: loading, then the onboarding, then the login screen.
        account.isLoading = false;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/onboarding"));
        // Set before the go: with the flag still false, "/login" would be sent back to
        // "/onboarding".
        account.hasSeenOnboarding = true;
        router.go(QStringLiteral("/login"));
        QCOMPARE(router.location(), QStringLiteral("/login"));

        // The login screen opens the legal notice above itself; a notification
        // that changes nothing for the login screen leaves it open.
        router.push(QStringLiteral("/legal"));
        // For this state redirect() sends "/legal" to "/login", as the table has it. The page
        // stays open, so a refresh does not judge a pushed page by its own location.
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/legal"));
        router.pop();

        // A signed-out user cannot reach the shell by "go".
        router.go(QStringLiteral("/settings"));
        QCOMPARE(router.location(), QStringLiteral("/login"));

        // Signing in: the loading screen, then home; the extra is not carried.
        account.isLoading = true;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/loading"));
        // From "/loading" a signed-in user is sent to "/", not to the "/settings" refused earlier.
        account = {false, true, true};
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/"));

        // A deep location stays; a sign-out closes what was stacked on it.
        router.go(QStringLiteral("/devis"));
        router.push(QStringLiteral("/crm/42"));
        router.refresh();
        // Nothing changed in the account, so the refresh keeps both entries.
        QCOMPARE(router.stack().size(), 2);
        account.signedIn = false;
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/login"));
        // The sign-out replaces the whole stack, so no pop can lead back to a page of the account.
        QCOMPARE(router.stack().size(), 1);
        QTRY_COMPARE(router.pages()->rowCount(), 1);
    }

    void withoutASourceNothingIsRedirected()
    {
        Router& router = Router::instance();
        // Depends on reset() having dropped the source set by the test before; with that one, a
        // signed-out state would lead to "/login".
        router.go(QStringLiteral("/settings"));
        router.refresh();
        QCOMPARE(router.location(), QStringLiteral("/settings"));
    }
};

QUORVAL_TEST_MAIN(TestRouter)
#include "test_router.moc"
