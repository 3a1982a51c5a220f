/*
 * Checks how schedule strings are read, snapped to allowed steps and written back, and how a task
 * record is read from JSON and described in its two labels. Most tests are tables: a _data
 * function fills the rows and the function of the same name runs once for each. Malformed schedule
 * strings are expected to fall back to defaults, while a malformed task record is expected to
 * throw. The labels receive the current time as an argument, so a fixed Wednesday stands in for
 * the clock and results do not depend on when the tests run.
 */
#include "core/models/schedule_string.h"
#include "core/models/scheduled_task.h"
#include "core/models/reply_shape.h"
#include "support/json_compare.h"
#include "support/test_main.h"

// Lets addColumn and QFETCH carry the enum, since test data is stored by metatype. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(ScheduleType)

namespace {

// The days expected whenever a string names none, together with daily, 08:00 and an interval of
// 30.
const QStringList kWeekdays{"lundi", "mardi", "mercredi", "jeudi", "vendredi"};

// Wednesday 14 May 2025, 10:00 local time.
QDateTime wednesdayTen()
{
    // Local time, because the labels under test show local hours and weekdays.
    return QDateTime(QDate(2025, 5, 14), QTime(10, 0));
}

// Builds a minimal valid task and appends extra inside the object. A non-empty extra must
// therefore start with a comma, as in ",'enabled':true". The temporary UTF-8 buffer lives until
// the full expression ends, long enough for the call.
ScheduledTask taskWith(const QString& extra)
{
    return ScheduledTask::fromJson(
        quotedJson(("{'id':'t1','name':'Résumé','schedule':'daily@08:00'" + extra + "}")
                       .toUtf8()
                       .constData()));
}

} // namespace

// The schedule strings and the task record with its two labels.
class TestScheduledTask : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // Each row lists all five fields, so it also pins the defaults of those its string does not
    // set. What can be read is kept piece by piece in the daily form, but a days or weekly string
    // lacking a part falls back entirely.
    void reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ScheduleType>("type");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("interval");
        const auto daily = ScheduleType::daily;
        const auto days = ScheduleType::specificDays;
        const auto interval = ScheduleType::interval;
        QTest::newRow("daily") << "daily@07:05" << daily << 7 << 5 << kWeekdays << 30;
        QTest::newRow("daily, hour only") << "daily@8" << daily << 8 << 0 << kWeekdays << 30;
        // The hour is not clamped, while the minute goes to the nearest multiple of five: 7 is 2
        // away from 5 and 3 away from 10.
        QTest::newRow("daily, hour kept out of range")
            << "daily@25:07" << daily << 25 << 5 << kWeekdays << 30;
        // 55 is the highest step. 58 is nearer to 60, but that is no minute, and the hour is not
        // carried over.
        QTest::newRow("daily, minute snapped down")
            << "daily@07:58" << daily << 7 << 55 << kWeekdays << 30;
        QTest::newRow("daily, minute snapped up")
            << "daily@07:03" << daily << 7 << 5 << kWeekdays << 30;
        QTest::newRow("daily, reminder at 08:37")
            << "daily@08:37" << daily << 8 << 35 << kWeekdays << 30;
        // An unreadable hour becomes 8 without losing the minute that follows it.
        QTest::newRow("daily, unreadable hour")
            << "daily@xx:30" << daily << 8 << 30 << kWeekdays << 30;
        QTest::newRow("daily, nothing after") << "daily@" << daily << 8 << 0 << kWeekdays << 30;
        QTest::newRow("days") << "days@samedi,dimanche@09:30" << days << 9 << 30
                              << QStringList{"samedi", "dimanche"} << 30;
        // Cutting at the last @ leaves "lundi@mardi" as one day name. Reading keeps it although it
        // is no weekday; writing drops it, as writing_data() shows.
        QTest::newRow("days, cut at the last @")
            << "days@lundi@mardi@10:00" << days << 10 << 0 << QStringList{"lundi@mardi"} << 30;
        // Names are trimmed and put in lower case before duplicates are removed, so "MARDI" and
        // "mardi" count once.
        QTest::newRow("days, names normalised") << "days@Lundi, MARDI ,mardi@09:00" << days << 9
                                                << 0 << QStringList{"lundi", "mardi"} << 30;
        QTest::newRow("days, order of the string kept")
            << "days@vendredi,lundi@18:00" << days << 18 << 0 << QStringList{"vendredi", "lundi"}
            << 30;
        QTest::newRow("days without day part")
            << "days@08:00" << daily << 8 << 0 << kWeekdays << 30;
        // The time is dropped along with the empty day part: 09:00 is given, yet 08:00 comes out.
        QTest::newRow("days, @ first") << "days@@09:00" << daily << 8 << 0 << kWeekdays << 30;
        QTest::newRow("weekly") << "weekly@mardi@18:00" << days << 18 << 0 << QStringList{"mardi"}
                                << 30;
        // The hour is still read, but what follows the colon is "30@x", not a number, so the
        // minute is 0 and not 30.
        QTest::newRow("weekly, further @")
            << "weekly@mardi@18:30@x" << days << 18 << 0 << QStringList{"mardi"} << 30;
        QTest::newRow("weekly without time")
            << "weekly@mardi" << daily << 8 << 0 << kWeekdays << 30;
        QTest::newRow("interval") << "interval@120" << interval << 8 << 0 << kWeekdays << 120;
        // 45 is 15 away from both 30 and 60, and the larger step wins. In the same way 90, midway
        // between 60 and 120, gives 120.
        QTest::newRow("interval, tie goes up")
            << "interval@45" << interval << 8 << 0 << kWeekdays << 60;
        QTest::newRow("interval 90") << "interval@90" << interval << 8 << 0 << kWeekdays << 120;
        QTest::newRow("interval 300") << "interval@300" << interval << 8 << 0 << kWeekdays << 360;
        QTest::newRow("interval 1000") << "interval@1000" << interval << 8 << 0 << kWeekdays << 720;
        // A number below the steps goes to the lowest one, 15, unlike a text that is no number,
        // which gives the default of 30.
        QTest::newRow("interval, below the steps")
            << "interval@-50" << interval << 8 << 0 << kWeekdays << 15;
        QTest::newRow("interval, not a number")
            << "interval@souvent" << interval << 8 << 0 << kWeekdays << 30;
        // Too large for 64 bits, so it counts as unreadable and gives 30, whereas 1000 is a number
        // and goes to the top step, 720.
        QTest::newRow("interval, huge")
            << "interval@99999999999999999999" << interval << 8 << 0 << kWeekdays << 30;
        QTest::newRow("hourly") << "hourly" << interval << 8 << 0 << kWeekdays << 60;
        QTest::newRow("unknown form") << "cron@* * * * *" << daily << 8 << 0 << kWeekdays << 30;
        QTest::newRow("empty") << "" << daily << 8 << 0 << kWeekdays << 30;
        // The prefix is case sensitive, although the day names are not.
        QTest::newRow("prefix in capitals") << "DAILY@09:00" << daily << 8 << 0 << kWeekdays << 30;
    }

    void reading()
    {
        QFETCH(QString, text);
        QFETCH(ScheduleType, type);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QStringList, days);
        QFETCH(int, interval);
        const ParsedSchedule s = Schedule::_parseScheduleString(text);
        QCOMPARE(s.type, type);
        QCOMPARE(s.hour, hour);
        QCOMPARE(s.minute, minute);
        QCOMPARE(s.days, days);
        QCOMPARE(s.intervalMin, interval);
    }

    void writing_data()
    {
        QTest::addColumn<ScheduleType>("type");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QString>("text");
        // The days are set but not written: a daily string has no place for them, just as an
        // interval string drops the hour and minute.
        QTest::newRow("daily") << ScheduleType::daily << 7 << 5 << QStringList{"samedi"} << 30
                               << "daily@07:05";
        QTest::newRow("interval") << ScheduleType::interval << 9 << 0 << kWeekdays << 120
                                  << "interval@120";
        // Writing puts the days in week order, whereas reading keeps the order of the string.
        QTest::newRow("days in week order")
            << ScheduleType::specificDays << 8 << 0 << QStringList{"vendredi", "lundi", "mercredi"}
            << 30 << "days@lundi,mercredi,vendredi@08:00";
        QTest::newRow("unknown names dropped")
            << ScheduleType::specificDays << 21 << 45 << QStringList{"lundi@mardi", "dimanche"}
            << 30 << "days@dimanche@21:45";
    }

    void writing()
    {
        QFETCH(ScheduleType, type);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QStringList, days);
        QFETCH(int, interval);
        QFETCH(QString, text);
        ParsedSchedule s;
        s.type = type;
        s.hour = hour;
        s.minute = minute;
        s.days = days;
        s.intervalMin = interval;
        QCOMPARE(Schedule::write(s), text);
        // What is written reads back as itself.
        QCOMPARE(Schedule::write(Schedule::_parseScheduleString(text)), text);
    }

    // A stored capitalised day set reads as its weekdays and writes them back.
    void capitalisedDaysSurviveARoundTrip()
    {
        const ParsedSchedule s =
            Schedule::_parseScheduleString(QStringLiteral("days@Lundi,Mardi@09:00"));
        QCOMPARE(Schedule::write(s), QStringLiteral("days@lundi,mardi@09:00"));
    }

    // One value goes through both snapping functions, so each row gives the minute and the
    // interval expected for it.
    void snapping_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("interval");
        QTest::newRow("exact") << qint64(30) << 30 << 30;
        QTest::newRow("ties go up") << qint64(45) << 45 << 60;
        // The value is 2, which lies 2 from 0 and 3 from 5, so the minute goes down to 0.
        QTest::newRow("2.5 minutes") << qint64(2) << 0 << 15;
        QTest::newRow("below") << qint64(-7) << 0 << 15;
        QTest::newRow("above") << qint64(5000) << 55 << 720;
        // Half of the smallest 64-bit value leaves room to subtract a step from it without
        // overflowing.
        QTest::newRow("far below") << std::numeric_limits<qint64>::min() / 2 << 0 << 15;
    }

    void snapping()
    {
        QFETCH(qint64, value);
        QFETCH(int, minute);
        QFETCH(int, interval);
        QCOMPARE(Schedule::_snapMinute(value), minute);
        QCOMPARE(Schedule::_snapInterval(value), interval);
    }

    // id, name and schedule must be present, not null and of the right type; the other members may
    // be missing or null. Types are strict: a number is not taken for a text, nor a text for a
    // boolean.
    void taskRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("reads");
        QTest::newRow("complete") << QByteArray(
                                         "{'id':'t','name':'n','prompt':'p','schedule':'hourly',"
                                         "'schedule_label':'Toutes les heures','enabled':false,"
                                         "'last_run_unix':1,'next_run_unix':2}")
                                  << true;
        QTest::newRow("optional members null")
            << QByteArray("{'id':'t','name':'n','schedule':'hourly',"
                          "'prompt':null,'last_run_unix':null}")
            << true;
        QTest::newRow("no id") << QByteArray("{'name':'n','schedule':'hourly'}") << false;
        QTest::newRow("null name")
            << QByteArray("{'id':'t','name':null,'schedule':'hourly'}") << false;
        QTest::newRow("no schedule") << QByteArray("{'id':'t','name':'n'}") << false;
        QTest::newRow("id a number")
            << QByteArray("{'id':7,'name':'n','schedule':'hourly'}") << false;
        QTest::newRow("enabled as text")
            << QByteArray("{'id':'t','name':'n','schedule':'hourly','enabled':'true'}") << false;
        // The value is whole, but written as a decimal it is refused: times must be JSON integers.
        QTest::newRow("time as a decimal") << QByteArray("{'id':'t','name':'n','schedule':'hourly',"
                                                         "'next_run_unix':1747209600.0}")
                                           << false;
        // This is 2^64 - 1, beyond the signed 64-bit range. It has to be refused, as a plain
        // conversion would turn it into -1, a valid-looking time.
        QTest::newRow("time beyond 64 bits")
            << QByteArray("{'id':'t','name':'n','schedule':'hourly',"
                          "'last_run_unix':18446744073709551615}")
            << false;
        QTest::newRow("not an object") << QByteArray("['t']") << false;
    }

    void taskRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, reads);
        bool read = true;
        try {
            // The result is dropped, since only acceptance matters. Any exception other than
            // ReplyShape::Error is not caught here and makes the test fail instead of counting as
            // a refusal.
            ScheduledTask::fromJson(quotedJson(json.constData()));
        } catch (const ReplyShape::Error&) {
            read = false;
        }
        QCOMPARE(read, reads);
    }

    // A task with just its required members is enabled, has an empty prompt and shows its raw
    // schedule string as the label. Without times, the next run gives no label, while the last run
    // says that there was none.
    void taskDefaults()
    {
        const ScheduledTask t = taskWith({});
        QCOMPARE(t.prompt(), QString());
        QCOMPARE(t.scheduleLabel(), QStringLiteral("daily@08:00"));
        QVERIFY(t.enabled());
        QVERIFY(!t.lastRunUnix());
        QVERIFY(!t.nextRunUnix());
        QCOMPARE(t.nextRunLabel(wednesdayTen()), QString());
        QCOMPARE(t.lastRunLabel(wednesdayTen()), QStringLiteral("Jamais exécutée"));
    }

    // Under a minute ahead, or already past, the run is imminent; under an hour it is counted in
    // whole minutes, so 3599 seconds give 59. Beyond that the calendar day decides: 23 h 15 min
    // after 10:00 is 09:15 on Thursday, hence "demain", although less than 24 hours away.
    void nextRunLabel_data()
    {
        QTest::addColumn<qint64>("offsetSeconds"); // from Wednesday 10:00
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("label");
        QTest::newRow("30 s ahead") << qint64(30) << true << "Prochaine : imminent";
        QTest::newRow("in the past") << qint64(-600) << true << "Prochaine : imminent";
        QTest::newRow("1 min") << qint64(60) << true << "Prochaine : dans 1 min";
        QTest::newRow("59 min 59 s") << qint64(3599) << true << "Prochaine : dans 59 min";
        QTest::newRow("today") << qint64(8 * 3600 + 15 * 60) << true
                               << "Prochaine : aujourd'hui à 18:15";
        QTest::newRow("tomorrow") << qint64(23 * 3600 + 15 * 60) << true
                                  << "Prochaine : demain à 09:15";
        QTest::newRow("later this week")
            << qint64(2 * 86400) << true << "Prochaine : vendredi à 10:00";
        // A disabled task has no next-run label even when the record carries a time.
        QTest::newRow("switched off") << qint64(3600) << false << "";
    }

    void nextRunLabel()
    {
        QFETCH(qint64, offsetSeconds);
        QFETCH(bool, enabled);
        QFETCH(QString, label);
        const qint64 at = wednesdayTen().toSecsSinceEpoch() + offsetSeconds;
        const ScheduledTask t = taskWith(QStringLiteral(",'enabled':%1,'next_run_unix':%2")
                                             .arg(enabled ? "true" : "false")
                                             .arg(at));
        QCOMPARE(t.nextRunLabel(wednesdayTen()), label);
    }

    // Units are cut off, not rounded: 20 seconds give 0 min, 90 minutes give 1h, and 23 h 59 stays
    // 23h until a full 24 hours make 1j. A negative agoSeconds puts the run in the future, which
    // reads as just now.
    void lastRunLabel_data()
    {
        QTest::addColumn<qint64>("agoSeconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("just now") << qint64(20) << "Il y a 0 min";
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "Il y a 59 min";
        QTest::newRow("90 min") << qint64(90 * 60) << "Il y a 1h";
        QTest::newRow("23 h 59") << qint64(23 * 3600 + 59 * 60) << "Il y a 23h";
        QTest::newRow("24 h") << qint64(24 * 3600) << "Il y a 1j";
        QTest::newRow("in the future") << qint64(-3600) << "À l'instant";
    }

    void lastRunLabel()
    {
        QFETCH(qint64, agoSeconds);
        QFETCH(QString, label);
        const qint64 at = wednesdayTen().toSecsSinceEpoch() - agoSeconds;
        const ScheduledTask t = taskWith(QStringLiteral(",'last_run_unix':%1").arg(at));
        QCOMPARE(t.lastRunLabel(wednesdayTen()), label);
    }

    // Times no date can show read, but give no label instead of overflowing.
    void farTimesShowNothing()
    {
        // Both values fit in a signed 64-bit integer, so the record accepts them, unlike the
        // larger one in taskRecord_data(). Subtracting the lower one from the current time would
        // overflow, so the labels have to rule such times out beforehand.
        const ScheduledTask t = taskWith(QStringLiteral(",'last_run_unix':-9223372036854775807,"
                                                        "'next_run_unix':9223372036854775807"));
        QCOMPARE(t.nextRunLabel(wednesdayTen()), QString());
        // An unusable last run reads the same as none at all.
        QCOMPARE(t.lastRunLabel(wednesdayTen()), QStringLiteral("Jamais exécutée"));
    }
};

QUORVAL_TEST_MAIN(TestScheduledTask)
#include "test_scheduled_task.moc"
