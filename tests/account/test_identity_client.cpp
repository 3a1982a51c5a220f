/*
 * Runs IdentityClient through sign-up, sign-in, token refresh, renewal, sign-out and session
 * restore against the auth emulator, with a loopback stub for odd replies and failing token calls.
 * Accounts are reset once, before the first test, so they last from one test to the next and tests
 * that create accounts use addresses of their own. Meanwhile m_log captures the log and m_secrets
 * gathers the password and the tokens the tests obtain; the two are compared after the last test.
 * Signal spies count what each step reports, and codeOf turns a failed task into its error code.
 */
#include "core/platform/identity_client.h"
#include "core/platform/jwt.h"
#include "core/timing.h"
#include "support/task_wait.h"
#include "support/fixtures/emulators.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTimer>

namespace {
// The spaces belong to the password. Accounts created directly in the emulator with it are later
// signed in to through the client, so a client that trimmed its input would be refused.
const QString kPassword = QStringLiteral("s3cret pass ");

// For tasks that should succeed: a failure leaves here as an exception, whereas codeOf turns an
// IdentityError into text to compare.
template <class T>
T await(QCoro::Task<T> task)
{
    return TaskWait::result(std::move(task));
}

// The error code a task ends with ("" when it succeeds).
template <class T>
QString codeOf(QCoro::Task<T> task)
{
    try {
        TaskWait::result(std::move(task));
    } catch (const IdentityError& e) {
        // Other exception types are not caught, so a failure that is not an IdentityError cannot
        // pass for an error code.
        return e.code();
    }
    // A task that wrongly succeeds gives an empty string, which matches no expected code and so
    // fails the comparison.
    return {};
}

// Both service addresses get the same URL, so a single stub receives account calls and token calls
// alike.
IdentityEndpoints endpointsAt(const QUrl& url)
{
    return {QStringLiteral("test-key"), url, url};
}
} // namespace

class TestIdentityClient : public QObject {
    Q_OBJECT
    LogCapture m_log;
    // Tests append the tokens they receive. Qt Test runs all slots on one object, so the list is
    // still complete at cleanup. A new test that obtains a token should add it here, or the log
    // check will not cover it.
    QStringList m_secrets{kPassword};

private Q_SLOTS:
    // Runs once, before all tests. The account made here is the known address that the sign-in
    // failure rows rely on.
    void initTestCase()
    {
        QVERIFY(Emulators::resetAuth());
        QVERIFY(!Emulators::createAccount(QStringLiteral("known@quorval.test"), kPassword).isEmpty());
    }

    void cleanupTestCase()
    {
        // No log line ever carries a password or a token.
        for (const QString& line : m_log.lines()) {
            // Compares every captured line with every secret, and prints the offending line on a
            // match.
            for (const QString& secret : m_secrets)
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
    }

    void restMessagesMapToErrorCodes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        // The messages do not share one shape: WEAK_PASSWORD is followed by an explanation, and
        // the API key message is a plain sentence. The last row stands for a message the mapping
        // does not know, which has to fall back to internal-error.
        const QList<std::pair<const char*, const char*>> rows = {
            {"EMAIL_NOT_FOUND", "user-not-found"},
            {"INVALID_PASSWORD", "wrong-password"},
            {"INVALID_LOGIN_CREDENTIALS", "invalid-credential"},
            {"INVALID_EMAIL", "invalid-email"},
            {"USER_DISABLED", "user-disabled"},
            {"TOO_MANY_ATTEMPTS_TRY_LATER", "too-many-requests"},
            {"EMAIL_EXISTS", "email-already-in-use"},
            {"WEAK_PASSWORD : Password should be at least 6 characters", "weak-password"},
            {"OPERATION_NOT_ALLOWED", "operation-not-allowed"},
            {"CONFIGURATION_NOT_FOUND", "unknown-error"},
            {"API key not valid. Please pass a valid API key.", "invalid-api-key"},
            {"TOKEN_EXPIRED", "user-token-expired"},
            {"INVALID_REFRESH_TOKEN", "invalid-user-token"},
            {"SOMETHING_NEW", "internal-error"},
        };
        for (const auto& [message, code] : rows)
            QTest::newRow(message) << QString::fromLatin1(message) << QString::fromLatin1(code);
    }

    void restMessagesMapToErrorCodes()
    {
        QFETCH(QString, message);
        QFETCH(QString, code);
        // The mapping is called directly as a static function, so these rows need no client and no
        // service.
        QCOMPARE(IdentityClient::errorCodeFor(message), code);
    }

    void signUpThenSignInGiveTheSameAccount()
    {
        IdentityClient first(Emulators::identityEndpoints(), {});
        // The spies are attached before the sign-up, so the counts of one below cover everything
        // this client has emitted.
        QSignalSpy accountChanges(&first, &IdentityService::accountStateChanged);
        QSignalSpy tokenChanges(&first, &IdentityService::idTokenChanged);
        const IdentityCredential created =
            await(first.createUserWithEmailAndPassword(QStringLiteral("new@quorval.test"), kPassword));
        QVERIFY(created.user);
        QCOMPARE(created.user->email, QStringLiteral("new@quorval.test"));
        QVERIFY(created.user->creationTime.isValid());
        QCOMPARE(first.currentUid(), created.user->uid);
        QCOMPARE(accountChanges.count(), 1);
        QCOMPARE(tokenChanges.count(), 1);

        // A separate client holds nothing from the first, so the matching uid and creation time
        // must come from the service.
        IdentityClient second(Emulators::identityEndpoints(), {});
        const IdentityUser signedIn =
            await(second.signInWithEmailAndPassword(QStringLiteral("new@quorval.test"), kPassword));
        QCOMPARE(signedIn.uid, created.user->uid);
        QCOMPARE(signedIn.creationTime, created.user->creationTime);

        const QString token = await(second.idToken(false));
        m_secrets << token;
        const auto payload = Jwt::payload(token);
        QVERIFY(payload);
        // The uid inside the token must match the one in the sign-in reply, as they reach the
        // client by different routes.
        QCOMPARE(JsonUtil::textOr(*payload, "user_id"), signedIn.uid);
        // The cached token stays for the next reader.
        QCOMPARE(await(second.idToken(false)), token);

        // A forced refresh goes to the token interface and returns the fresh
        // token to its caller only: the token-change stream hears nothing.
        QSignalSpy refreshed(&second, &IdentityService::idTokenChanged);
        // Both refreshes are started before either is awaited. QCoro tasks begin running when
        // called, so the second request finds the first still under way and can share its result.
        auto forced = second.idToken(true);
        auto concurrent = second.idToken(true);
        const QString fresh = await(std::move(forced));
        m_secrets << fresh;
        QCOMPARE(await(std::move(concurrent)), fresh); // one exchange for both
        // An unforced read now gives the refreshed token, which shows that the refresh also
        // replaced the cached one.
        QCOMPARE(await(second.idToken(false)), fresh);
        QCOMPARE(refreshed.count(), 0);
        QCOMPARE(second.currentUid(), signedIn.uid);
    }

    // Production projects answer INVALID_LOGIN_CREDENTIALS for both a wrong
    // e-mail and a wrong password; older ones tell the two apart.
    void failuresCarryTheServiceCodes_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        const QString known = QStringLiteral("known@quorval.test");
        const QString unknown = QStringLiteral("nobody@quorval.test");
        QTest::newRow("privacy off, wrong password") << false << known << "wrong-one" << "wrong-password";
        QTest::newRow("privacy off, unknown e-mail") << false << unknown << kPassword << "user-not-found";
        // With privacy on, this row and the next expect the same code, so a caller cannot tell
        // whether the address exists. The same two inputs give different codes in the rows with
        // privacy off.
        QTest::newRow("privacy on, wrong password") << true << known << "wrong-one" << "invalid-credential";
        QTest::newRow("privacy on, unknown e-mail") << true << unknown << kPassword << "invalid-credential";
        QTest::newRow("malformed e-mail") << false << "no-at-sign" << kPassword << "invalid-email";
    }

    void failuresCarryTheServiceCodes()
    {
        QFETCH(bool, privacy);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        // The switch belongs to the emulator, not to the client, and outlasts this test, so each
        // row sets the value it needs before signing in.
        QVERIFY(Emulators::setEmailPrivacy(privacy));
        IdentityClient client(Emulators::identityEndpoints(), {});
        QSignalSpy accountChanges(&client, &IdentityService::accountStateChanged);
        QCOMPARE(codeOf(client.signInWithEmailAndPassword(email, password)), code);
        // A refused sign-in must leave no trace: no account signal and no current uid.
        QCOMPARE(accountChanges.count(), 0);
        QVERIFY(client.currentUid().isEmpty());
        // Switches privacy back off for the tests that follow.
        QVERIFY(Emulators::setEmailPrivacy(false));
    }

    void accountCreationFailures_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::newRow("taken") << "taken@quorval.test" << kPassword << "email-already-in-use";
        // Five characters, one short of the minimum of six that the WEAK_PASSWORD message above
        // states.
        QTest::newRow("weak") << "weak@quorval.test" << "12345" << "weak-password";
        QTest::newRow("malformed") << "taken.quorval.test" << kPassword << "invalid-email";
    }

    void accountCreationFailures()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        // The result is not checked on purpose: from the second row on, the account is still there
        // from the row before.
        Emulators::createAccount(QStringLiteral("taken@quorval.test"), kPassword);
        IdentityClient client(Emulators::identityEndpoints(), {});
        QCOMPARE(codeOf(client.createUserWithEmailAndPassword(email, password)), code);
    }

    void unreachableOrOddServicesAreFailuresNotCrashes_data()
    {
        QTest::addColumn<int>("status"); // 0: nobody listening
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("nobody listening") << 0 << QByteArray() << "network-request-failed";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>proxy</html>") << "internal-error";
        QTest::newRow("no account in the reply")
            << 200 << QByteArray(R"({"kind":"x"})") << "internal-error";
        QTest::newRow("error without message")
            << 500 << QByteArray(R"({"error":{}})") << "internal-error";
        // A parser that recursed once per bracket without a limit could exhaust the stack on
        // 100000 of them; the client has to report an error code instead.
        QTest::newRow("nested too deep") << 200 << QByteArray(100000, '[') << "internal-error";
        // One byte past the limit is enough. The expected code is that of a failed transfer, not
        // the internal-error given for a body that arrives but cannot be read.
        QTest::newRow("body over the size limit")
            << 200 << QByteArray(JsonLimits::kMaxMessageBytes + 1, ' ') << "network-request-failed";
    }

    void unreachableOrOddServicesAreFailuresNotCrashes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QUrl url;
        // Declared outside the branch so that the stub keeps listening until the sign-in below has
        // finished.
        std::unique_ptr<LoopbackHttpServer> stub;
        if (status == 0) {
            // Port 0 lets the system pick a free port. The server goes out of scope at the end of
            // this branch, so the port is closed again by the time the client connects to it.
            QTcpServer closed;
            closed.listen(QHostAddress::LocalHost, 0);
            url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        } else {
            stub = std::make_unique<LoopbackHttpServer>();
            stub->respond(status, body);
            url = stub->url();
        }
        IdentityClient client(endpointsAt(url), {});
        QCOMPARE(codeOf(client.signInWithEmailAndPassword(QStringLiteral("a@b.fr"), kPassword)), code);
        QVERIFY(client.currentUid().isEmpty());
    }

    void adminClaimComesBackInARealToken()
    {
        const QString uid = Emulators::createAccount(QStringLiteral("boss@quorval.test"), kPassword);
        QVERIFY(!uid.isEmpty());
        IdentityClient client(Emulators::identityEndpoints(), {});
        await(client.signInWithEmailAndPassword(QStringLiteral("boss@quorval.test"), kPassword));
        // This token was issued before the claim was set, which gives the baseline for the check
        // below.
        QVERIFY(!await(client.idTokenResult(false)).claims.contains("admin"));

        QVERIFY(Emulators::setCustomClaims(uid, R"({"admin":true})"));
        // Claims are written into a token when it is issued, so the refresh has to be forced; the
        // cached token would still lack admin.
        const IdTokenResult fresh = await(client.idTokenResult(true));
        m_secrets << fresh.token;
        // A missing claim falls back to an empty Json, which differs from true and fails the
        // check.
        QVERIFY(fresh.claims.value("admin", Json()) == Json(true));
    }

    void tokenIsRenewedBeforeItExpiresAndSaysSo()
    {
        Emulators::createAccount(QStringLiteral("early@quorval.test"), kPassword);
        IdentityClient client(Emulators::identityEndpoints(), {});
        // One hour of token life, renewed five minutes early: 0.33 s here.
        const double scale = Timing::scale();
        // Must be in force during the sign-in, which is when the renewal delay is set: 3600 s less
        // 300 s is 3300 s, times 0.0001 is 0.33 s.
        Timing::setScale(0.0001);
        await(client.signInWithEmailAndPassword(QStringLiteral("early@quorval.test"), kPassword));
        // Restored before the wait, so the renewal that follows the first is planned at the usual
        // scale and does not add to the count of one.
        Timing::setScale(scale);
        const QString before = await(client.idToken(false));
        // Attached after the sign-in, so the signals of the sign-in itself are not counted.
        QSignalSpy renewed(&client, &IdentityService::idTokenChanged);
        QSignalSpy accountChanges(&client, &IdentityService::accountStateChanged);
        QVERIFY(renewed.wait(10000));
        QCOMPARE(renewed.count(), 1);
        QCOMPARE(accountChanges.count(), 0); // the same account
        QVERIFY(!client.currentUid().isEmpty());
        m_secrets << before << await(client.idToken(false));
    }

    void aFailedRenewalIsTriedAgainLater()
    {
        Emulators::createAccount(QStringLiteral("offline@quorval.test"), kPassword);
        LoopbackHttpServer down; // the token interface answers 503
        down.respond(503, QByteArray(R"({"error":{"message":"UNAVAILABLE"}})"));
        IdentityEndpoints endpoints = Emulators::identityEndpoints();
        // Replaces the token address alone: the sign-in still succeeds against the emulator, and
        // just the renewal meets the 503.
        endpoints.tokenUrl = down.url();
        IdentityClient client(endpoints, {});
        await(client.signInWithEmailAndPassword(QStringLiteral("offline@quorval.test"), kPassword));
        // Found by object name, so renaming the timer in the client breaks this test.
        QTimer* renewal = client.findChild<QTimer*>(QStringLiteral("tokenRenewal"));
        QVERIFY(renewal);
        QSignalSpy reports(&client, &IdentityService::idTokenChanged);
        // Makes the renewal due at once instead of near the end of the token's life. It also sets
        // the interval to 0, so the interval checked below must have been set again by the failed
        // attempt.
        renewal->start(0);
        // Spins the event loop until the log line appears. The log is what shows the attempt has
        // ended, since a failed renewal emits no token signal.
        QVERIFY(QTest::qWaitFor([&] {
            return m_log.contains(QStringLiteral("token renewal failed, tried again later"));
        }));
        QCOMPARE(reports.count(), 0);
        QVERIFY(renewal->isActive());
        // The retry waits kRenewalRetry after scaling, so the comparison holds at whatever scale
        // the tests run.
        QCOMPARE(renewal->interval(), int(Timing::scaled(IdentityClient::kRenewalRetry).count()));
        QVERIFY(!client.currentUid().isEmpty()); // a passing failure keeps the account
    }

    void signOutEndsTheSession()
    {
        Emulators::createAccount(QStringLiteral("leaving@quorval.test"), kPassword);
        IdentityClient client(Emulators::identityEndpoints(), {});
        await(client.signInWithEmailAndPassword(QStringLiteral("leaving@quorval.test"), kPassword));
        // Attached after the sign-in, so each count of one below belongs to the sign-out.
        QSignalSpy accountChanges(&client, &IdentityService::accountStateChanged);
        QSignalSpy tokenChanges(&client, &IdentityService::idTokenChanged);
        await(client.signOut());
        QCOMPARE(accountChanges.count(), 1);
        QCOMPARE(tokenChanges.count(), 1);
        QVERIFY(!client.currentUser());
        // The token cached before the sign-out must not be handed out any more; asking for it is
        // an error, not an empty token.
        QCOMPARE(codeOf(client.idToken(false)), QStringLiteral("no-current-user"));
    }

    // This test runs without a session bus: no keychain can be used.
    void withoutKeychainTheSessionIsNotKept()
    {
        Emulators::createAccount(QStringLiteral("nokeychain@quorval.test"), kPassword);
        const QString entry = QStringLiteral("test-no-keychain");
        {
            IdentityClient client(Emulators::identityEndpoints(), entry);
            await(client.signInWithEmailAndPassword(QStringLiteral("nokeychain@quorval.test"), kPassword));
            QVERIFY(!client.currentUid().isEmpty());
            // Waits for the keychain work to finish before the client is destroyed at the end of
            // this block; the log line checked next comes from that work.
            TaskWait::done(client.keychainIdle());
        }
        QVERIFY(m_log.contains(QStringLiteral("[IdentityClient] no usable keychain, the session is not kept")));

        // Uses the same entry name, so a session that had been stored would be found here.
        IdentityClient restarted(Emulators::identityEndpoints(), entry);
        // Not yet known differs from signed out: until restoreSession has run, the client does not
        // claim either.
        QVERIFY(!restarted.isAccountStateKnown());
        QSignalSpy accountChanges(&restarted, &IdentityService::accountStateChanged);
        await(restarted.restoreSession());
        QVERIFY(restarted.isAccountStateKnown());
        // The change is reported even though nothing was restored, so a listener waiting for the
        // first answer learns that nobody is signed in.
        QCOMPARE(accountChanges.count(), 1);
        QVERIFY(!restarted.currentUser());
    }
};

QUORVAL_TEST_MAIN(TestIdentityClient)
#include "test_identity_client.moc"
