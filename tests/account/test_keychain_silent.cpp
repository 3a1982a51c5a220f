// A desktop keychain that never answers (a keyring whose creation dialog
// stays open, a Secret Service that hangs) holds neither the start-up nor a
// sign-in. Runs on a private session bus (quorval_add_test ... SESSION_BUS)
// where this test owns the Secret Service's name and never replies: the
// keychain helper waits, and whoever stops waiting for it ends it.

#include "core/platform/identity_client.h"
#include "core/platform/session_keychain.h"
#include "helper_processes.h"
#include "keyring/keyring_protocol.h"
#include "core/timing.h"
#include "support/fixtures/emulators.h"
#include "support/task_wait.h"
#include "support/test_env.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <signal.h>

namespace {
const QString kEmail = QStringLiteral("silent@quorval.test");
const QString kPassword = QStringLiteral("silent-pass");
const QString kEntry = QStringLiteral("test-silent-keychain");

// Swallows every call: the caller waits for its reply until its own bus
// time-out (25 s), far beyond the client's limits.
class SilentSecretService : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        ++calls;
        Q_UNUSED(message);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    int calls = 0;
};
} // namespace

class TestKeychainSilent : public QObject {
    Q_OBJECT
    SilentSecretService m_service;

private Q_SLOTS:
    void initTestCase()
    {
        // The 5 s read limit, a wait on readiness and what this test is
        // about, becomes 2.5 s: time enough for a busy machine to start the
        // helper and have it ask the silent service.
        Timing::setScale(0.1);
        Timing::setReadinessScale(0.5);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QVERIFY(
            bus.registerVirtualObject(QStringLiteral("/"), &m_service, QDBusConnection::SubPath));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
        QVERIFY(Emulators::resetAuth());
        QVERIFY(!Emulators::createAccount(kEmail, kPassword).isEmpty());
    }

    void startUpGivesUpOnTheKeptSession()
    {
        LogCapture logs;
        IdentityClient client(Emulators::identityEndpoints(), kEntry);
        QSignalSpy accountChanges(&client, &IdentityService::accountStateChanged);
        QElapsedTimer clock;
        clock.start();
        TaskWait::result(client.restoreSession());
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(client.isAccountStateKnown());
        QCOMPARE(accountChanges.count(), 1);
        QVERIFY(!client.currentUser());
        QVERIFY(logs.contains(QStringLiteral(
            "[IdentityClient] the keychain did not answer within 5 s: nobody is signed in")));
        QVERIFY(m_service.calls > 0); // it was asked, and said nothing
        // The read's helper was ended when the wait for it did.
        QTRY_VERIFY(HelperProcesses::running().isEmpty());
    }

    void signInDoesNotWaitForTheKeychain()
    {
        IdentityClient client(Emulators::identityEndpoints(), kEntry);
        QSignalSpy accountChanges(&client, &IdentityService::accountStateChanged);
        const IdentityUser user =
            TaskWait::result(client.signInWithEmailAndPassword(kEmail, kPassword));
        QCOMPARE(accountChanges.count(), 1);
        QCOMPARE(client.currentUid(), user.uid);
        QVERIFY(!client.keychainIdle().isDone()); // still writing, in the background
        // Signing out does not wait either.
        TaskWait::result(client.signOut());
        QVERIFY(!client.currentUser());
        QCOMPARE(accountChanges.count(), 2);
    }

    void theSecretIsNeverOnTheHelpersCommandLine()
    {
        const QString secret = QStringLiteral("never-on-a-command-line-7f3a");
        const SessionKeychain keychain(kEntry);
        const Completion<QString> write = completionOf(keychain.write(secret));
        QTRY_COMPARE(HelperProcesses::running().size(), 1);
        const HelperProcesses::Helper helper = HelperProcesses::running().first();
        QCOMPARE(helper.arguments,
                 QStringList{KeyringHelper::program()} + KeyringHelper::arguments(
                                                             KeyringProtocol::kWrite, kEntry));
        QVERIFY(!helper.arguments.join(u' ').contains(QStringLiteral("7f3a")));

        // A helper killed from outside is an error of its operation.
        QCOMPARE(::kill(pid_t(helper.pid), SIGKILL), 0);
        QCOMPARE(TaskWait::done(write), QStringLiteral("the keychain helper ended abnormally"));
        QVERIFY(keychain.idle().isDone());
    }

    void helpersEndWithTheirOwner()
    {
        std::optional<Completion<QString>> write;
        std::optional<Completion<SessionKeychain::Read>> read;
        {
            const SessionKeychain keychain(kEntry);
            write = completionOf(keychain.write(QStringLiteral("kept")));
            keychain.remove(); // queued behind the write: never started
            read = completionOf(keychain.read());
            QTRY_COMPARE(HelperProcesses::running().size(), 2);
        }
        QCOMPARE(TaskWait::done(*write), QStringLiteral("the keychain helper ended abnormally"));
        QVERIFY(!TaskWait::done(*read).ok);
        QTRY_VERIFY(HelperProcesses::running().isEmpty());
    }
};

QUORVAL_TEST_MAIN(TestKeychainSilent)
#include "test_keychain_silent.moc"
