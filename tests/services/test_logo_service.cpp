/*
 * Checks that logo bytes survive the trip through the preferences as base64 text, that damaged
 * text reads back as no logo, and that write errors are thrown to the caller. The tests reopen the
 * preferences before reading, so the result has to come from what was stored, not from memory.
 */
#include "core/platform/preferences.h"
#include "core/services/logo_service.h"
#include "support/test_main.h"


class TestLogoService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTripThroughANewRun()
    {
        TempPreferences prefs;
        QVERIFY(!LogoService::getLogo());

        // Every byte value, and lengths that need one, two and no "=" fill.
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
        // 256 and 4 bytes leave a remainder of 1 when divided by 3, so they end in "=="; 254
        // leaves 2 and ends in "="; 255 leaves none.
        for (const QByteArray& logo :
             {bytes, bytes.left(254), bytes.left(255), QByteArray("\x89PNG")}) {
            LogoService::setLogo(logo);
            const QString stored =
                *Preferences::instance().getString(QStringLiteral("pelumar_logo_b64"));
            QCOMPARE(stored, QString::fromLatin1(logo.toBase64()));
            prefs.reopen(); // as a new run would
            QCOMPARE(LogoService::getLogo(), std::optional<QByteArray>(logo));
        }

        LogoService::clearLogo();
        // Clearing removes the key itself, it does not store an empty text.
        QVERIFY(!Preferences::instance().contains(QStringLiteral("pelumar_logo_b64")));
        QVERIFY(!LogoService::getLogo());
    }

    // Qt's default base64 decoding skips foreign characters, so these rows demand a strict check.
    // "iVBORw0KG" has 9 characters: the last one carries 6 bits, too few for a byte.
    void storedTextThatIsNoLogo_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << QString();
        QTest::newRow("not base64") << QStringLiteral("pas du base64 !");
        QTest::newRow("missing fill") << QStringLiteral("iVBORw0KGgo");
        QTest::newRow("length 4n+1") << QStringLiteral("iVBORw0KG");
        QTest::newRow("fill inside") << QStringLiteral("iV==Rw0K");
        QTest::newRow("three fills") << QStringLiteral("iV===");
        QTest::newRow("url alphabet") << QStringLiteral("ab-_");
        QTest::newRow("line break") << QStringLiteral("iVBO\nRw0K");
    }

    void storedTextThatIsNoLogo()
    {
        QFETCH(QString, stored);
        TempPreferences prefs;
        Preferences::instance().setString(QStringLiteral("pelumar_logo_b64"), stored);
        prefs.reopen();
        QVERIFY(!LogoService::getLogo());
    }

    void storeFailuresReachTheCaller()
    {
        UnwritablePreferences prefs;
        QVERIFY_THROWS_EXCEPTION(PreferencesError, LogoService::setLogo("logo"));
        QVERIFY_THROWS_EXCEPTION(PreferencesError, LogoService::clearLogo());
    }
};

QUORVAL_TEST_MAIN(TestLogoService)
#include "test_logo_service.moc"
