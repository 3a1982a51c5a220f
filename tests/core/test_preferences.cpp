/*
 * Checks the preferences store against the INI file behind it: which texts the typed getters
 * accept, what survives a reopening and when deferred writes reach the disk. A test that uses the
 * store first makes a TempPreferences or an UnwritablePreferences, then goes through
 * Preferences::instance(). Deferred setters return a completion; comparing it with the value read
 * at once and with the raw lines of the file tells memory from disk. A failed write surfaces as
 * PreferencesError, thrown by the immediate setter or through the awaited completion, or as a log
 * line when the store ends first.
 */
#include "core/platform/preferences.h"
#include "support/task_wait.h"
#include "support/test_main.h"

#include <QFile>

namespace {

// Whether the file holds `line` ("key=value"): what the next run reads
// (a QSettings of this process would see the unwritten values too).
bool inFile(const QString& path, const QByteArray& line)
{
    // Lines are compared whole, so "a=1" is not found in "a=12"; a file that cannot be opened
    // counts as not holding the line.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(line);
}

} // namespace

// The store is read the way a new process reads it: from the INI text.
class TestPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typedReadsAcceptIniTextForms_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("expected"); // invalid QVariant: wrong type

        QTest::newRow("int") << QByteArray("k=8443") << "int" << QVariant(qint64(8443));
        QTest::newRow("int not a number") << QByteArray("k=abc") << "int" << QVariant();
        QTest::newRow("bool true") << QByteArray("k=true") << "bool" << QVariant(true);
        QTest::newRow("bool false") << QByteArray("k=false") << "bool" << QVariant(false);
        QTest::newRow("bool 1") << QByteArray("k=1") << "bool" << QVariant(true);
        // A word that is no known form of a boolean is refused, not read as false.
        QTest::newRow("bool other") << QByteArray("k=oui") << "bool" << QVariant();
        QTest::newRow("double") << QByteArray("k=2.5") << "double" << QVariant(2.5);
        QTest::newRow("string") << QByteArray("k=127.0.0.1") << "string"
                                << QVariant(QStringLiteral("127.0.0.1"));
        // In INI text a list of one item looks just like a plain string, so the list getter has to
        // take a single text as a list of one.
        QTest::newRow("one-item list")
            << QByteArray("k=a") << "list" << QVariant(QStringList{QStringLiteral("a")});
        QTest::newRow("two-item list")
            << QByteArray("k=a, b") << "list"
            << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")});
        // QSettings writes an empty string list as this marker; it has to come back as a list
        // without items, not as a wrong type.
        QTest::newRow("empty list")
            << QByteArray("k=@Invalid()") << "list" << QVariant(QStringList{});
        // The comma makes QSettings read two items, and the string getter reports that instead of
        // joining them or keeping the first.
        QTest::newRow("list read as text") << QByteArray("k=a, b") << "string" << QVariant();
    }

    void typedReadsAcceptIniTextForms()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, kind);
        QFETCH(QVariant, expected);

        TempPreferences prefs;
        // Written as raw text, past the setters, so that the getters meet the forms found in a
        // file and not typed values still in memory.
        prefs.writeIni(line + "\n");

        auto& store = Preferences::instance();
        QVariant got;
        bool threw = false;
        try {
            // Each row writes the key "k", which is why the optionals are dereferenced unchecked.
            // A kind other than the four named here falls through to the list getter.
            if (kind == QLatin1String("int"))
                got = QVariant(*store.getInt(QStringLiteral("k")));
            else if (kind == QLatin1String("bool"))
                got = QVariant(*store.getBool(QStringLiteral("k")));
            else if (kind == QLatin1String("double"))
                got = QVariant(*store.getDouble(QStringLiteral("k")));
            else if (kind == QLatin1String("string"))
                got = QVariant(*store.getString(QStringLiteral("k")));
            else
                got = QVariant(*store.getStringList(QStringLiteral("k")));
        } catch (const PreferencesError&) {
            threw = true;
        }
        if (!expected.isValid()) {
            QVERIFY2(threw, "a value of another type must be reported");
        } else {
            // Checked ahead of the value: after a throw `got` is still invalid, and the comparison
            // alone would hide the cause.
            QVERIFY(!threw);
            QCOMPARE(got, expected);
        }
    }

    void absentKeysReadAsNothing()
    {
        TempPreferences prefs;
        auto& store = Preferences::instance();
        // An absent key is an empty optional and no error, unlike a value of the wrong type, which
        // throws.
        QVERIFY(!store.getInt(QStringLiteral("missing")).has_value());
        QVERIFY(!store.getBool(QStringLiteral("missing")).has_value());
        QVERIFY(!store.getString(QStringLiteral("missing")).has_value());
        QVERIFY(!store.getStringList(QStringLiteral("missing")).has_value());
    }

    void valuesSurviveReopening()
    {
        TempPreferences prefs;
        {
            // The block ends this reference before reopen(), and a new one is taken afterwards, so
            // none is used across the end of the store.
            auto& store = Preferences::instance();
            store.setString(QStringLiteral("daemon_host"), QStringLiteral("localhost"));
            store.setInt(QStringLiteral("daemon_port"), 8443);
            store.setBool(QStringLiteral("daemon_use_tls"), false);
            // One item and no item are the lists whose INI text could pass for another type.
            store.setStringList(QStringLiteral("one"), {QStringLiteral("x")});
            store.setStringList(QStringLiteral("none"), {});
        }
        prefs.reopen();
        auto& store = Preferences::instance();
        QCOMPARE(*store.getString(QStringLiteral("daemon_host")), QStringLiteral("localhost"));
        QCOMPARE(*store.getInt(QStringLiteral("daemon_port")), 8443);
        QCOMPARE(*store.getBool(QStringLiteral("daemon_use_tls")), false);
        QCOMPARE(*store.getStringList(QStringLiteral("one")), QStringList{QStringLiteral("x")});
        QCOMPARE(*store.getStringList(QStringLiteral("none")), QStringList{});
    }

    void failedWriteIsReported()
    {
        UnwritablePreferences prefs;
        // An immediate setter fails in the call itself, whereas the deferred ones below report
        // through their completion.
        QVERIFY_THROWS_EXCEPTION(PreferencesError,
                                 Preferences::instance().setBool(QStringLiteral("k"), true));
    }

    // Deferred writes are read back at once, reach the file together in one
    // write, and report a failure of that write through their completion.
    void deferredWritesAreCoalesced()
    {
        TempPreferences prefs;
        auto& store = Preferences::instance();
        const Completion<> first =
            store.setStringDeferred(QStringLiteral("a"), QStringLiteral("1"));
        const Completion<> second =
            store.setStringDeferred(QStringLiteral("b"), QStringLiteral("2"));
        // Both calls fall into one pending batch and so share one completion.
        QVERIFY(first.sameAs(second));
        QCOMPARE(*store.getString(QStringLiteral("a")), QStringLiteral("1"));
        QVERIFY(!inFile(prefs.path(), "a=1"));
        TaskWait::done(first);
        QVERIFY(inFile(prefs.path(), "a=1"));
        // Only `first` was waited for; finding "b" as well shows that the two values went out
        // together.
        QVERIFY(inFile(prefs.path(), "b=2"));
        // The next burst is a batch of its own.
        QVERIFY(!store.setStringDeferred(QStringLiteral("a"), QStringLiteral("3")).sameAs(first));
    }

    void deferredWritesGoWithTheNextImmediateOneOrTheStore()
    {
        TempPreferences prefs;
        Completion<> written =
            Preferences::instance().setStringDeferred(QStringLiteral("a"), QStringLiteral("1"));
        // An immediate write takes the pending "a" along. The completion is then checked without
        // waiting, so it has to be done by the time setBool() returns.
        Preferences::instance().setBool(QStringLiteral("k"), true);
        QVERIFY(written.isDone());
        QVERIFY(inFile(prefs.path(), "a=1"));

        written =
            Preferences::instance().setStringDeferred(QStringLiteral("a"), QStringLiteral("2"));
        prefs.reopen(); // the store of the run ends
        QVERIFY(written.isDone());
        // This value comes from the reopened store, so the pending write was carried out when the
        // old one ended.
        QCOMPARE(*Preferences::instance().getString(QStringLiteral("a")), QStringLiteral("2"));
    }

    void failedDeferredWriteIsReported()
    {
        UnwritablePreferences prefs;
        // The call returns normally although the file cannot be written; the error appears only
        // once the completion is awaited.
        const Completion<> written =
            Preferences::instance().setStringDeferred(QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY_THROWS_EXCEPTION(PreferencesError, TaskWait::done(written));

        // Left at the store's end, the failure is logged.
        LogCapture log;
        (void)Preferences::instance().setStringDeferred(QStringLiteral("k"), QStringLiteral("w"));
        // The completion was dropped, so no caller is left to receive the error, and the capture
        // has to be in place before the store ends.
        prefs.reopen();
        QVERIFY(log.contains(
            QStringLiteral("[Preferences] écriture de la préférence \"k\" impossible")));
    }
};

QUORVAL_TEST_MAIN(TestPreferences)
#include "test_preferences.moc"
