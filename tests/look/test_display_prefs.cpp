// ThemeProvider and UiPrefsProvider over a real preferences file.

#include "core/platform/preferences.h"
#include "core/providers/theme_provider.h"
#include "core/providers/ui_prefs_provider.h"
#include "support/test_main.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// What another process would read back from the file.
QVariant storedValue(const QString& file, const QString& key)
{
    // Opens the file by its path instead of asking Preferences, so a value that only a provider
    // holds in memory does not count as saved.
    return QSettings(file, QSettings::IniFormat).value(key);
}
} // namespace

// The tests put the preferences in place before they make a provider, since the stored value is
// expected to show as soon as the provider exists.
class TestDisplayPrefs : public QObject {
    Q_OBJECT

private slots:
    void themeModeFromStoredText_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: absent
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("afterToggle");
        // Absent, empty and unknown texts are all expected to give dark, so a damaged file still
        // leads to a definite mode.
        QTest::newRow("absent") << QVariant() << int(ThemeProvider::Dark) << int(ThemeProvider::Light);
        QTest::newRow("empty") << QVariant("") << int(ThemeProvider::Dark) << int(ThemeProvider::Light);
        QTest::newRow("foo") << QVariant("foo") << int(ThemeProvider::Dark) << int(ThemeProvider::Light);
        QTest::newRow("dark") << QVariant("dark") << int(ThemeProvider::Dark) << int(ThemeProvider::Light);
        QTest::newRow("light") << QVariant("light") << int(ThemeProvider::Light) << int(ThemeProvider::Dark);
        // Toggling does not return to "system": from there it goes to dark, and the next toggle
        // moves between dark and light.
        QTest::newRow("system") << QVariant("system") << int(ThemeProvider::System) << int(ThemeProvider::Dark);
    }

    void themeModeFromStoredText()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, mode);
        QFETCH(int, afterToggle);
        TempPreferences prefs;
        if (stored.isValid())
            Preferences::instance().setString("theme_mode", stored.toString());

        ThemeProvider theme;
        QCOMPARE(int(theme.mode()), mode);
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        theme.toggle();
        QCOMPARE(int(theme.mode()), afterToggle);
        QCOMPARE(changed.count(), 1);
        // The row "foo" starts dark and toggles to light, so the file must now hold the text for
        // light in place of "foo".
        QCOMPARE(storedValue(prefs.path(), "theme_mode").toString(),
                 ThemeProvider::storedText(ThemeProvider::Mode(afterToggle)));
    }

    void setModeToTheCurrentModeNeitherNotifiesNorSaves()
    {
        TempPreferences prefs;
        // An unknown text reads as dark, so setting dark below changes nothing. A save would have
        // replaced "foo", which makes the text left in the file the proof that none took place.
        Preferences::instance().setString("theme_mode", "foo");
        ThemeProvider theme;
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        theme.setMode(ThemeProvider::Dark);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(storedValue(prefs.path(), "theme_mode").toString(), QStringLiteral("foo"));
    }

    void themeChangeStaysWhenTheSaveFails()
    {
        // The choice must hold for the running session and be notified once even though it cannot
        // be stored.
        UnwritablePreferences prefs;
        ThemeProvider theme;
        QSignalSpy changed(&theme, &ThemeProvider::changed);
        theme.setMode(ThemeProvider::System);
        QCOMPARE(theme.mode(), ThemeProvider::System);
        QCOMPARE(changed.count(), 1);
    }

    void panelSideRepeatedSetSavesOnce()
    {
        TempPreferences prefs;
        UiPrefsProvider ui;
        QCOMPARE(ui.sessionPanelRight(), false);
        QSignalSpy changed(&ui, &UiPrefsProvider::changed);

        ui.setSessionPanelRight(true);
        QCOMPARE(storedValue(prefs.path(), "session_panel_right").toString(), QStringLiteral("true"));
        // Change the file behind the holder's back: a second save would
        // write "true" over it again.
        Preferences::instance().setBool("session_panel_right", false);
        // The holder still has true in memory, so this is a repeated set: no second signal, and
        // the file keeps the false written behind its back.
        ui.setSessionPanelRight(true);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedValue(prefs.path(), "session_panel_right").toString(), QStringLiteral("false"));
        QCOMPARE(ui.sessionPanelRight(), true);
    }

    void panelSideLoadAndFailures()
    {
        {
            // Each case has its own block, so that its preferences are released before the next
            // case makes new ones.
            TempPreferences prefs;
            Preferences::instance().setBool("session_panel_right", true);
            UiPrefsProvider ui;
            QCOMPARE(ui.sessionPanelRight(), true);
        }
        {
            TempPreferences prefs;
            Preferences::instance().setString("session_panel_right", "à droite");
            // The capture starts before the provider is made, because the loading error is logged
            // during construction. The text is no boolean, so the side falls back to false.
            LogCapture log;
            UiPrefsProvider ui;
            QCOMPARE(ui.sessionPanelRight(), false);
            QVERIFY(log.contains("[UiPrefsProvider] Erreur chargement : "));
        }
        {
            UnwritablePreferences prefs;
            LogCapture log;
            UiPrefsProvider ui;
            ui.setSessionPanelRight(true);
            QCOMPARE(ui.sessionPanelRight(), true);
            // One failed save gives one log line, and the new side stays in force.
            QCOMPARE(log.count("[UiPrefsProvider] Erreur sauvegarde : "), 1);
        }
    }
};

QUORVAL_TEST_MAIN(TestDisplayPrefs)
#include "test_display_prefs.moc"
