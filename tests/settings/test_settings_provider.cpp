/*
 * Drives a SettingsProvider through its public methods against a scripted test peer and compares
 * the resulting state with the frames the peer received. Replies are scripted per method name,
 * then an operation is awaited with TaskWait, so a reply has to be in place before the call that
 * asks for it. A reply scripted later replaces the earlier one for that method, which is how a
 * test first loads a good state and then provokes a failure. Where the number or order of requests
 * matters, frames are counted from a mark taken beforehand.
 */
#include "core/providers/settings_provider.h"
#include "holder_fixture.h"
#include "support/test_main.h"
#include "support/readiness_waits.h"

namespace {

// Turns every single quote into a double one before parsing, so the JSON stays readable in C++
// literals. An apostrophe inside a value would therefore end the string early and cannot be used.
Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

// The holder made on a ready link, with its first load (started by the
// constructor) finished: an awaited refresh ends after it.
std::unique_ptr<SettingsProvider> loadedProvider(HolderFixture& f)
{
    // Replies the first load should see must be scripted before this point. The sequence leaves
    // two loads on the peer, the constructor's and this refresh, so tests compare request counts
    // with a mark instead of absolute numbers.
    auto provider = std::make_unique<SettingsProvider>(*f.daemon);
    TaskWait::result(provider->refresh());
    return provider;
}

// The connected baseline: both accounts authorized and one tool group disabled. The number 1 among
// the Google services is deliberate input for the conversion to text. Tests that skip this helper
// start with Google not authorized.
void scriptConnectedAccounts(DaemonPeer& peer)
{
    peer.replyOk("config.get", parse("{'browser_name':'Chromium','browser_status':'auto_detected',"
                                     "'browser_path':'/usr/bin/chromium','gemini_key_configured':true}"));
    peer.replyOk("google.status", parse("{'authorized':true,'authorized_services':[1,'gmail','calendar']}"));
    peer.replyOk("google.accounts_list",
                 parse("{'accounts':[{'id':'g1','email':'lea@example.fr','is_active':true}]}"));
    peer.replyOk("microsoft.status", parse("{'authorized':true}"));
    peer.replyOk("microsoft.accounts_list",
                 parse("{'accounts':[{'id':'m1','email':'lea@example.com','is_active':true}]}"));
    peer.replyOk("tools.prefs.get", parse("{'disabled_groups':['office_word']}"));
}

} // namespace

// Each test builds its own fixture and provider as locals, so no reply, frame or account state
// passes from one test to the next.
class TestSettingsProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void browserStatusFromWire_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<BrowserStatus>("status");
        QTest::newRow("configured") << "configured" << BrowserStatus::configured;
        QTest::newRow("auto_detected") << "auto_detected" << BrowserStatus::autoDetected;
        QTest::newRow("not_found") << "not_found" << BrowserStatus::notFound;
        QTest::newRow("path_invalid") << "path_invalid" << BrowserStatus::pathInvalid;
        // The comparison is case-sensitive and has no fallback to a near match. A word outside the
        // four wire forms, the empty one included, gives unknown and not an error.
        QTest::newRow("exact comparison") << "Configured" << BrowserStatus::unknown;
        QTest::newRow("camel case is not the wire form") << "autoDetected" << BrowserStatus::unknown;
        QTest::newRow("empty") << "" << BrowserStatus::unknown;
    }

    // Calls the static parser directly, so these rows need neither a link nor a provider.
    void browserStatusFromWire()
    {
        QFETCH(QString, wire);
        QFETCH(BrowserStatus, status);
        QCOMPARE(SettingsProvider::_parseStatus(wire), status);
    }

    void loadReadsTheWholeConfiguration()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        scriptConnectedAccounts(f.peer);
        // The mark is taken before the provider exists, so that the constructor's own load falls
        // inside the range examined below.
        const int from = f.peer.frames().size();
        auto p = loadedProvider(f);

        QCOMPARE(p->browserStatus(), BrowserStatus::autoDetected);
        QCOMPARE(p->browserName(), QStringLiteral("Chromium"));
        QVERIFY(!p->isLoading());
        QVERIFY(p->googleAuthorized());
        // Mixed values are each taken as text.
        QCOMPARE(p->authorizedServices(), (QSet<QString>{"1", "gmail", "calendar"}));
        QVERIFY(p->isServiceAuthorized("gmail"));
        // A service the reply did not list counts as not authorized, even though the account
        // itself is authorized.
        QVERIFY(!p->isServiceAuthorized("drive"));
        QCOMPARE(p->googleAccounts().size(), 1);
        QCOMPARE(p->googleAccounts().first().toMap().value("email").toString(), QStringLiteral("lea@example.fr"));
        QCOMPARE(p->googleAccounts().first().toMap().value("is_active").toBool(), true);
        QVERIFY(p->microsoftAuthorized());
        QCOMPARE(p->microsoftAccounts().first().toMap().value("id").toString(), QStringLiteral("m1"));
        // The wire names the disabled groups only. A group that is absent from that list, such as
        // office_excel here, is therefore enabled.
        QVERIFY(!p->isGroupEnabled("office_word"));
        QVERIFY(p->isGroupEnabled("office_excel"));

        // One request after the other, each with an empty object of params.
        const QStringList expected{"config.get", "browser.profile_status", "google.status",
                                   "google.accounts_list", "microsoft.status", "microsoft.accounts_list",
                                   "tools.prefs.get"};
        // Collects the first occurrence of each expected method. The two loads send the sequence
        // twice, and other traffic on the link is dropped by the filter, so what remains is the
        // order in which the steps first ran.
        QStringList methods;
        for (const QString& m : f.peer.methods().mid(from))
            if (expected.contains(m) && !methods.contains(m)) // the constructor's load, then the refresh
                methods << m;
        QCOMPARE(methods, expected);
        QCOMPARE_JSON(f.peer.frameOf("config.get", from)->at("params"), Json::object());
    }

    void failedConfigKeepsTheNameAndLoadsAgainOnTheNextNotification()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        scriptConnectedAccounts(f.peer);
        auto p = loadedProvider(f);

        // From here the peer refuses the configuration, while the other methods keep their good
        // replies. That separates the effect of one failed step from that of a failed load: the
        // status falls back to unknown, but the last known browser name survives.
        f.peer.replyError("config.get", QStringLiteral("Configuration illisible"));
        TaskWait::result(p->refresh());
        QCOMPARE(p->browserStatus(), BrowserStatus::unknown);
        QCOMPARE(p->browserName(), QStringLiteral("Chromium"));
        QVERIFY(!p->isLoading());
        QVERIFY(p->googleAuthorized()); // the later steps still ran

        f.peer.replyOk("config.get", parse("{'browser_name':'Firefox','browser_status':'configured'}"));
        // Counts from here on: the notification must add exactly one request. It only starts the
        // load and returns nothing to await, hence the wait on the status before the count is
        // compared.
        const int before = f.peer.countOf("config.get");
        f.notifyFromLink();
        QVERIFY(QTest::qWaitFor([&] { return p->browserStatus() == BrowserStatus::configured; }));
        QCOMPARE(f.peer.countOf("config.get"), before + 1);
        QCOMPARE(p->browserName(), QStringLiteral("Firefox"));

        // Known state: a notification loads nothing.
        f.notifyFromLink();
        // The awaited refresh also gives a load wrongly started by the notification time to show
        // up. With before at 3, the first notification made it 4 and this refresh makes it 5; a
        // load on the second notification would make it 6.
        TaskWait::result(p->refresh());
        QCOMPARE(f.peer.countOf("config.get"), before + 2);
    }

    // Replies of the wrong shape are failed steps with the step's failure
    // values, the load goes on, and nothing escapes the holder.
    void wrongShapedRepliesAreFailedSteps()
    {
        // The good state is loaded first, so each check below can tell a value that was kept from
        // one that was reset.
        HolderFixture f;
        QVERIFY(f.ready);
        scriptConnectedAccounts(f.peer);
        auto p = loadedProvider(f);

        // Capturing starts after the good load, so the count further down covers the single
        // refresh with the malformed replies.
        LogCapture log;
        // One bad member spoils the whole step: browser_status is well formed here, yet the status
        // must end as unknown and not as configured.
        f.peer.replyOk("config.get", parse("{'browser_name':5,'browser_status':'configured'}"));
        // The text 'yes' is not accepted as a boolean, and the valid services list beside it is
        // not applied either, which is why drive must not appear among the services.
        f.peer.replyOk("google.status", parse("{'authorized':'yes','authorized_services':['drive']}"));
        f.peer.replyOk("google.accounts_list", parse("{'accounts':{'id':'g2'}}"));
        f.peer.replyOk("microsoft.status", parse("{'authorized':1}"));
        // Here the list itself has the right type, but its element is text and not an object. That
        // is enough to reject the reply and keep the previous accounts.
        f.peer.replyOk("microsoft.accounts_list", parse("{'accounts':['m2']}"));
        f.peer.replyOk("tools.prefs.get", parse("{'disabled_groups':'office_excel'}"));
        TaskWait::result(p->refresh());

        QCOMPARE(p->browserStatus(), BrowserStatus::unknown);
        QCOMPARE(p->browserName(), QStringLiteral("Chromium"));
        QVERIFY(!p->isLoading());
        QVERIFY(p->googleAuthorized());                      // ignored failure: kept
        QCOMPARE(p->authorizedServices(), (QSet<QString>{"1", "gmail", "calendar"}));
        QCOMPARE(p->googleAccounts().size(), 1);             // kept
        // The two services differ on purpose in this table of results: after a bad status reply
        // Google keeps its authorization, while Microsoft drops to false.
        QVERIFY(!p->microsoftAuthorized());                  // any failure: false
        QCOMPARE(p->microsoftAccounts().size(), 1);          // kept
        QVERIFY(p->disabledGroups().isEmpty());              // any failure: empty
        // One line for each of the six malformed replies above. A step that stopped the load, or
        // one that failed without logging, would lower the count.
        QCOMPARE(log.count(QStringLiteral("[SettingsProvider] Réponse inattendue")), 6);

        // A result that is not an object at all.
        f.peer.replyOk("config.get", parse("['Chromium']"));
        TaskWait::result(p->refresh());
        QCOMPARE(p->browserStatus(), BrowserStatus::unknown);
        QVERIFY(!p->isLoading());
    }

    // Each row gives the peer's way of answering, the account list served afterwards, and the
    // three results: the returned value, the authorization and the error text. An empty error text
    // stands for no error at all.
    void addGoogleAccount_data()
    {
        QTest::addColumn<QString>("how");       // ok, error, nostatus
        QTest::addColumn<QByteArray>("reply");  // result, or the extra members without status
        QTest::addColumn<QByteArray>("accounts");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QString>("error");

        const QByteArray one = "{'accounts':[{'id':'g1','email':'lea@example.fr','is_active':true}]}";
        const QString fixed = QStringLiteral("Échec de la connexion Google.");
        QTest::newRow("added") << "ok" << QByteArray("{}") << one << true << true << "";
        // Success of the add and authorization are separate results. The call returns true because
        // the daemon accepted it, but with an empty account list the provider stays unauthorized.
        QTest::newRow("ok but no account listed")
            << "ok" << QByteArray("{}") << QByteArray("{'accounts':[]}") << true << false << "";
        // For this row the reply column holds the plain error text and not JSON, since it goes to
        // replyError unparsed.
        QTest::newRow("error reply") << "error" << QByteArray("Consentement refusé") << one << false << false
                                     << "Consentement refusé";
        // The fixed sentence is the fallback whenever no usable message comes back. The later rows
        // reach it through an error that is not an object and a message that is not text.
        QTest::newRow("no status, no error") << "nostatus" << QByteArray("{}") << one << false << false << fixed;
        QTest::newRow("other status with message")
            << "nostatus" << QByteArray("{'status':'pending','error':{'message':'Fenêtre fermée'}}") << one
            << false << false << "Fenêtre fermée";
        QTest::newRow("error not an object")
            << "nostatus" << QByteArray("{'error':'boom'}") << one << false << false << fixed;
        QTest::newRow("message not text")
            << "nostatus" << QByteArray("{'error':{'message':42}}") << one << false << false << fixed;
    }

    void addGoogleAccount()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, accounts);
        QFETCH(bool, added);
        QFETCH(bool, authorized);
        QFETCH(QString, error);

        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        QVERIFY(!p->googleAuthorized());

        // These replies are scripted after the first load, so they can only influence what the add
        // itself requests.
        f.peer.replyOk("google.accounts_list", parse(accounts.constData()));
        // The status deliberately says not authorized while the row "added" expects true: after an
        // add the authorization follows the listed accounts, and this reply supplies the services
        // alone.
        f.peer.replyOk("google.status", parse("{'authorized':false,'authorized_services':['gmail','drive']}"));
        if (how == "ok")
            f.peer.replyOk("google.account_add", parse(reply.constData()));
        else if (how == "error")
            f.peer.replyError("google.account_add", QString::fromUtf8(reply));
        else
            f.peer.replyWithoutStatus("google.account_add", parse(reply.constData()));

        // The flag is up only while the add runs, and is down again once the awaited call returns.
        // It is therefore sampled at each changed signal, which also proves that observers are
        // told about it.
        bool connectingSeen = false;
        QObject::connect(p.get(), &SettingsProvider::changed, p.get(),
                         [&] { connectingSeen |= p->googleConnecting(); });
        QCOMPARE(TaskWait::result(p->addGoogleAccount()), added);

        QVERIFY(connectingSeen);
        QVERIFY(!p->googleConnecting());
        QCOMPARE(p->googleAuthorized(), authorized);
        QCOMPARE(p->googleError().value_or(QString()), error);
        // value_or makes a missing error and an empty one look alike, so the presence of the value
        // is checked on its own.
        QCOMPARE(p->googleError().has_value(), !error.isEmpty());
        // After a successful add the services come from "google.status".
        QCOMPARE(p->isServiceAuthorized("drive"), added);
    }

    void accountAddWaitsForItsLongTimeOut()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        f.peer.replyNever("microsoft.account_add");
        // Made after the first load, so that load still runs with the ordinary waits and only the
        // add is shortened.
        ShortReadinessWaits shortWaits; // 360 s are 3.6 s here

        QCOMPARE(TaskWait::result(p->addMicrosoftAccount()), false);
        // The message names the nominal 360 seconds and not the shortened wait. A time-out also
        // lowers the connecting flag, so the user can try again.
        QCOMPARE(p->microsoftError().value_or(QString()), QStringLiteral("Timeout sur microsoft.account_add après 360s"));
        QVERIFY(!p->microsoftConnecting());
        QVERIFY(!p->microsoftAuthorized());
    }

    void accountOperationsWhileDisconnected()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        f.daemon->disconnect();
        QVERIFY(!f.daemon->isConnected());
        const int frames = f.peer.frames().size();
        // The spy is created after the disconnection, so a change signalled by the disconnection
        // itself is not counted against the operations.
        QSignalSpy changes(p.get(), &SettingsProvider::changed);

        // Without a link each operation must end at once: the adds and the toggle give false, no
        // frame is sent, no change is signalled and no error text is left behind. A wait here
        // would hang the page.
        QCOMPARE(TaskWait::result(p->addGoogleAccount()), false);
        QCOMPARE(TaskWait::result(p->addMicrosoftAccount()), false);
        QCOMPARE(TaskWait::result(p->toggleToolGroup("office_word", false)), false);
        TaskWait::result(p->removeGoogleAccount("g1"));
        TaskWait::result(p->switchMicrosoftAccount("m1"));
        TaskWait::result(p->refresh());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(f.peer.frames().size(), frames);
        QVERIFY(!p->googleError());
    }

    void removingTheLastAccount()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        scriptConnectedAccounts(f.peer);
        auto p = loadedProvider(f);
        // Only the account lists become empty; both status replies still say authorized. The false
        // values below thus show that an empty list outweighs the status.
        f.peer.replyOk("google.accounts_list", parse("{'accounts':[]}"));
        f.peer.replyOk("microsoft.accounts_list", parse("{'accounts':[]}"));

        TaskWait::result(p->removeGoogleAccount("g1"));
        QCOMPARE_JSON(f.peer.frameOf("google.account_remove")->at("params"), parse("{'id':'g1'}"));
        QVERIFY(!p->googleAuthorized());
        QVERIFY(p->authorizedServices().isEmpty());
        QVERIFY(p->googleAccounts().isEmpty());

        TaskWait::result(p->removeMicrosoftAccount("m1"));
        QVERIFY(!p->microsoftAuthorized());
        QVERIFY(p->microsoftAccounts().isEmpty());

        // A refused removal ends silently.
        f.peer.replyError("google.account_remove", QStringLiteral("Compte inconnu"));
        // Made after the successful removals, so it sees the refused one alone. With the lists
        // already empty the refusal must not signal a change.
        QSignalSpy changes(p.get(), &SettingsProvider::changed);
        TaskWait::result(p->removeGoogleAccount("g9"));
        QCOMPARE(changes.count(), 0);
    }

    void switchingAccounts()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        scriptConnectedAccounts(f.peer);
        auto p = loadedProvider(f);
        // The replies describe the state after the switch: g2 is active and the services differ
        // from those loaded before. Both the list and the status have to be read again for the
        // checks to pass.
        f.peer.replyOk("google.accounts_list",
                       parse("{'accounts':[{'id':'g1','is_active':false},{'id':'g2','is_active':true}]}"));
        f.peer.replyOk("google.status", parse("{'authorized':true,'authorized_services':['sheets']}"));

        TaskWait::result(p->switchGoogleAccount("g2"));
        QCOMPARE_JSON(f.peer.frameOf("google.account_switch")->at("params"), parse("{'id':'g2'}"));
        QCOMPARE(p->googleAccounts().size(), 2);
        QCOMPARE(p->authorizedServices(), QSet<QString>{"sheets"});

        // Unlike the Google switch, the Microsoft one does not ask for the status again, so the
        // count must stand still.
        const int statusRequests = f.peer.countOf("microsoft.status");
        TaskWait::result(p->switchMicrosoftAccount("m1"));
        QCOMPARE_JSON(f.peer.frameOf("microsoft.account_switch")->at("params"), parse("{'id':'m1'}"));
        QCOMPARE(f.peer.countOf("microsoft.status"), statusRequests); // no status request
    }

    void toolGroups()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);

        // The provider's own set of disabled groups follows each accepted toggle without a further
        // load: false adds the group, true takes it out again.
        QVERIFY(TaskWait::result(p->toggleToolGroup("office_word", false)));
        QCOMPARE_JSON(f.peer.frameOf("tools.prefs.set")->at("params"), parse("{'group':'office_word','enabled':false}"));
        QVERIFY(!p->isGroupEnabled("office_word"));
        QVERIFY(TaskWait::result(p->toggleToolGroup("office_word", true)));
        QVERIFY(p->isGroupEnabled("office_word"));

        // A refusal must leave the set alone. office_excel was enabled before the call and stays
        // so, with false as the only sign of the failure.
        f.peer.replyError("tools.prefs.set", QStringLiteral("Groupe inconnu"));
        QVERIFY(!TaskWait::result(p->toggleToolGroup("office_excel", false)));
        QVERIFY(p->isGroupEnabled("office_excel"));
    }

    // The holder follows the token reports of its own identity service here,
    // so that the link (which also follows them) stays as it is.
    void tokenReportsReloadOrClear()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Order matters: the fixture has connected with its own identity first, and this one is
        // installed before the provider is made. The provider then follows this account, while the
        // link keeps the earlier one.
        FakeIdentity account;
        account.signIn(QStringLiteral("uid-1"));
        account.install();
        scriptConnectedAccounts(f.peer);
        auto p = loadedProvider(f);

        // A renewal with the user still signed in loads everything again.
        const int before = f.peer.countOf("config.get");
        // The token report starts a load that nobody awaits. The explicit refresh ends after it,
        // and the two together account for the two additional configuration requests.
        account.changeToken(QStringLiteral("token-2"));
        TaskWait::result(p->refresh());
        QCOMPARE(f.peer.countOf("config.get"), before + 2);

        // An add is waiting when the user signs out: its flag stays, and so
        // does the last error text.
        f.peer.replyNever("google.account_add");
        f.peer.replyError("microsoft.account_add", QStringLiteral("Refusé"));
        QCOMPARE(TaskWait::result(p->addMicrosoftAccount()), false);
        // The task is kept in a variable because it never finishes here. The flag must be up as
        // soon as the call returns, before any reply could arrive.
        auto pendingAdd = p->addGoogleAccount();
        QVERIFY(p->googleConnecting());
        QSignalSpy changes(p.get(), &SettingsProvider::changed);
        // The clearing happens inside this call: the checks follow without a wait, and everything
        // is emptied under one changed signal, so observers never see half of it.
        account.signOut();

        QCOMPARE(changes.count(), 1);
        QCOMPARE(p->browserStatus(), BrowserStatus::unknown);
        QVERIFY(p->browserName().isEmpty());
        QVERIFY(!p->googleAuthorized());
        QVERIFY(p->authorizedServices().isEmpty());
        QVERIFY(p->googleAccounts().isEmpty());
        QVERIFY(!p->microsoftAuthorized());
        QVERIFY(p->microsoftAccounts().isEmpty());
        QVERIFY(p->disabledGroups().isEmpty());
        QVERIFY(p->googleConnecting());
        QCOMPARE(p->microsoftError().value_or(QString()), QStringLiteral("Refusé"));
    }
};

// The class carries Q_OBJECT inside a .cpp file, so its generated moc code has to be included
// after the definition.
QUORVAL_TEST_MAIN(TestSettingsProvider)
#include "test_settings_provider.moc"
