/*
 * Runs AuthProvider against local identity and document emulators, or against a silent loopback
 * server where the database must not answer. A test builds Services first, which installs the
 * global instances, then creates the provider, waits for it to settle, acts, and reads the stored
 * documents through a separate store. GatedIdentity holds back token results so that account
 * events finish out of order. The emulators keep their data between tests, so accounts use
 * different emails and settings that were changed are put back.
 */
#include "core/platform/document_store.h"
#include "core/platform/identity_client.h"
#include "core/providers/auth_provider.h"
#include "core/timing.h"
#include "support/task_wait.h"
#include "support/fixtures/emulators.h"
#include "support/loopback_http_server.h"
#include "support/readiness_waits.h"
#include "support/test_main.h"

#include <QCoroSignal>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>

namespace {
// cleanupTestCase searches the captured log for this text, so it must be something that no
// ordinary message contains.
const QString kPassword = QStringLiteral("pass word");
const QString kUsers = QStringLiteral("users");

// The real identity client, whose token answers can be held back: the
// token is taken from the service at once and handed over when the gate
// opens, so that an event's results arrive after later events.
class GatedIdentity : public IdentityService {
    Q_OBJECT
public:
    // Account events are passed on at once, even with the gate closed. Only token results wait, so
    // the provider starts handling an event on time and finishes it late.
    explicit GatedIdentity(IdentityClient* real) : m_real(real)
    {
        connect(real, &IdentityService::accountStateChanged, this, &IdentityService::accountStateChanged);
        connect(real, &IdentityService::idTokenChanged, this, &IdentityService::idTokenChanged);
    }
    void close() { m_closed = true; }
    void open()
    {
        // Cleared before the signal, so that a caller resumed by it can ask for another token
        // without being held again.
        m_closed = false;
        Q_EMIT opened();
    }
    QString currentUid() const override { return m_real->currentUid(); }
    std::optional<IdentityUser> currentUser() const override { return m_real->currentUser(); }
    QCoro::Task<QString> idToken(bool force) override
    {
        // The state is noted when the call starts: closing the gate later does not hold a call
        // already under way. A held call goes on with the first opened signal sent after it has
        // begun to wait.
        const bool held = m_closed;
        QString token = co_await m_real->idToken(force);
        if (held)
            co_await qCoro(this, &GatedIdentity::opened);
        co_return token;
    }
    QCoro::Task<IdTokenResult> idTokenResult(bool force) override
    {
        // Follows the same steps as idToken, so that claims read through either method can be made
        // late.
        const bool held = m_closed;
        IdTokenResult result = co_await m_real->idTokenResult(force);
        if (held)
            co_await qCoro(this, &GatedIdentity::opened);
        co_return result;
    }
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(const QString& e, const QString& p) override
    {
        return m_real->signInWithEmailAndPassword(e, p);
    }
    QCoro::Task<IdentityCredential> createUserWithEmailAndPassword(const QString& e, const QString& p) override
    {
        return m_real->createUserWithEmailAndPassword(e, p);
    }
    QCoro::Task<> signOut() override { return m_real->signOut(); }

Q_SIGNALS:
    void opened();

private:
    // Not owned; Services declares the client before the gate, so it is destroyed after it.
    IdentityClient* m_real;
    bool m_closed = false;
};

// One run's services: the identity client (optionally gated) and the store.
struct Services {
    // An empty address selects the document emulator. Another one redirects only the documents,
    // while accounts still come from the identity emulator.
    explicit Services(const QUrl& documents = {}, bool gated = false)
        : identity(Emulators::identityEndpoints(), {})
    {
        if (gated)
            gate = std::make_unique<GatedIdentity>(&identity);
        // The cast gives both branches one common type, which the two unrelated pointer types
        // would not have by themselves.
        IdentityService* service = gate ? static_cast<IdentityService*>(gate.get()) : &identity;
        store = std::make_unique<DocumentStore>(
            DocumentEndpoint{documents.isEmpty() ? Emulators::firestoreUrl() : documents, Emulators::projectId()},
            service);
        // AuthProvider is created without arguments, so each test declares its Services first: the
        // instances are then set when the provider starts and remain until it is gone.
        IdentityService::setInstance(service);
        DocumentStore::setInstance(store.get());
    }
    ~Services()
    {
        // The instances are cleared before the members are destroyed, so neither is left pointing
        // at a dead object.
        IdentityService::setInstance(nullptr);
        DocumentStore::setInstance(nullptr);
    }
    // The order matters: members are destroyed from the last to the first, so the store goes
    // before the gate and the gate before the client it uses.
    IdentityClient identity;
    std::unique_ptr<GatedIdentity> gate;
    std::unique_ptr<DocumentStore> store;
};

// Reads through a store of its own with no identity service, so neither the gate nor a redirected
// address of the test's Services affects the answer.
DocumentSnapshot userDocument(const QString& uid)
{
    DocumentStore reader(Emulators::documentEndpoint(), nullptr);
    return TaskWait::result(reader.get(kUsers, uid));
}

// Merges the given fields into the document, so fields that are not named keep their values.
void writeUserDocument(const QString& uid, const QVariantMap& fields)
{
    DocumentStore writer(Emulators::documentEndpoint(), nullptr);
    TaskWait::result(writer.setMerge(kUsers, uid, fields));
}

// A macro and not a function, because the check returns from the function it stands in when it
// fails, which has to be the test itself. The limit is real time and is not scaled.
#define SETTLE(auth) QTRY_VERIFY_WITH_TIMEOUT(!(auth).isLoading(), 10000)
} // namespace

class TestAuthProvider : public QObject {
    Q_OBJECT
    LogCapture m_log;

private Q_SLOTS:
    void initTestCase()
    {
        // 2.2 s of splash become 220 ms (the 10 s document step keeps its
        // length but where it is what a test checks).
        Timing::setScale(0.1);
        QVERIFY(Emulators::resetAuth());
        QVERIFY(Emulators::resetDocuments());
        // The answer is not needed; the read makes the first contact with the document emulator
        // happen here and not inside a timed test.
        userDocument(QStringLiteral("warm-up"));
    }

    void cleanupTestCase()
    {
        // The log is a member of the test class, so it holds the lines of all the tests that ran
        // before this.
        for (const QString& line : m_log.lines())
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
    }

    void theSplashLastsItsMinimum_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("nobody signed in") << false;
        QTest::newRow("an account signed in") << true;
    }

    void theSplashLastsItsMinimum()
    {
        QFETCH(bool, signedIn);
        Emulators::createAccount(QStringLiteral("splash@quorval.test"), kPassword);
        Services services;
        // Signed in before the provider exists, so the provider meets the account at its start and
        // not as a later event.
        if (signedIn)
            TaskWait::result(services.identity.signInWithEmailAndPassword(QStringLiteral("splash@quorval.test"), kPassword));
        QElapsedTimer clock;
        // Started before the constructor, so the time measured cannot be shorter than the splash
        // itself.
        clock.start();
        AuthProvider auth;
        QVERIFY(auth.isLoading());
        SETTLE(auth);
        // Allows 5 ms for timer rounding: with 2.2 s scaled to 220 ms, 215 ms still passes.
        QVERIFY(clock.elapsed() >= Timing::scaled(AuthProvider::kMinSplash).count() - 5);
        QCOMPARE(auth.user().has_value(), signedIn);
    }

    void theErrorTextsOfTheCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("user-not-found") << "user-not-found" << "Aucun compte trouvé pour cet email.";
        QTest::newRow("wrong-password") << "wrong-password" << "Mot de passe incorrect.";
        QTest::newRow("invalid-credential") << "invalid-credential" << "Email ou mot de passe incorrect.";
        QTest::newRow("network") << "network-request-failed" << "Pas de connexion Internet. Vérifiez votre réseau.";
        QTest::newRow("weak-password") << "weak-password" << "Mot de passe trop faible (minimum 6 caractères).";
        QTest::newRow("unknown-error")
            << "unknown-error"
            << "Erreur de configuration Firebase.\nVérifiez que \"Identity Toolkit API\" est activée dans Google Cloud Console.";
        // A code without a text of its own ends in the general message, which quotes the code.
        QTest::newRow("not listed")
            << "quota-exceeded"
            << "Erreur Firebase (quota-exceeded).\nActivez \"Identity Toolkit API\" dans Google Cloud Console si ce n'est pas fait.";
    }

    void theErrorTextsOfTheCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(AuthProvider::_authErrorMessage(code), text);
    }

    void signInTrimsTheEmailOnlyAndWritesTheDocumentOnce()
    {
        const QString uid = Emulators::createAccount(QStringLiteral("trim@quorval.test"), kPassword);
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        // Spaces before the address and a space and a tab after it must go, while the password is
        // passed on as typed.
        TaskWait::result(auth.signIn(QStringLiteral("  trim@quorval.test \t"), kPassword));
        SETTLE(auth);
        QCOMPARE(auth.user()->uid, uid);
        // Null, not merely empty, stands for no error.
        QVERIFY(auth.errorMessage().isNull());
        const DocumentSnapshot first = userDocument(uid);
        QCOMPARE(first.fields.value(QStringLiteral("email")).toString(), QStringLiteral("trim@quorval.test"));
        const QDateTime created = first.fields.value(QStringLiteral("created_at")).toDateTime();
        QVERIFY(created.isValid());

        // A later sign-in leaves the creation time alone.
        TaskWait::result(auth.signOut());
        // The sign-out reaches the provider as an event, so it is awaited before the next sign-in;
        // otherwise the old user could satisfy the checks that follow.
        QTRY_VERIFY(!auth.user());
        TaskWait::result(auth.signIn(QStringLiteral("trim@quorval.test"), kPassword));
        SETTLE(auth);
        QTRY_VERIFY(auth.user());
        QCOMPARE(userDocument(uid).fields.value(QStringLiteral("created_at")).toDateTime(), created);
    }

    // With privacy on, the service does not tell a wrong password from an unknown address, so the
    // provider gets the general code and shows the text for both.
    void aFailedSignInEndsInTheFrenchText_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<QString>("text");
        QTest::newRow("privacy on") << true << "Email ou mot de passe incorrect.";
        QTest::newRow("privacy off") << false << "Mot de passe incorrect.";
    }

    void aFailedSignInEndsInTheFrenchText()
    {
        QFETCH(bool, privacy);
        QFETCH(QString, text);
        Emulators::createAccount(QStringLiteral("fail@quorval.test"), kPassword);
        QVERIFY(Emulators::setEmailPrivacy(privacy));
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signIn(QStringLiteral("fail@quorval.test"), QStringLiteral("not it")));
        // Checked without waiting: the loading state must be over by the time signIn completes
        // after a failure.
        QVERIFY(!auth.isLoading());
        QCOMPARE(auth.errorMessage(), text);
        QVERIFY(m_log.contains(QStringLiteral("[AuthProvider] signIn error — code: ")));
        // The setting belongs to the emulator and would outlast this test, so it is turned off
        // again for the tests that follow.
        QVERIFY(Emulators::setEmailPrivacy(false));
    }

    void signUpRecordsTheTerms()
    {
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signUp(QStringLiteral(" fresh@quorval.test "), kPassword));
        SETTLE(auth);
        QTRY_VERIFY(auth.user());
        const DocumentSnapshot doc = userDocument(auth.user()->uid);
        QCOMPARE(doc.fields.value(QStringLiteral("cgu_version")).toString(), QStringLiteral("1.0-projet"));
        QVERIFY(doc.fields.value(QStringLiteral("cgu_accepted_at")).toDateTime().isValid());
        // The expression is evaluated anew on each try, so the document is read again until the
        // creation time appears, even if it is written after the terms.
        QTRY_VERIFY(userDocument(auth.user()->uid).fields.contains(QStringLiteral("created_at")));
    }

    void theUserDocumentStatus_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("staysSignedIn");
        QTest::newRow("deleted") << QVariant(QStringLiteral("deleted")) << false;
        QTest::newRow("another status") << QVariant(QStringLiteral("suspended")) << true;
        QTest::newRow("not a text") << QVariant(7) << true;
    }

    void theUserDocumentStatus()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, staysSignedIn);
        // The first letter of the row's name keeps the accounts apart: statusd, statusa and
        // statusn. A new row needs a different first letter.
        const QString email = QStringLiteral("status%1@quorval.test").arg(QTest::currentDataTag()[0]);
        const QString uid = Emulators::createAccount(email, kPassword);
        // Written before the first sign-in and without an email, so that an email found later
        // would show that the provider had rewritten the document.
        writeUserDocument(uid, {{QStringLiteral("status"), status}});
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signIn(email, kPassword));
        SETTLE(auth);
        if (staysSignedIn) {
            QCOMPARE(auth.user()->uid, uid);
            QVERIFY(auth.errorMessage().isNull());
            // Neither rewritten nor interpreted.
            QVERIFY(!userDocument(uid).fields.contains(QStringLiteral("email")));
        } else {
            // The provider signs the account out itself after reading the document, so this is
            // waited for. The message must still be there afterwards.
            QTRY_VERIFY(!auth.user());
            QVERIFY(services.identity.currentUid().isEmpty());
            QCOMPARE(auth.errorMessage(), QStringLiteral("Ce compte a été supprimé. Contactez le support."));
        }
    }

    // Only the boolean true is an administrator claim.
    void adminClaimForms_data()
    {
        QTest::addColumn<QByteArray>("claims");
        QTest::addColumn<bool>("admin");
        QTest::newRow("true") << QByteArray(R"({"admin":true})") << true;
        QTest::newRow("text true") << QByteArray(R"({"admin":"true"})") << false;
        QTest::newRow("one") << QByteArray(R"({"admin":1})") << false;
        QTest::newRow("none") << QByteArray("{}") << false;
    }

    void adminClaimForms()
    {
        QFETCH(QByteArray, claims);
        QFETCH(bool, admin);
        // Spaces cannot stand in the address, so the row "text true" uses claim-text-true.
        const QString email = QStringLiteral("claim-%1@quorval.test").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        const QString uid = Emulators::createAccount(email, kPassword);
        // Set before the sign-in, because claims travel inside the token and one issued earlier
        // would lack them.
        QVERIFY(Emulators::setCustomClaims(uid, claims));
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signIn(email, kPassword));
        SETTLE(auth);
        QTRY_VERIFY(auth.user());
        QCOMPARE(auth.isAdmin(), admin);
    }

    void tokenPayloadReading_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("admin");
        // Encodes a payload the way tokens carry it, in URL-safe Base64 without padding.
        const auto part = [](const QByteArray& json) {
            return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        // The outer parts are bare letters, so this row passes only if the claim is read from the
        // middle part alone.
        QTest::newRow("admin true") << "h." + part(R"({"admin":true})") + ".s" << true;
        QTest::newRow("admin 1") << "h." + part(R"({"admin":1})") + ".s" << false;
        // The payload is good here and in the next row; the count of parts alone must turn the
        // token down.
        QTest::newRow("two parts") << "h." + part(R"({"admin":true})") << false;
        QTest::newRow("four parts") << "h." + part(R"({"admin":true})") + ".s.x" << false;
        QTest::newRow("not an object") << "h." + part(R"([{"admin":true}])") + ".s" << false;
        QTest::newRow("not base64") << QStringLiteral("h.*&^%.s") << false;
        // The byte 0xff never occurs in UTF-8, so the whole payload is refused although the claim
        // before it reads as true.
        QTest::newRow("not UTF-8") << "h." + part("{\"admin\":true,\"n\":\"\xff\"}") + ".s" << false;
        QTest::newRow("not JSON") << "h." + part("admin") + ".s" << false;
    }

    void tokenPayloadReading()
    {
        QFETCH(QString, token);
        QFETCH(bool, admin);
        QCOMPARE(AuthProvider::_jwtAdminClaim(token), admin);
        // No token at all counts as not an administrator.
        QVERIFY(!AuthProvider::_jwtAdminClaim(std::nullopt));
    }

    void administratorsListAndMarkUsers()
    {
        // The test compares the complete list of users, so documents left by earlier tests have to
        // go first.
        QVERIFY(Emulators::resetDocuments());
        const QDateTime base = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
        writeUserDocument(QStringLiteral("early"), {{QStringLiteral("created_at"), base},
                                                    {QStringLiteral("uid"), QStringLiteral("own-uid")}});
        // Has no field "uid", so the list must fall back on the document id. Dated 30 days after
        // "early", it comes before it, and the admin's document, dated at sign-in, leads only
        // while the clock is past both.
        writeUserDocument(QStringLiteral("late"), {{QStringLiteral("created_at"), base.addDays(30)}});
        const QString uid = Emulators::createAccount(QStringLiteral("admin@quorval.test"), kPassword);
        QVERIFY(Emulators::setCustomClaims(uid, R"({"admin":true})"));
        Services services;
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signIn(QStringLiteral("admin@quorval.test"), kPassword));
        SETTLE(auth);
        // The claim comes from the token and may arrive after the user does. Without it the admin
        // calls below would do nothing.
        QTRY_VERIFY(auth.isAdmin());

        const QVariantList users = TaskWait::result(auth.adminListUsers());
        QStringList uids;
        for (const QVariant& user : users)
            uids << user.toMap().value(QStringLiteral("uid")).toString();
        // The admin's own document is the newest; a field "uid" wins over the id.
        QCOMPARE(uids, (QStringList{uid, "late", "own-uid"}));

        TaskWait::result(auth.adminDeleteUser(QStringLiteral("late")));
        // Deleting only marks the document, so it can still be read here.
        const DocumentSnapshot marked = userDocument(QStringLiteral("late"));
        QCOMPARE(marked.fields.value(QStringLiteral("status")).toString(), QStringLiteral("deleted"));
        QVERIFY(marked.fields.value(QStringLiteral("deleted_at")).toDateTime().isValid());
    }

    void nonAdministratorsNeverReachTheDatabase()
    {
        LoopbackHttpServer database; // silent: any request would hang until the time-out
        database.staySilent();
        Services services(database.url());
        AuthProvider auth;
        SETTLE(auth);
        QVERIFY(!auth.isAdmin());
        QVERIFY(TaskWait::result(auth.adminListUsers()).isEmpty());
        TaskWait::result(auth.adminDeleteUser(QStringLiteral("someone")));
        // An empty list alone could also come from a failed request; no request line shows that
        // the server was not contacted.
        QCOMPARE(database.requestLines().size(), 0);
    }

    // A users document that never answers fails its step after 10 s; the
    // account stays signed in.
    void aSilentUserDocumentReadTimesOut()
    {
        // With a step of 10 s, SETTLE could run out at the same moment; 1 s leaves it ample room.
        const ShortReadinessWaits shortDocumentStep; // 1 s
        const QString uid = Emulators::createAccount(QStringLiteral("slow@quorval.test"), kPassword);
        LoopbackHttpServer database;
        database.staySilent();
        Services services(database.url());
        AuthProvider auth;
        SETTLE(auth);
        TaskWait::result(auth.signIn(QStringLiteral("slow@quorval.test"), kPassword));
        SETTLE(auth);
        QCOMPARE(auth.user()->uid, uid);
        QVERIFY(m_log.contains(QStringLiteral("[AuthProvider] users document step failed: TimeoutException")));
    }

    // A late admin claim of an event must not outlive a sign-out.
    void aLateAdminClaimAfterSignOutIsDropped()
    {
        const QString uid = Emulators::createAccount(QStringLiteral("late-admin@quorval.test"), kPassword);
        QVERIFY(Emulators::setCustomClaims(uid, R"({"admin":true})"));
        Services services({}, true);
        AuthProvider auth;
        SETTLE(auth);
        // Created after the provider has settled, so the signals of its start are not counted.
        QSignalSpy handled(&auth, &AuthProvider::changed);
        services.gate->close();
        // Signs in and out through the client and not the provider, so that only the provider's
        // handling of account events is at work.
        TaskWait::result(services.identity.signInWithEmailAndPassword(QStringLiteral("late-admin@quorval.test"), kPassword));
        TaskWait::result(services.identity.signOut());
        // The sign-out has no token to wait for, so its event finishes while the sign-in's event
        // is still held at the gate.
        QTRY_COMPARE(handled.count(), 1); // the sign-out's event
        QVERIFY(!auth.user());
        services.gate->open();
        QTRY_COMPARE(handled.count(), 2); // the sign-in's event, with its late claim
        QVERIFY(!auth.user());
        // The held claim says admin, so it would show here if the provider applied it without
        // looking at who is signed in now.
        QVERIFY(!auth.isAdmin());
    }

    // A late "deleted" document of an earlier account must not sign out
    // the account that signed in since.
    void aLateDocumentOfAnEarlierAccountIsDropped()
    {
        const QString gone = Emulators::createAccount(QStringLiteral("gone@quorval.test"), kPassword);
        writeUserDocument(gone, {{QStringLiteral("status"), QStringLiteral("deleted")}});
        const QString next = Emulators::createAccount(QStringLiteral("next@quorval.test"), kPassword);
        Services services({}, true);
        AuthProvider auth;
        SETTLE(auth);
        QSignalSpy handled(&auth, &AuthProvider::changed);
        // Closed before the first sign-in, so that the tokens of both accounts are held until all
        // three account changes have happened.
        services.gate->close();
        TaskWait::result(services.identity.signInWithEmailAndPassword(QStringLiteral("gone@quorval.test"), kPassword));
        TaskWait::result(services.identity.signOut());
        TaskWait::result(services.identity.signInWithEmailAndPassword(QStringLiteral("next@quorval.test"), kPassword));
        services.gate->open();
        // Three events, each handled to its end, the earliest one last.
        QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 3, 10000);
        // If the late document were obeyed, the new account would be signed out here, and the text
        // for a deleted account would be left as the error.
        QCOMPARE(services.identity.currentUid(), next);
        QCOMPARE(auth.user()->uid, next);
        QVERIFY(auth.errorMessage().isNull());
    }
};

QUORVAL_TEST_MAIN(TestAuthProvider)
#include "test_auth_provider.moc"
