// Runs on a private session bus with an unlocked keyring (quorval_add_test ... KEYRING).
#include "core/platform/identity_client.h"
#include "support/task_wait.h"
#include "support/fixtures/emulators.h"
#include "support/test_main.h"

#include <QDirIterator>
#include <QSignalSpy>

namespace {
const QString kEmail = QStringLiteral("kept@quorval.test");
const QString kPassword = QStringLiteral("kept-pass");
const QString kEntry = QStringLiteral("test-kept-session");

// Whether `needle` appears in any file under the home folder.
bool foundInHome(const QByteArray& needle)
{
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}
} // namespace

class TestSessionKeychain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Emulators::resetAuth());
        QVERIFY(!Emulators::createAccount(kEmail, kPassword).isEmpty());
    }

    void aRestartKeepsTheSessionUntilSignOut()
    {
        QString uid;
        {
            IdentityClient first(Emulators::identityEndpoints(), kEntry);
            uid = TaskWait::result(first.signInWithEmailAndPassword(kEmail, kPassword)).uid;
            TaskWait::done(first.keychainIdle()); // written after the account state was reported
        }

        IdentityClient restarted(Emulators::identityEndpoints(), kEntry);
        QSignalSpy accountChanges(&restarted, &IdentityService::accountStateChanged);
        TaskWait::result(restarted.restoreSession());
        QCOMPARE(accountChanges.count(), 1);
        QCOMPARE(restarted.currentUid(), uid);
        QCOMPARE(restarted.currentUser()->email, kEmail);
        // The kept refresh token still opens the account.
        const QString token = TaskWait::result(restarted.idToken(false));
        QVERIFY(!token.isEmpty());
        QVERIFY(!foundInHome(token.toUtf8().left(40)));

        TaskWait::result(restarted.signOut());
        TaskWait::done(restarted.keychainIdle());
        IdentityClient again(Emulators::identityEndpoints(), kEntry);
        TaskWait::result(again.restoreSession());
        QVERIFY(again.isAccountStateKnown());
        QVERIFY(!again.currentUser());
    }

    void theKeptSecretIsNeverWrittenInTheClear()
    {
        IdentityClient client(Emulators::identityEndpoints(), kEntry);
        TaskWait::result(client.signInWithEmailAndPassword(kEmail, kPassword));
        TaskWait::done(client.keychainIdle());
        // The emulator's refresh tokens all begin with the same base64 text.
        QVERIFY(!foundInHome("eyJfQXV0aEVtdWxhdG9yUmVmcmVzaFRva2Vu"));
        QVERIFY(!foundInHome("_AuthEmulatorRefreshToken"));
        TaskWait::result(client.signOut());
        TaskWait::done(client.keychainIdle());
    }
};

QUORVAL_TEST_MAIN(TestSessionKeychain)
#include "test_session_keychain.moc"
