#include "core/platform/preferences.h"
#include "core/providers/crm_provider.h"
#include "crm_records.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"

#include <QSignalSpy>

// CrmProvider against the test peer: the contact list, the look-up of one
// contact, sign-out, and the reminder preferences it loads.
namespace {

Json parse(const char* text)
{
    return Json::parse(QByteArray(text).replace('\'', '"').toStdString());
}

QStringList ids(const QList<CrmContact>& contacts)
{
    QStringList out;
    for (const CrmContact& c : contacts)
        out << c.id();
    return out;
}

// A holder whose first load, started by its constructor, has ended.
std::unique_ptr<CrmProvider> loaded(HolderFixture& f)
{
    const int before = f.peer.countOf("crm.list");
    auto p = std::make_unique<CrmProvider>(*f.daemon);
    if (!QTest::qWaitFor(
            [&] { return f.peer.countOf("crm.list") == before + 1 && !p->isLoading(); }))
        return nullptr;
    return p;
}

} // namespace

class TestCrmProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheContactsOfTheDevelopmentDaemon()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        CrmRecords records;
        records.install(f.peer);
        auto p = loaded(f);
        QVERIFY(p);
        QVERIFY(p->contacts().size() >= 5);
        QCOMPARE(p->contacts().first().id(), QStringLiteral("ct_1"));
        QCOMPARE_JSON(f.peer.frameOf("crm.list")->at("params"), Json::object());

        const auto contact = TaskWait::result(p->getContact(QStringLiteral("ct_2")));
        QVERIFY(contact);
        QCOMPARE(contact->company(), QStringLiteral("SCI Les Tilleuls"));
        QCOMPARE_JSON(f.peer.frameOf("crm.get")->at("params"), Json({{"id", "ct_2"}}));
    }

    void unreadableListsAndFailuresKeepTheContacts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("a contact with a number for its id")
            << "ok" << QByteArray("{'contacts':[{'id':3}]}");
        QTest::newRow("contacts not a list") << "ok" << QByteArray("{'contacts':{}}");
        QTest::newRow("daemon error") << "error" << QByteArray();
        QTest::newRow("time-out") << "never" << QByteArray();
    }

    void unreadableListsAndFailuresKeepTheContacts()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        LogCapture log;
        if (kind == u"ok")
            f.peer.replyOk("crm.list", parse(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("crm.list", QStringLiteral("Base indisponible"));
        else
            f.peer.replyNever("crm.list");
        TaskWait::result(p->refresh());
        QCOMPARE(ids(p->contacts()), QStringList{"c1"});
        QVERIFY(!p->isLoading());
        QVERIFY(log.contains(QStringLiteral("[CrmProvider] Erreur refresh : ")));
    }

    void emptyRepliesEmptyTheListAndSignOutClearsIt()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'},{'id':'c2'}]}"));
        auto p = loaded(f);
        QVERIFY(p);
        QCOMPARE(p->contacts().size(), 2);
        f.peer.replyOk("crm.list", parse("{'contacts':null}"));
        TaskWait::result(p->refresh());
        QVERIFY(p->contacts().isEmpty());

        f.peer.replyOk("crm.list", parse("{'contacts':[{'id':'c1'}]}"));
        TaskWait::result(p->refresh());
        QSignalSpy changes(p.get(), &CrmProvider::changed);
        f.identity.signIn(QString());
        QVERIFY(p->contacts().isEmpty());
        QVERIFY(changes.count() >= 1);
    }

    void getContactGivesNothingOnEveryFailure_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<bool>("logged");
        QTest::newRow("no result") << "ok-null" << QByteArray() << false;
        QTest::newRow("a contact of the wrong shape") << "ok" << QByteArray("{'id':[]}") << true;
        QTest::newRow("daemon error") << "error" << QByteArray() << true;
        QTest::newRow("time-out") << "never" << QByteArray() << true;
    }

    void getContactGivesNothingOnEveryFailure()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, result);
        QFETCH(bool, logged);
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        if (kind == u"ok-null")
            f.peer.replyOk("crm.get", Json());
        else if (kind == u"ok")
            f.peer.replyOk("crm.get", parse(result.constData()));
        else if (kind == u"error")
            f.peer.replyError("crm.get", QStringLiteral("Contact introuvable"));
        else
            f.peer.replyNever("crm.get");
        LogCapture log;
        QSignalSpy changes(p.get(), &CrmProvider::changed);
        QVERIFY(!TaskWait::result(p->getContact(QStringLiteral("c9"))));
        QCOMPARE(log.contains(QStringLiteral("[CrmProvider] Erreur get : ")), logged);
        QCOMPARE(changes.count(), 0);
    }

    void offlineItSendsNothing()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loaded(f);
        QVERIFY(p);
        f.daemon->disconnect();
        QVERIFY(QTest::qWaitFor([&] { return !f.daemon->isConnected(); }));
        const int frames = f.peer.frames().size();
        TaskWait::result(p->refresh());
        QVERIFY(!TaskWait::result(p->getContact(QStringLiteral("c1"))));
        QCOMPARE(f.peer.frames().size(), frames);
    }

    void theReminderPreferencesAreLoadedAfterCreation()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        Preferences::instance().setString(QStringLiteral("crm_reminder_task_id"),
                                          QStringLiteral("t7"));
        Preferences::instance().setString(QStringLiteral("crm_reminder_time"),
                                          QStringLiteral("07:05"));
        CrmProvider p(*f.daemon);
        QCOMPARE(p.reminderTime(), QStringLiteral("08:30"));
        QVERIFY(!p.hasReminder());
        QTRY_VERIFY(p.hasReminder());
        QCOMPARE(p.reminderTaskId().value_or(QString()), QStringLiteral("t7"));
        QCOMPARE(p.reminderTime(), QStringLiteral("07:05"));
    }
};

QUORVAL_TEST_MAIN(TestCrmProvider)
#include "test_crm_provider.moc"
