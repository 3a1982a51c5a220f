// The session panel's rows: sorted newest first, grouped by calendar day in
// the time zone (also across a change of clock), with their time of day and
// message count, from session maps of any shape.
#include "support/json_compare.h"
#include "support/test_main.h"
#include "ui/screens/agents/session_list_model.h"

#include <QTimeZone>

namespace {

// One fixed zone both builds the times and groups them, so the machine's own zone has no say, and
// its two changes of clock a year give the autumn and spring rows their cases.
const QTimeZone kParis("Europe/Paris");

// Turns a wall-clock time in Paris into Unix seconds, the unit in which sessions carry
// `updated_at`.
qint64 at(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, kParis).toSecsSinceEpoch();
}

QDateTime nowAt(const QDate& day, const QTime& time)
{
    return QDateTime(day, time, kParis);
}

} // namespace

class TestSessionGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsByCalendarDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("updatedAt");
        QTest::addColumn<QString>("group");
        const QDateTime wed = nowAt(QDate(2025, 6, 11), QTime(10, 0));
        QTest::newRow("never") << wed << qint64(0) << "Plus ancien";
        QTest::newRow("at midnight today")
            << wed << at(QDate(2025, 6, 11), QTime(0, 0)) << "Aujourd'hui";
        QTest::newRow("later today")
            << wed << at(QDate(2025, 6, 11), QTime(23, 0)) << "Aujourd'hui";
        // There is no group for the future: a daemon clock slightly ahead must not make a fresh
        // session fall out of the list's first group.
        QTest::newRow("tomorrow (a clock ahead)")
            << wed << at(QDate(2025, 6, 12), QTime(8, 0)) << "Aujourd'hui";
        QTest::newRow("23:59 yesterday") << wed << at(QDate(2025, 6, 10), QTime(23, 59)) << "Hier";
        QTest::newRow("00:00 yesterday") << wed << at(QDate(2025, 6, 10), QTime(0, 0)) << "Hier";
        QTest::newRow("two days ago")
            << wed << at(QDate(2025, 6, 9), QTime(23, 59)) << "Cette semaine";
        // Dates are subtracted, not durations: 4 June 00:01 is 7 days, 9 hours and 59 minutes
        // before now, yet still seven calendar days back, the last that counts as this week.
        QTest::newRow("seven days ago to the day")
            << wed << at(QDate(2025, 6, 4), QTime(0, 1)) << "Cette semaine";
        // Two minutes earlier than the row above, but on 3 June, so eight dates back.
        QTest::newRow("eight days ago")
            << wed << at(QDate(2025, 6, 3), QTime(23, 59)) << "Plus ancien";
        // Some 285 million years ahead, so being later than now is not enough for "Aujourd'hui":
        // an absurd time ends in the last group, with the sessions that have none.
        QTest::newRow("out of the calendar") << wed << qint64(9e15) << "Plus ancien";

        // The night the clocks go back, 26 October 2025, lasts 25 hours:
        // counted in 86,400-second steps, its first hour would not be "yesterday".
        const QDateTime afterAutumn = nowAt(QDate(2025, 10, 27), QTime(9, 0));
        // Midnight on the 27th less 86,400 seconds is 01:00 on the 26th, summer time, so 00:30
        // would be taken for the day before.
        QTest::newRow("autumn: yesterday's first minutes")
            << afterAutumn << at(QDate(2025, 10, 26), QTime(0, 30)) << "Hier";
        QTest::newRow("autumn: seven days ago's first minutes")
            << afterAutumn << at(QDate(2025, 10, 20), QTime(0, 30)) << "Cette semaine";
        QTest::newRow("autumn: eight days ago")
            << afterAutumn << at(QDate(2025, 10, 19), QTime(23, 30)) << "Plus ancien";
        // The night they go forward, 30 March 2025, lasts 23 hours.
        const QDateTime afterSpring = nowAt(QDate(2025, 3, 31), QTime(0, 10));
        // Here a fixed step reaches too far: midnight on the 31st less 86,400 seconds is 23:00 on
        // the 29th, and 23:30 would wrongly be "Hier".
        QTest::newRow("spring: the day before yesterday's last minutes")
            << afterSpring << at(QDate(2025, 3, 29), QTime(23, 30)) << "Cette semaine";
        QTest::newRow("spring: yesterday")
            << afterSpring << at(QDate(2025, 3, 30), QTime(0, 5)) << "Hier";
        // The same missing hour a week on: seven fixed steps back from midnight reach 23:00 on the
        // 23rd, which would let 23:50 into the week.
        QTest::newRow("spring: eight days ago")
            << afterSpring << at(QDate(2025, 3, 23), QTime(23, 50)) << "Plus ancien";
    }
    // The current time is an argument of `_group`, so the rows hold on whatever day the test runs.
    void groupsByCalendarDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, updatedAt);
        QFETCH(QString, group);
        QCOMPARE(SessionListModel::_group(updatedAt, now, kParis), group);
        // The clock's own zone does not matter, only the calendar's.
        QCOMPARE(SessionListModel::_group(updatedAt, now.toUTC(), kParis), group);
    }

    void timeLabelsAndSecondLines()
    {
        QCOMPARE(SessionListModel::_time(at(QDate(2025, 6, 10), QTime(9, 5)), kParis),
                 QStringLiteral("09:05"));
        // Zero means no known time and gives an empty label, not the 01:00 that the epoch would
        // read in Paris.
        QCOMPARE(SessionListModel::_time(0, kParis), QString());
        // The separator appears only when both parts do; an empty time or a count of zero drops
        // its part, and the line may end up empty.
        QCOMPARE(SessionListModel::detailLine(QStringLiteral("14:05"), 12),
                 QStringLiteral("14:05 · 12 msg"));
        QCOMPARE(SessionListModel::detailLine(QString(), 3), QStringLiteral("3 msg"));
        QCOMPARE(SessionListModel::detailLine(QStringLiteral("14:05"), 0), QStringLiteral("14:05"));
        QCOMPARE(SessionListModel::detailLine(QString(), 0), QString());
    }

    void rowsAreSortedGroupedAndReadLeniently()
    {
        const QDateTime now = nowAt(QDate(2025, 10, 27), QTime(9, 0));
        // Given out of order on purpose. Two entries have no usable id: one lacks it, the other
        // has the number 7. The rest bend single members: a count of 2.0 is still 2, while -1 and
        // 1e300 give no count, and a text or a number above the `qint64` range gives no time.
        const std::vector<Json> sessions{
            Json{{"id", "default"}, {"title", "Conversation"}},
            Json{{"id", "old"},
                 {"title", "Point trésorerie"},
                 {"updated_at", at(QDate(2025, 9, 1), QTime(18, 30))},
                 {"message_count", 9}},
            Json{{"id", "today"},
                 {"title", "Devis cuisine"},
                 {"updated_at", at(QDate(2025, 10, 27), QTime(8, 15))},
                 {"message_count", 14}},
            Json{{"title", "sans identifiant"}},
            Json{{"id", 7}, {"title", "identifiant non textuel"}},
            Json{{"id", "yesterday"},
                 {"updated_at", at(QDate(2025, 10, 26), QTime(0, 30))},
                 {"message_count", 2.0}},
            Json{{"id", "odd"}, {"title", 12}, {"updated_at", "hier"}, {"message_count", -1}},
            Json{{"id", "huge"},
                 {"title", "Énorme"},
                 {"updated_at", 18446744073709551615ULL},
                 {"message_count", 1e300}},
        };
        // Must be in place before `entriesFor` runs, since the warning is logged during that call.
        LogCapture log;
        const auto rows =
            SessionListModel::entriesFor(sessions, QStringLiteral("today"), now, kParis);
        // Both unusable entries are told in one message, and neither may become a row.
        QVERIFY(log.contains(QStringLiteral("2 session(s) sans identifiant ignorée(s)")));
        QStringList shown;
        for (const auto& r : rows)
            shown << QStringList{r.group, r.id, r.title, r.detail, r.active ? "actif" : ""}.join(
                u'|');
        // Sessions without a usable time follow the dated ones and keep their input order:
        // default, odd, huge. A missing or non-text title becomes "Conversation", and only the row
        // whose id was passed as current is active.
        QCOMPARE(shown, (QStringList{
                            "Aujourd'hui|today|Devis cuisine|08:15 · 14 msg|actif",
                            "Hier|yesterday|Conversation|00:30 · 2 msg|",
                            "Plus ancien|old|Point trésorerie|18:30 · 9 msg|",
                            "Plus ancien|default|Conversation||",
                            "Plus ancien|odd|Conversation||",
                            "Plus ancien|huge|Énorme||",
                        }));
    }
};

QUORVAL_TEST_MAIN(TestSessionGroups)
#include "test_session_groups.moc"
