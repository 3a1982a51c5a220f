/*
 * Connects the application's holders to the development records through a test daemon link, and
 * checks that what one holder changes, a second one reads back. Each daemon test builds its
 * fixture, then the records on the fixture's peer, then the holder; this order matters because
 * ProfileProvider sends its first load from its constructor. The privacy and logo checks send
 * daemon requests directly, and the update check uses an endpoint of its own.
 */
#include "core/providers/profile_provider.h"
#include "core/providers/settings_provider.h"
#include "core/providers/update_provider.h"
#include "holder_fixture.h"
#include "privacy_records.h"
#include "settings_records.h"
#include "support/test_main.h"
#include "update_endpoint.h"

#include <QtEndian>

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

        // Two accounts, so that the switch below has a choice to make.
        QVERIFY(TaskWait::result(p.addGoogleAccount()));
        QVERIFY(TaskWait::result(p.addGoogleAccount()));
        QVERIFY(p.googleAuthorized());
        QVERIFY(p.isServiceAuthorized("gmail"));
        QCOMPARE(p.googleAccounts().size(), 2);
        const QString first = p.googleAccounts().first().toMap().value("id").toString();
        TaskWait::result(p.switchGoogleAccount(first));
        // The list is read afresh after the switch; checking its first entry also relies on
        // switching to keep the order.
        QVERIFY(p.googleAccounts().first().toMap().value("is_active").toBool());
        // Removes the accounts by the ids the list gave. Once the last is gone, the authorisation
        // and the Gmail service must go with it.
        for (const QVariant& account : p.googleAccounts())
            TaskWait::result(p.removeGoogleAccount(account.toMap().value("id").toString()));
        QVERIFY(!p.googleAuthorized());
        QVERIFY(!p.isServiceAuthorized("gmail"));

        QVERIFY(TaskWait::result(p.addMicrosoftAccount()));
        QVERIFY(p.microsoftAuthorized());

        QVERIFY(TaskWait::result(p.toggleToolGroup("office_excel", false)));
        // A second holder starts without p's state, so what it shows can have come from the
        // records alone.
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
        // The arguments are positional: the eighth is the siret, the tenth the flag, the last the
        // accent colour, and {} leaves a text empty.
        const ProfileData data(QStringLiteral("Léa"), QStringLiteral("Léa Menuiserie"), {}, QStringLiteral("Lyon"),
                               {}, {}, {}, QStringLiteral("12345678900012"), {}, true, {}, {}, {}, {}, {},
                               QStringLiteral("#5B6EF5"));
        QVERIFY(TaskWait::result(p.save(data)));

        // Loads by itself on construction, hence a wait and no refresh call.
        ProfileProvider other(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return other.profile() == data; }));
    }

    // The export is a ZIP archive of what the records hold when it runs;
    // the logo is kept only when it is base64.
    void personalDataAndLogo()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        SettingsRecords records(f.peer);
        records.addSamples();
        // The lambda keeps a reference to records, which must therefore outlive privacy; declaring
        // records first ensures it.
        PrivacyRecords privacy({{QStringLiteral("profil.json"), [&records] { return records.profile(); }}});
        privacy.install(f.peer);

        const Json result = TaskWait::result(f.daemon->sendMcpRequest(QStringLiteral("privacy.export"), Json::object()))
                                .at("result");
        QVERIFY(QString::fromStdString(result.at("filename").get<std::string>()).endsWith(QStringLiteral(".zip")));
        const QByteArray zip = QByteArray::fromBase64(QByteArray::fromStdString(result.at("content_b64").get<std::string>()));
        // The signature that opens a ZIP archive's first entry.
        QVERIFY(zip.startsWith("PK\x03\x04"));
        // The end record counts the two files and points at the directory.
        const qsizetype end = zip.size() - 22;
        // A ZIP end record is 22 bytes long when no archive comment follows, so it starts at size
        // - 22. ZIP numbers are little-endian on every platform.
        QCOMPARE(qFromLittleEndian<quint32>(zip.constData() + end), quint32(0x06054b50));
        // Within the end record, offset 10 holds the number of entries and offset 16 the position
        // of the central directory.
        QCOMPARE(qFromLittleEndian<quint16>(zip.constData() + end + 10), quint16(2));
        const quint32 directory = qFromLittleEndian<quint32>(zip.constData() + end + 16);
        QCOMPARE(qFromLittleEndian<quint32>(zip.constData() + directory), quint32(0x02014b50));
        QVERIFY(zip.contains("profil.json"));
        // Searched in the raw bytes, which works as long as the entry is stored uncompressed; the
        // two escapes are "é" in UTF-8.
        QVERIFY(zip.contains("Arnaud R\xC3\xA9novation"));

        TaskWait::result(f.daemon->sendMcpRequest(QStringLiteral("privacy.delete_data"), Json::object()));
        QCOMPARE(privacy.deletions(), 1);

        QVERIFY(TaskWait::failureText(f.daemon->sendMcpRequest(QStringLiteral("profile.set_logo"),
                                                               Json{{"data_b64", "pas du base64 !"}}))
                    .contains(QStringLiteral("Logo invalide")));
        // "UE5H" is base64 for the three letters "PNG". That is no picture, yet it is kept: the
        // records check the encoding, not the content.
        TaskWait::result(f.daemon->sendMcpRequest(QStringLiteral("profile.set_logo"), Json{{"data_b64", "UE5H"}}));
        QCOMPARE(records.logo(), QByteArray("PNG"));
        TaskWait::result(f.daemon->sendMcpRequest(QStringLiteral("profile.del_logo"), Json::object()));
        QVERIFY(records.logo().isEmpty());
    }

    void updateEndpointAnnouncesTheRunningVersion()
    {
        TempPreferences prefs;
        UpdateEndpoint endpoint(0);
        QVERIFY(endpoint.isListening());
        UpdateProvider p(endpoint.url());
        TaskWait::result(p.checkForUpdate());
        // The announced version equals the running one, and equal must not count as an update. The
        // literal has to follow when the announced version changes.
        QCOMPARE(p.latestVersion().value_or(QString()), QStringLiteral("0.4.0"));
        QVERIFY(!p.updateAvailable());
    }
};

QUORVAL_TEST_MAIN(TestDevRecords)
#include "test_dev_records.moc"
