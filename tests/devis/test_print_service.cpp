/*
 * Prints through DesktopPrintService with two kinds of helper process, the built one named by
 * QUORVAL_PRINT_HELPER and small files written on the spot, and judges each print by the kind and
 * message of its outcome. One PDF is made before the first case and shared by the rest. TMPDIR
 * points at a folder of the test's own from then on, which is looked through after each case for
 * files left behind. Where a helper's own view matters, a script writes down what it was given and
 * the test reads that back.
 */
#include "core/platform/print_service.h"
#include "core/services/pdf_service.h"
#include "support/pdf_samples.h"
#include "support/task_wait.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

// The desktop print service with the real print helper (offscreen, where no
// one answers its dialog), and with stand-in helpers for the answers the
// real one cannot be made to give.
namespace {

using Kind = PrintService::Outcome::Kind;

// The print helper processes this one started (children of any of its threads).
QList<qint64> helperChildren()
{
    // Linux lists children per thread, under the thread that started them, so each thread's list
    // is read: the helper may have been started from any of them.
    QList<qint64> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and this open; its entry is then skipped.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        // The pids are separated by spaces, with one after the last, so the split also yields an
        // empty piece. The isEmpty test below drops it before anything is opened.
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid.trimmed())));
            if (!pid.trimmed().isEmpty() && comm.open(QIODevice::ReadOnly) &&
                comm.readAll().trimmed() == "quorval-print")
                found << pid.trimmed().toLongLong();
        }
    }
    return found;
}

// A stand-in helper: a shell script that notes what it was given in `seen`
// and answers what `answer` holds with `exitCode`.
QString standInHelper(const QTemporaryDir& folder, const QByteArray& answer, int exitCode)
{
    // The answer goes into a file of its own, so its bytes need no shell quoting, whatever their
    // number. Both files are closed when the function returns, hence written out in full before a
    // service can start the script.
    QFile answerFile(folder.filePath(QStringLiteral("answer")));
    answerFile.open(QIODevice::WriteOnly);
    answerFile.write(answer);
    const QString path = folder.filePath(QStringLiteral("quorval-print"));
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    // `seen` gets the argument count, the second argument, the first five bytes of the file named
    // by the first, and that file's mode in octal. printf '%s' is used for the job name because
    // echo may interpret a leading dash or a backslash.
    script.write("#!/bin/sh\n"
                 "d=$(dirname \"$0\")\n"
                 "{ echo \"$#\"; printf '%s\\n' \"$2\"; head -c 5 \"$1\"; echo; stat -c %a \"$1\"; } "
                 "> \"$d/seen\"\n"
                 "cat \"$d/answer\"\n"
                 "exit " + QByteArray::number(exitCode) + "\n");
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT

    QTemporaryDir m_temp; // the service's temporary files go here
    // Filled by initTestCase, which Qt Test runs before any data function, so the rows can cut
    // pieces from it too.
    QByteArray m_pdf;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temp.isValid());
        // Qt takes its temporary folder from TMPDIR on Unix, so this has to be set before the
        // first print. Helper processes inherit it.
        qputenv("TMPDIR", m_temp.path().toUtf8());
        m_pdf = TaskWait::result(
            PdfService::generateDevisPdf(PdfSamples::quote(), PdfSamples::profile(), std::nullopt),
            30000);
    }

    // Each print leaves no file of its own behind.
    void cleanup()
    {
        QCOMPARE(QDir(m_temp.path()).entryList(QDir::Files), QStringList());
    }

    void anUnreadablePdfIsRefusedByTheHelper_data()
    {
        QTest::addColumn<QByteArray>("pdf");
        QTest::newRow("not a PDF") << QByteArray("bonjour");
        QTest::newRow("empty") << QByteArray();
        // The first third keeps the start of a real PDF but lacks its end, where the format puts
        // the way to its cross-reference table.
        QTest::newRow("cut short") << m_pdf.left(m_pdf.size() / 3);
    }

    void anUnreadablePdfIsRefusedByTheHelper()
    {
        QFETCH(QByteArray, pdf);
        DesktopPrintService service(QStringLiteral(QUORVAL_PRINT_HELPER));
        const auto outcome =
            TaskWait::result(service.print(pdf, QStringLiteral("D-2026-001.pdf")), 30000);
        // Compared as int, so that a mismatch prints both numbers.
        QCOMPARE(int(outcome.kind), int(Kind::Failed));
        QCOMPARE(outcome.message, QStringLiteral("PDF illisible, impression impossible"));
    }

    void aHelperThatIsNotThereOrNoProgramFails_data()
    {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << false
                                 << QStringLiteral("Module d'impression introuvable");
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\n") << false
                                        << QStringLiteral("Module d'impression introuvable");
        // The ELF mark and the execute bit make it look like a program, but the system cannot load
        // it, so the failure comes at the start and not at the look-up. The literal is in two
        // pieces because the E after \x7f would be read as one more hex digit.
        QTest::newRow("no program") << QByteArray("\x7f" "ELF garbage", 11) << true
                                    << QStringLiteral("Le module d'impression ne démarre pas");
    }

    void aHelperThatIsNotThereOrNoProgramFails()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, executable);
        QFETCH(QString, message);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quorval-print"));
        // The file is closed at the end of this block, before the service starts it: Linux refuses
        // to execute a file that is still open for writing.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        }
        LogCapture log;
        DesktopPrintService service(path);
        const auto outcome = TaskWait::result(service.print(m_pdf, QStringLiteral("D.pdf")));
        QCOMPARE(int(outcome.kind), int(Kind::Failed));
        // Only the beginning is compared, so the message may carry a detail after it.
        QVERIFY2(outcome.message.startsWith(message), qPrintable(outcome.message));
        QVERIFY(log.contains(QStringLiteral("[PrintService]")));
    }

    // Its dialog open, the helper dies: the print ends at once as failed
    // (the page's print button comes back).
    void aHelperKilledWithItsDialogOpenEndsThePrint()
    {
        DesktopPrintService service(QStringLiteral(QUORVAL_PRINT_HELPER));
        // Counts the signals that were delivered. The timers fire only while an event loop turns,
        // so nothing is killed before the wait below.
        int killed = 0;
        QTimer killer;
        killer.setInterval(20);
        killer.callOnTimeout([&] {
            for (qint64 pid : helperChildren())
                killed += ::kill(pid_t(pid), SIGKILL) == 0;
            // A round that finds no helper leaves the timer running, and the next one looks again
            // 20 ms later.
            if (killed)
                killer.stop();
        });
        // Given time to show its dialog first (it waits there for ever).
        QTimer::singleShot(1000, &killer, qOverload<>(&QTimer::start));
        const auto outcome =
            TaskWait::result(service.print(m_pdf, QStringLiteral("D-2026-001.pdf")), 30000);
        // Shows that the failure comes from the kill, not from a helper that ended by itself.
        QCOMPARE(killed, 1);
        QCOMPARE(int(outcome.kind), int(Kind::Failed));
        QCOMPARE(outcome.message, QStringLiteral("Le module d'impression s'est arrêté"));
    }

    // What a helper says, read: an answer only when its code and its one
    // line agree. The job name reaches it as one argument, verbatim, and the
    // PDF as a file of this user only.
    void theHelpersAnswerIsRead_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        const QString unreadable = QStringLiteral("Réponse illisible du module d'impression");
        // The codes that agree are 0 with "printed", 1 with "cancelled" and 2 with "failed" and a
        // reason. The rows after these three break one part each.
        QTest::newRow("printed") << QByteArray("printed\n") << 0 << int(Kind::Printed) << QString();
        QTest::newRow("cancelled")
            << QByteArray("cancelled\n") << 1 << int(Kind::Cancelled) << QString();
        QTest::newRow("failed") << QByteArray("failed Plus de papier\n") << 2 << int(Kind::Failed)
                                << QStringLiteral("Plus de papier");
        QTest::newRow("a word and another code")
            << QByteArray("printed\n") << 2 << int(Kind::Failed) << unreadable;
        QTest::newRow("another word") << QByteArray("bonjour\n") << 0 << int(Kind::Failed)
                                      << unreadable;
        QTest::newRow("two lines") << QByteArray("printed\nprinted\n") << 0 << int(Kind::Failed)
                                   << unreadable;
        QTest::newRow("nothing") << QByteArray() << 0 << int(Kind::Failed) << unreadable;
        QTest::newRow("failed without why")
            << QByteArray("failed \n") << 2 << int(Kind::Failed) << unreadable;
        // 1 << 20 is 1048576 bytes, more than a pipe holds by default, so the script's cat blocks
        // until the other end is read or closed.
        QTest::newRow("a megabyte") << QByteArray(1 << 20, 'x') + "\n" << 0 << int(Kind::Failed)
                                    << unreadable;
    }

    void theHelpersAnswerIsRead()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, exitCode);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QTemporaryDir folder;
        DesktopPrintService service(standInHelper(folder, answer, exitCode));
        // A leading dash, spaces, a semicolon, a command substitution and quotes: an option parser
        // or a shell on the way would change at least one of them.
        const QString jobName = QStringLiteral("-style fusion; $(rm x) \"D-1\".pdf");
        const auto outcome = TaskWait::result(service.print(m_pdf, jobName));
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message, message);

        QFile seen(folder.filePath(QStringLiteral("seen")));
        QVERIFY(seen.open(QIODevice::ReadOnly));
        // The empty last entry comes from the newline after the file mode. 600 is read and write
        // for the owner alone.
        QCOMPARE(QString::fromUtf8(seen.readAll()).split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("3"), jobName, QStringLiteral("%PDF-"),
                              QStringLiteral("600"), QString()}));
    }
};

QUORVAL_TEST_MAIN(TestPrintService)
#include "test_print_service.moc"
