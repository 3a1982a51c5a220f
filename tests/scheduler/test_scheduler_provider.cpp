/*
 * Checks SchedulerProvider against a scripted daemon peer: what it sends, what it keeps from the
 * replies and when it asks for the list again. Tests script answers by method name on the
 * fixture's peer, call the provider and wait for the returned task with TaskWait::result. An
 * answer has to be scripted before the call that leads to its request, and a later script for the
 * same method replaces the earlier one. Checks on sent requests note the frame or request count
 * first, so that earlier traffic is left out.
 */
#include "core/providers/scheduler_provider.h"
#include "settings/holder_fixture.h"
#include "support/json_compare.h"
#include "support/test_main.h"

namespace {

// Ids follow the order of the names: {"Résumé", "Relances"} gives t1 and t2, and numbering starts
// at t1 again in the next call. The "enabled" field is left out, which the provider reads as
// enabled; offlineNothingIsSent relies on that.
Json tasksResult(std::initializer_list<const char*> names)
{
    // Starts as an array, so that a call without names gives an empty list and not a null.
    Json tasks = Json::array();
    int n = 0;
    for (const char* name : names)
        tasks.push_back(
            Json{{"id", "t" + std::to_string(++n)}, {"name", name}, {"schedule", "daily@08:00"}});
    return Json{{"tasks", tasks}};
}

// Keeps the provider's order, so comparisons with it check the order of the tasks as well as their
// names.
QStringList namesOf(const SchedulerProvider& p)
{
    QStringList names;
    for (const ScheduledTask& t : p.tasks())
        names << t.name();
    return names;
}

// The holder made on a ready link, with its first load finished.
std::unique_ptr<SchedulerProvider> loadedProvider(HolderFixture& f)
{
    auto p = std::make_unique<SchedulerProvider>(*f.daemon);
    // The constructor has already asked for the list. This refresh joins that request, so its end
    // is the end of the first load too.
    TaskWait::result(p->refresh());
    return p;
}

// Holds back every "scheduler.list" until release() answers them with the
// scripted result of that moment.
struct HeldLists {
    // The handler holds a pointer to this object, which must therefore stay in place while list
    // requests can arrive. Returning nullopt leaves the request unanswered, and the provider stays
    // in its loading state.
    explicit HeldLists(DaemonPeer& peer) : peer(peer)
    {
        peer.setHandler(QStringLiteral("scheduler.list"),
                        [this](const Json& request) -> std::optional<Json> {
                            held << request;
                            return std::nullopt;
                        });
    }
    void release(const Json& result)
    {
        // Taken out before answering: an answer can lead the provider to send another list, and
        // that request has to stay in held for the next release(). Clearing after the loop could
        // drop it.
        const QList<Json> waiting = held;
        held.clear();
        for (const Json& request : waiting)
            peer.answer(request, DaemonPeer::okReply(request, result));
    }
    DaemonPeer& peer;
    QList<Json> held;
};

} // namespace

class TestSchedulerProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsWhenCreatedOnAConnectedLink()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk(
            "scheduler.list",
            quotedJson(
                "{'tasks':[{'id':'t1','name':'Résumé quotidien','prompt':'Liste mes rendez-vous',"
                "'schedule':'daily@08:00','schedule_label':'Tous les jours à 08:00',"
                "'enabled':false,'last_run_unix':1747209600}]}"));
        // Counted before the provider exists, because its constructor is what starts the request
        // looked for below.
        const int from = f.peer.frames().size();
        SchedulerProvider p(*f.daemon);
        // Loading is already reported when the constructor returns, before the event loop has
        // delivered a reply.
        QVERIFY(p.isLoading());
        QVERIFY(QTest::qWaitFor([&] { return !p.isLoading(); }));
        QCOMPARE(p.count(), 1);
        const ScheduledTask t = p.tasks().first();
        QCOMPARE(t.id(), QStringLiteral("t1"));
        QCOMPARE(t.prompt(), QStringLiteral("Liste mes rendez-vous"));
        QCOMPARE(t.scheduleLabel(), QStringLiteral("Tous les jours à 08:00"));
        QVERIFY(!t.enabled());
        // The last run is optional; with value_or a missing one fails the comparison with 0.
        QCOMPARE(t.lastRunUnix().value_or(0), qint64(1747209600));
        QCOMPARE_JSON(f.peer.frameOf("scheduler.list", from)->at("params"), Json::object());
    }

    // "how" picks an error reply or a successful reply with a malformed result; the error row has
    // no use for "result". "logged" is the message without the "[SchedulerProvider] " prefix,
    // which the test adds.
    void aFailedListKeepsTheOldOne_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QString>("logged");
        QTest::newRow("daemon error")
            << "error" << QByteArray() << "Erreur refresh : Exception: Base indisponible";
        // One bad task rejects the whole reply: A is well formed, yet it does not replace the old
        // list on its own.
        QTest::newRow("a task without id")
            << "ok"
            << QByteArray("{'tasks':[{'id':'a','name':'A','schedule':'hourly'},"
                          "{'name':'B','schedule':'hourly'}]}")
            << "Erreur refresh : \"id\" is missing";
        QTest::newRow("an element not an object")
            << "ok" << QByteArray("{'tasks':['t1']}") << "Erreur refresh : a task is string";
        QTest::newRow("tasks not a list") << "ok" << QByteArray("{'tasks':{'id':'t1'}}")
                                          << "Erreur refresh : \"tasks\" is object";
        QTest::newRow("result not an object")
            << "ok" << QByteArray("[1]") << "Erreur refresh : \"result\" is array";
    }

    void aFailedListKeepsTheOldOne()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, result);
        QFETCH(QString, logged);
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé", "Relances"}));
        auto p = loadedProvider(f);
        QCOMPARE(p->count(), 2);

        // Scripted after the first load, so the provider holds two good tasks when the bad reply
        // comes.
        if (how == "error")
            f.peer.replyError("scheduler.list", QStringLiteral("Base indisponible"));
        else
            f.peer.replyOk("scheduler.list", quotedJson(result.constData()));
        // Capture starts here, so the message looked for comes from the failing refresh.
        LogCapture log;
        TaskWait::result(p->refresh());
        QCOMPARE(namesOf(*p), (QStringList{"Résumé", "Relances"}));
        QVERIFY(!p->isLoading());
        QVERIFY2(log.contains("[SchedulerProvider] " + logged), qPrintable(log.lines().join('\n')));
    }

    // A missing "tasks" key counts as a valid, empty list: the count goes from 1 to 0. A "tasks"
    // of the wrong type is an error instead and leaves the old list in place.
    void aResultWithoutTasksIsAnEmptyList()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé"}));
        auto p = loadedProvider(f);
        f.peer.replyOk("scheduler.list", Json::object());
        TaskWait::result(p->refresh());
        QCOMPARE(p->count(), 0);
    }

    void createAndUpdateSendTheirParamsThenReload()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        QCOMPARE(p->count(), 0);

        f.peer.replyOk("scheduler.list", tasksResult({"Résumé"}));
        int from = f.peer.frames().size();
        // No answer is scripted for scheduler.create, and the peer then reports success. The list
        // scripted above is what the reload after the create picks up.
        QVERIFY(TaskWait::result(p->createTask("Résumé", "Liste mes rendez-vous", "daily@07:05")));
        QCOMPARE_JSON(
            f.peer.frameOf("scheduler.create", from)->at("params"),
            quotedJson(
                "{'name':'Résumé','prompt':'Liste mes rendez-vous','schedule':'daily@07:05'}"));
        QVERIFY(f.peer.frameOf("scheduler.list", from));
        QCOMPARE(namesOf(*p), QStringList{"Résumé"}); // reloaded before the result

        // Counted again, so that the list request found below belongs to the update and not to the
        // create before it.
        from = f.peer.frames().size();
        QVERIFY(TaskWait::result(p->updateTask("t1", "Résumé du matin", "Liste", "interval@60")));
        QCOMPARE_JSON(
            f.peer.frameOf("scheduler.update", from)->at("params"),
            quotedJson(
                "{'id':'t1','name':'Résumé du matin','prompt':'Liste','schedule':'interval@60'}"));
        QVERIFY(f.peer.frameOf("scheduler.list", from));
    }

    void refusedChanges()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé"}));
        auto p = loadedProvider(f);
        LogCapture log;

        f.peer.replyError("scheduler.create", QStringLiteral("Planning invalide : days@@09:00"));
        f.peer.replyError("scheduler.update", QStringLiteral("Tâche introuvable"));
        // Counted before the four refused changes, so the comparison at the end shows that a
        // refused create or update does not reload either.
        const int lists = f.peer.countOf("scheduler.list");
        QVERIFY(!TaskWait::result(p->createTask("A", "B", "days@@09:00")));
        QVERIFY(!TaskWait::result(p->updateTask("t9", "A", "B", "hourly")));
        QVERIFY(log.contains(
            "[SchedulerProvider] Erreur create : Exception: Planning invalide : days@@09:00"));
        QVERIFY(log.contains("[SchedulerProvider] Erreur update : Exception: Tâche introuvable"));

        // Deleting and switching fail in silence, without a reload.
        log.clear();
        f.peer.replyError("scheduler.delete", QStringLiteral("Tâche introuvable"));
        f.peer.replyError("scheduler.toggle", QStringLiteral("Tâche introuvable"));
        TaskWait::result(p->deleteTask("t9"));
        TaskWait::result(p->toggleTask("t9", false));
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(f.peer.countOf("scheduler.list"), lists);
        QCOMPARE(namesOf(*p), QStringList{"Résumé"});
    }

    void deleteAndToggleReload()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé", "Relances"}));
        auto p = loadedProvider(f);

        // The peer stores no tasks, so the list after the delete is scripted by hand. Numbering
        // restarts in tasksResult: "Relances" was t2 in the first list and is t1 in this one,
        // which makes it the task switched off below.
        f.peer.replyOk("scheduler.list", tasksResult({"Relances"}));
        int from = f.peer.frames().size();
        TaskWait::result(p->deleteTask("t1"));
        QCOMPARE_JSON(f.peer.frameOf("scheduler.delete", from)->at("params"),
                      quotedJson("{'id':'t1'}"));
        QCOMPARE(namesOf(*p), QStringList{"Relances"});

        from = f.peer.frames().size();
        TaskWait::result(p->toggleTask("t1", false));
        QCOMPARE_JSON(f.peer.frameOf("scheduler.toggle", from)->at("params"),
                      quotedJson("{'id':'t1','enabled':false}"));
        QVERIFY(f.peer.frameOf("scheduler.list", from));
    }

    // The result of createTask speaks for the create alone. When the reload after it fails, the
    // call still gives true and the old list stays, so the new task is absent until a later load
    // succeeds.
    void aCreateWhoseReloadFailsIsStillACreate()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé"}));
        auto p = loadedProvider(f);
        f.peer.replyError("scheduler.list", QStringLiteral("Base indisponible"));
        QVERIFY(TaskWait::result(p->createTask("Relances", "Relance", "hourly")));
        QCOMPARE(namesOf(*p), QStringList{"Résumé"});
    }

    void offlineNothingIsSent()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé"}));
        auto p = loadedProvider(f);
        f.daemon->disconnect();
        const int frames = f.peer.frames().size();
        // Set up after the disconnection, so it counts only signals caused by the calls below.
        QSignalSpy changes(p.get(), &SchedulerProvider::changed);

        QVERIFY(!TaskWait::result(p->createTask("A", "B", "hourly")));
        QVERIFY(!TaskWait::result(p->updateTask("t1", "A", "B", "hourly")));
        TaskWait::result(p->toggleTask("t1", false));
        TaskWait::result(p->deleteTask("t1"));
        TaskWait::result(p->refresh());
        QCOMPARE(f.peer.frames().size(), frames);
        QCOMPARE(changes.count(), 0);
        // The switch to false was not applied locally: the stored state changes through a reload,
        // and none took place.
        QVERIFY(p->tasks().first().enabled());
    }

    // One list request at a time: refreshes and link notifications join the
    // one in flight; a change made meanwhile gets a list sent after it.
    void oneListInFlight()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        // Installed before the provider is built, since the constructor sends the first list
        // request, which must be held too.
        HeldLists lists(f.peer);
        SchedulerProvider p(*f.daemon);
        QVERIFY(QTest::qWaitFor([&] { return lists.held.size() == 1; }));

        // Outcomes are filled in when their tasks end, so the test can go on while both calls are
        // pending. TaskWait::result would wait here for a reply that is still held back.
        auto joined = std::make_shared<TaskWait::Outcome<void>>();
        TaskWait::runInto<void>(p.refresh(), joined);
        f.notifyFromLink();
        auto created = std::make_shared<TaskWait::Outcome<bool>>();
        TaskWait::runInto<bool>(p.createTask("Relances", "Relance", "hourly"), created);
        QVERIFY(!f.peer.waitForMethod("scheduler.create").is_null());
        // Gives a surplus list request time to reach the peer; without it the count of 1 could be
        // read too early.
        f.roundTrip();
        QCOMPARE(f.peer.countOf("scheduler.list"), 1);
        QVERIFY(p.isLoading());

        // The reply that predates the create is followed by one more list.
        lists.release(tasksResult({"Résumé"}));
        // release() emptied held, so a size of 1 means that a new request has come: the second
        // list in all.
        QVERIFY(QTest::qWaitFor([&] { return lists.held.size() == 1; }));
        QCOMPARE(f.peer.countOf("scheduler.list"), 2);
        // The joined refresh waits for the follow-up list as well, and the create gives its result
        // only after a list sent later than itself.
        QVERIFY(!joined->done && !created->done);
        QVERIFY(p.isLoading());

        lists.release(tasksResult({"Résumé", "Relances"}));
        QVERIFY(QTest::qWaitFor([&] { return joined->done && created->done; }));
        QVERIFY(*created->value);
        QVERIFY(!p.isLoading());
        QCOMPARE(namesOf(p), (QStringList{"Résumé", "Relances"}));

        // A list that holds tasks is not reloaded by the link.
        f.notifyFromLink();
        // Lets a list request caused by the notification arrive before the count is compared.
        f.roundTrip();
        QCOMPARE(f.peer.countOf("scheduler.list"), 2);
    }

    void anEmptyListLoadsAgainAtEachNotification()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        auto p = loadedProvider(f);
        // Compared with lists + 1 below: the notification must lead to exactly one new request.
        // With tasks already held it leads to none, as the end of oneListInFlight shows.
        const int lists = f.peer.countOf("scheduler.list");
        f.notifyFromLink();
        QVERIFY(QTest::qWaitFor(
            [&] { return f.peer.countOf("scheduler.list") == lists + 1 && !p->isLoading(); }));
    }

    // The tasks belong to the account: signing out empties them, and the next
    // account's are loaded once the link has identified it.
    void anotherAccountGetsItsOwnTasks()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé de uid-1"}));
        auto p = loadedProvider(f);
        QSignalSpy changes(p.get(), &SchedulerProvider::changed);

        // An empty account id signs out. The list is checked without waiting, so it has to be
        // emptied within this call.
        f.identity.signIn(QString());
        QCOMPARE(p->count(), 0);
        QVERIFY(changes.count() >= 1);

        f.peer.replyOk("scheduler.list", tasksResult({"Résumé de uid-2"}));
        f.identity.signIn(QStringLiteral("uid-2"));
        QVERIFY(QTest::qWaitFor([&] { return namesOf(*p) == QStringList{"Résumé de uid-2"}; }));

        // Switching accounts on a live link: cleared at once, then reloaded
        // after the new identification.
        f.peer.replyOk("scheduler.list", tasksResult({"Résumé de uid-3"}));
        // Leaves out the identification and the list request made for uid-2, which would otherwise
        // be found first.
        const int from = f.peer.frames().size();
        f.identity.signIn(QStringLiteral("uid-3"));
        QCOMPARE(p->count(), 0);
        QVERIFY(QTest::qWaitFor([&] { return namesOf(*p) == QStringList{"Résumé de uid-3"}; }));
        const QStringList methods = f.peer.methods().mid(from);
        // indexOf gives -1 for a missing method, so this check must come first: without it, a list
        // request with no identification at all would pass the order check below.
        QVERIFY(methods.indexOf("auth.identify") >= 0);
        QVERIFY(methods.indexOf("scheduler.list") > methods.indexOf("auth.identify"));

        // A renewal of the same account's token keeps the tasks.
        f.identity.changeToken(QStringLiteral("token-9"));
        // Read at once, without waiting: a list emptied as on a change of account would already
        // show here.
        QCOMPARE(namesOf(*p), QStringList{"Résumé de uid-3"});
    }
};

QUORVAL_TEST_MAIN(TestSchedulerProvider)
#include "test_scheduler_provider.moc"
