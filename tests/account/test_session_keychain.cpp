// Runs on a private session bus with an unlocked keyring (quorval_add_test ... KEYRING),
// each keychain operation in the helper program of this build.
#include "core/platform/identity_client.h"
#include "core/platform/keyring_helper.h"
#include "core/platform/session_keychain.h"
#include "support/task_wait.h"
#include "support/fixtures/emulators.h"
#include "support/test_main.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
const QString kEmail = QStringLiteral("kept@quorval.test");
const QString kPassword = QStringLiteral("kept-pass");
// Shared by the tests that go through IdentityClient. Each signs out and waits for the keychain at
// its end, so the next one starts without an entry.
const QString kEntry = QStringLiteral("test-kept-session");

// Whether `needle` appears in any file under the home folder.
bool foundInHome(const QByteArray& needle)
{
    // Hidden is needed for dot files and dot folders, where desktop programs keep their data.
    QDirIterator it(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

// The helper program of this build again once a test has replaced it.
struct ProgramSwap {
    // The current program is saved in the initialiser, before the body replaces it. The destructor
    // puts it back even when a failed check leaves the test early.
    explicit ProgramSwap(const QString& path) : m_kept(KeyringHelper::program())
    {
        KeyringHelper::setProgram(path);
    }
    ~ProgramSwap() { KeyringHelper::setProgram(m_kept); }
    QString m_kept;
};

// A helper program written as a shell script (what a broken one does).
QString script(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The first line lets the system start the file directly, as it would the real helper program.
    file.write("#!/bin/sh\n" + body + "\n");
    // Closing writes the bytes out and also matters for the start: Linux refuses to execute a file
    // that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file.fileName();
}
} // namespace

// The first tests go through IdentityClient, as a restarted program would; the later ones use
// SessionKeychain directly, under entry names of their own so that the groups do not disturb each
// other.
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
            // The inner scope ends this client before the next one is built, as a restart would:
            // only the keychain entry links the two.
            IdentityClient first(Emulators::identityEndpoints(), kEntry);
            uid = TaskWait::result(first.signInWithEmailAndPassword(kEmail, kPassword)).uid;
            // Without this wait the scope could end during the write, and a helper ends with the
            // keychain that owns it, so nothing would be kept.
            TaskWait::done(first.keychainIdle()); // written after the account state was reported
        }

        IdentityClient restarted(Emulators::identityEndpoints(), kEntry);
        QSignalSpy accountChanges(&restarted, &IdentityService::accountStateChanged);
        TaskWait::result(restarted.restoreSession());
        // Exactly one report is expected: the restored user arrives in a single step, not as
        // "nobody" first.
        QCOMPARE(accountChanges.count(), 1);
        QCOMPARE(restarted.currentUid(), uid);
        QCOMPARE(restarted.currentUser()->email, kEmail);
        // The kept refresh token still opens the account.
        const QString token = TaskWait::result(restarted.idToken(false));
        QVERIFY(!token.isEmpty());
        QVERIFY(!foundInHome(token.toUtf8().left(40)));

        TaskWait::result(restarted.signOut());
        // Signing out does not wait for the removal, so the third client could otherwise still
        // read the old entry.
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
        // Signs out only after both searches: they mean something only while the secret is stored.
        TaskWait::result(client.signOut());
        TaskWait::done(client.keychainIdle());
    }

    void aSecretComesBackAsItWasWritten()
    {
        const SessionKeychain keychain(QStringLiteral("test-any-characters"));
        const QString secret =
            QStringLiteral("  Élodie Müller — 漢字 🙂\nsecond line\n\n\tlast\r\n");
        // A write or a removal answers with its error text, so an empty string means success.
        QCOMPARE(TaskWait::result(keychain.write(secret)), QString());
        const SessionKeychain::Read read = TaskWait::result(keychain.read());
        QVERIFY2(read.ok, qPrintable(read.error));
        // Three outcomes are kept apart: ok false is a failure, ok without a secret means there is
        // no entry, and ok with a secret is a hit.
        QVERIFY(read.secret);
        // The leading spaces, the blank line, the tab and the final carriage return would be lost
        // if a step trimmed the text or handled it line by line.
        QCOMPARE(*read.secret, secret);

        QCOMPARE(TaskWait::result(keychain.remove()), QString());
        const SessionKeychain::Read gone = TaskWait::result(keychain.read());
        QVERIFY2(gone.ok, qPrintable(gone.error));
        QVERIFY(!gone.secret);
        // Removing what is not there is no failure.
        QCOMPARE(TaskWait::result(keychain.remove()), QString());
    }

    // Operations asked one after the other, none awaited before the next.
    void writesAndRemovalsEndInTheOrderAsked_data()
    {
        QTest::addColumn<QStringList>("operations"); // "-" removes, anything else is written
        QTest::addColumn<QString>("kept");           // empty: no entry afterwards
        QTest::newRow("a write, then a removal") << QStringList{"first", "-"} << QString();
        QTest::newRow("a removal, then a write") << QStringList{"-", "second"} << QStringLiteral("second");
        QTest::newRow("two writes") << QStringList{"first", "second"} << QStringLiteral("second");
        QTest::newRow("a write, a removal, a write") << QStringList{"a", "-", "b"} << QStringLiteral("b");
    }
    void writesAndRemovalsEndInTheOrderAsked()
    {
        QFETCH(QStringList, operations);
        QFETCH(QString, kept);
        const SessionKeychain keychain(QStringLiteral("test-order"));
        QList<Completion<QString>> results;
        // Each operation is started at once and its result collected for later, so the order is up
        // to the keychain's own queue and not to waits in the test.
        for (const QString& operation : operations)
            results << completionOf(operation == QLatin1String("-") ? keychain.remove() : keychain.write(operation));
        TaskWait::done(keychain.idle());
        for (const Completion<QString>& result : results)
            QCOMPARE(TaskWait::done(result), QString());

        const SessionKeychain::Read read = TaskWait::result(keychain.read());
        QVERIFY2(read.ok, qPrintable(read.error));
        // An absent entry is read as an empty string here, which matches the rows that end with a
        // removal.
        QCOMPARE(read.secret.value_or(QString()), kept);
        // The rows share one entry name, so each leaves it absent for the next.
        TaskWait::result(keychain.remove());
    }

    // A helper that is missing or broken is an error of every operation,
    // never a hang, and the queue goes on after it.
    void aBrokenHelperIsAnError_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: no program at all
        QTest::addColumn<QString>("error");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("the keychain helper could not be started");
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << QStringLiteral("the keychain helper ended abnormally");
        QTest::newRow("answers nonsense") << QByteArray("echo hello") << QStringLiteral("the keychain helper's answer is unreadable");
        QTest::newRow("says nothing") << QByteArray("exit 0") << QStringLiteral("the keychain helper's answer is unreadable");
        // The output begins with a plausible first line and then never stops, so only a size limit
        // can end the read. exec replaces the shell, so ending the helper process also ends yes.
        QTest::newRow("answers without end")
            << QByteArray("printf 'found\\n'; exec yes") << QStringLiteral("the keychain helper's answer is too long");
    }
    void aBrokenHelperIsAnError()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Declared before the swap so that it is destroyed after it: the real program is back
        // before the script is deleted.
        QTemporaryDir dir;
        const ProgramSwap swap(body.isEmpty() ? dir.filePath(QStringLiteral("absent"))
                                              : script(dir, QStringLiteral("helper"), body));
        const SessionKeychain keychain(QStringLiteral("test-broken-helper"));
        const SessionKeychain::Read read = TaskWait::result(keychain.read());
        QVERIFY(!read.ok);
        // Only the beginning is compared, which leaves room for details after the fixed text.
        QVERIFY2(read.error.startsWith(error), qPrintable(read.error));
        QVERIFY(TaskWait::result(keychain.write(QStringLiteral("kept"))).startsWith(error));
        QVERIFY(TaskWait::result(keychain.remove()).startsWith(error));
        // After three failures in a row nothing is left waiting, so a failed operation does not
        // block the queue.
        QVERIFY(keychain.idle().isDone());
    }
};

QUORVAL_TEST_MAIN(TestSessionKeychain)
#include "test_session_keychain.moc"
