/*
 * Drives a SchedulerProvider over the fixture's link against a TaskStore that answers for the
 * daemon, then checks the store's schedule rules without a link. Both parts pin the clock to the
 * same Wednesday, so relative labels such as "demain" have one right answer. The first test is one
 * sequence: each step relies on the tasks left by the steps before it.
 */
#include "core/providers/scheduler_provider.h"
#include "settings/holder_fixture.h"
#include "support/test_main.h"
#include "task_store.h"

namespace {

// Wednesday 14 May 2025, 10:00 local time.
QDateTime wednesdayTen()
{
    return QDateTime(QDate(2025, 5, 14), QTime(10, 0));
}

} // namespace

// The development daemon's scheduled tasks, as the holder reads them.
class TestTaskStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theHolderManagesTheSamples()
    {
        HolderFixture f;
        QVERIFY(f.ready);
        TaskStore store(wednesdayTen);
        // The store must be on the peer before refresh() asks for the list.
        store.install(f.peer);
        SchedulerProvider p(*f.daemon);
        TaskWait::result(p.refresh());
        QCOMPARE(p.count(), 5);
        const ScheduledTask first = p.tasks().first();
        QCOMPARE(first.scheduleLabel(), QStringLiteral("Tous les jours à 08:00"));
        // At 10:00 today's 08:00 run is past, so the next one is tomorrow.
        QCOMPARE(first.nextRunLabel(wednesdayTen()), QStringLiteral("Prochaine : demain à 08:00"));
        QCOMPARE(first.lastRunLabel(wednesdayTen()), QStringLiteral("Il y a 1j"));

        // The coming Friday is 16 May, two days off, so its label names the weekday instead of
        // "demain".
        QVERIFY(TaskWait::result(
            p.createTask("Sauvegarde", "Archive les devis de la semaine", "days@vendredi@18:00")));
        QCOMPARE(p.count(), 6);
        // A copy, so its id stays usable below while the provider's list changes. New tasks come
        // last, which makes this one index 5.
        const ScheduledTask added = p.tasks().last();
        QCOMPARE(added.scheduleLabel(), QStringLiteral("Chaque vendredi à 18:00"));
        QCOMPARE(added.nextRunLabel(wednesdayTen()),
                 QStringLiteral("Prochaine : vendredi à 18:00"));
        QCOMPARE(added.lastRunLabel(wednesdayTen()), QStringLiteral("Jamais exécutée"));

        // What the CRM's reminder reads: the new task's id.
        QCOMPARE_JSON(
            f.request("scheduler.create", Json{{"name", "Rappel CRM"},
                                               {"prompt", "Relances du jour"},
                                               {"schedule", "daily@08:35"}})["result"]["id"],
            Json("task_7"));

        // A disabled task stays in the list but has an empty next-run label.
        TaskWait::result(p.toggleTask(added.id(), false));
        QVERIFY(!p.tasks()[5].enabled());
        QCOMPARE(p.tasks()[5].nextRunLabel(wednesdayTen()), QString());
        // 120 minutes are worded as 2 hours.
        QVERIFY(
            TaskWait::result(p.updateTask(added.id(), "Sauvegarde", "Archive", "interval@120")));
        QCOMPARE(p.tasks()[5].scheduleLabel(), QStringLiteral("Toutes les 2 heures"));
        TaskWait::result(p.deleteTask(added.id()));
        // Five samples, plus Sauvegarde and the CRM task, minus Sauvegarde: 6. The CRM task was
        // created by a direct request, so the count also shows that the provider learned of it.
        QCOMPARE(p.count(), 6);
    }

    void schedulesTheDaemonAccepts_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("label");
        QTest::newRow("daily") << "daily@07:05" << true << "Tous les jours à 07:05";
        QTest::newRow("working days") << "days@lundi,mardi,mercredi,jeudi,vendredi@08:00" << true
                                      << "Du lundi au vendredi à 08:00";
        QTest::newRow("weekend") << "days@samedi,dimanche@10:00" << true << "Le week-end à 10:00";
        QTest::newRow("three days") << "days@lundi,mercredi,vendredi@09:30" << true
                                    << "Chaque lundi, mercredi et vendredi à 09:30";
        QTest::newRow("interval") << "interval@30" << true << "Toutes les 30 minutes";
        QTest::newRow("hourly") << "hourly" << true << "Toutes les heures";
        // Refused rows leave the label empty because it is not compared for them.
        QTest::newRow("no day") << "days@@09:00" << false << "";
        QTest::newRow("capitalised day") << "days@Lundi@09:00" << false << "";
        QTest::newRow("hour 25") << "daily@25:00" << false << "";
        QTest::newRow("interval 0") << "interval@0" << false << "";
    }

    void schedulesTheDaemonAccepts()
    {
        QFETCH(QString, schedule);
        QFETCH(bool, valid);
        QFETCH(QString, label);
        QCOMPARE(TaskStore::isValidSchedule(schedule), valid);
        if (valid)
            QCOMPARE(TaskStore::labelOf(schedule), label);
        // The same text sent as a create request must get the same verdict: an error exactly when
        // isValidSchedule() says no.
        TaskStore store(wednesdayTen);
        const auto outcome =
            store.handle(QStringLiteral("scheduler.create"),
                         Json{{"name", "A"}, {"prompt", "B"}, {"schedule", toStd(schedule)}});
        QCOMPARE(!outcome.error, valid);
    }
};

QUORVAL_TEST_MAIN(TestTaskStore)
#include "test_task_store.moc"
