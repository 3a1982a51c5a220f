#include "core/providers/profile_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/update_provider.h"
#include "holder_fixture.h"
#include "settings_records.h"
#include "support/test_main.h"
#include "update_endpoint.h"

// The holders against the development daemon's records: what the local
// stack shows is what the holders read.
class TestDevRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectorsAndToolGroups()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SettingsRecords records(f.peer);
        SettingsProvider p(*f.daemon);
        TaskWait::result(p.refresh());
        QCOMPARE(p.browserStatus(), BrowserStatus::autoDetected);
        QVERIFY(!p.googleAuthorized());

        QVERIFY(TaskWait::result(p.addGoogleAccount()));
        QVERIFY(TaskWait::result(p.addGoogleAccount()));
        QVERIFY(p.googleAuthorized());
        QVERIFY(p.isServiceAuthorized("gmail"));
        QCOMPARE(p.googleAccounts().size(), 2);
        const QString first = p.googleAccounts().first().toMap().value("id").toString();
        TaskWait::result(p.switchGoogleAccount(first));
        QVERIFY(p.googleAccounts().first().toMap().value("is_active").toBool());
        for (const QVariant& account : p.googleAccounts())
            TaskWait::result(p.removeGoogleAccount(account.toMap().value("id").toString()));
        QVERIFY(!p.googleAuthorized());
        QVERIFY(!p.isServiceAuthorized("gmail"));

        QVERIFY(TaskWait::result(p.addMicrosoftAccount()));
        QVERIFY(p.microsoftAuthorized());

        QVERIFY(TaskWait::result(p.toggleToolGroup("office_excel", false)));
        SettingsProvider reloaded(*f.daemon);
        TaskWait::result(reloaded.refresh());
        QVERIFY(!reloaded.isGroupEnabled("office_excel"));
        QVERIFY(reloaded.microsoftAuthorized());
    }

    void profileIsKept()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SettingsRecords records(f.peer);
        ProfileProvider p(*f.daemon);
        const ProfileData data(QStringLiteral("Léa"), QStringLiteral("Léa Menuiserie"), {}, QStringLiteral("Lyon"),
                               {}, {}, {}, QStringLiteral("12345678900012"), {}, true, {}, {}, {}, {}, {},
                               QStringLiteral("#5B6EF5"));
        QVERIFY(TaskWait::result(p.save(data)));

        ProfileProvider other(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return other.profile() == data; }));
    }

    void updateEndpointAnnouncesTheRunningVersion()
    {
        TempPreferences prefs;
        UpdateEndpoint endpoint(0);
        QVERIFY(endpoint.isListening());
        UpdateProvider p(endpoint.url());
        TaskWait::result(p.checkForUpdate());
        QCOMPARE(p.latestVersion().value_or(QString()), QStringLiteral("0.4.0"));
        QVERIFY(!p.updateAvailable());
    }
};

QUORVAL_TEST_MAIN(TestDevRecords)
#include "test_dev_records.moc"
