/*
 * Checks the onboarding flag in its two places, the static value in memory and the stored
 * preference. init() loads the first from the second, and markSeen() sets both, reporting whether
 * the write succeeded. Calling init() again after reopening the preferences stands for a new run.
 */
#include "core/platform/preferences.h"
#include "core/services/onboarding_cache.h"
#include "support/test_main.h"


class TestOnboardingCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initReadsTheStoredFlag_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<bool>("logged");
        QTest::newRow("absent") << QByteArray() << false << false;
        QTest::newRow("true") << QByteArray("has_seen_onboard=true\n") << true << false;
        QTest::newRow("false") << QByteArray("has_seen_onboard=false\n") << false << false;
        // An unreadable value counts as not seen and is logged; an absent one is normal and stays
        // silent.
        QTest::newRow("not a bool") << QByteArray("has_seen_onboard=oui\n") << false << true;
    }

    void initReadsTheStoredFlag()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, seen);
        QFETCH(bool, logged);
        {
            // The inner scope ends these preferences before the tested ones are made; the static
            // flag stays set.
            TempPreferences earlier;
            OnboardingCache::markSeen(); // a flag left from before must not survive init
        }
        TempPreferences prefs;
        // Raw text is written because a typed setter could not store "oui" as a bool.
        prefs.writeIni(ini);

        LogCapture log;
        OnboardingCache::init(Preferences::instance());
        QCOMPARE(OnboardingCache::hasSeen(), seen);
        QCOMPARE(log.contains(QStringLiteral("[OnboardingCache]")), logged);
    }

    void markSeenIsRememberedByTheNextRun()
    {
        TempPreferences prefs;
        OnboardingCache::init(Preferences::instance());
        QVERIFY(!OnboardingCache::hasSeen());
        QVERIFY(OnboardingCache::markSeen());
        QVERIFY(OnboardingCache::hasSeen());

        prefs.reopen(); // as a new run would
        OnboardingCache::init(Preferences::instance());
        QVERIFY(OnboardingCache::hasSeen());
    }

    void failedWriteStillLetsTheUserGoOn()
    {
        UnwritablePreferences prefs;
        OnboardingCache::init(Preferences::instance());

        LogCapture log;
        // The return value reports the failed write, while the flag in memory is set all the same,
        // so the user is not held up.
        QVERIFY(!OnboardingCache::markSeen());
        QVERIFY(OnboardingCache::hasSeen());
        QVERIFY(log.contains(QStringLiteral("[OnboardingCache] Écriture impossible")));

        // Nothing was stored: the next run shows the onboarding again.
        prefs.reopen();
        OnboardingCache::init(Preferences::instance());
        QVERIFY(!OnboardingCache::hasSeen());
    }
};

QUORVAL_TEST_MAIN(TestOnboardingCache)
#include "test_onboarding_cache.moc"
