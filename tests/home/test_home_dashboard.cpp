/*
 * Feeds HomeDashboard's static functions small hand-made inputs and compares the results with
 * figures worked out by hand. The helpers build documents, balances and contacts through fromJson,
 * so the JSON keys they write are part of what is tested. The current time is passed in as an
 * argument, which keeps the results independent of the day of the run. Dates are built in local
 * time, so the whole class relies on the time zone that initTestCase checks first.
 */
#include "ui/screens/home/home_dashboard.h"

#include "core/services/formats.h"
#include "support/test_main.h"

#include <cmath>
#include <limits>

// What the dashboard computes, in Europe/Paris: the indicators and the six
// months of cashed revenue (across a year's end), the scale of the chart,
// today's follow-ups and tasks, the recent sessions, the relative times and
// the names of the header.
namespace {

// Must stay above kNowS, which is computed from it: globals of one file are initialised in the
// order they are written.
const QDateTime kNow(QDate(2025, 3, 20), QTime(12, 0));
const qint64 kNowS = kNow.toSecsSinceEpoch();
constexpr qint64 kDay = 86400;

// Reads the date as local time, which lets the tests sit exactly on a month's edge. In Paris,
// at(2025, 3, 1, 0, 0) is still 28 February, 23:00 in UTC, so code that sorted by the UTC date
// would put it in the wrong month.
qint64 at(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s)).toSecsSinceEpoch();
}

// A single line of quantity 1 without VAT makes the total equal to `ttc`, so expected sums can be
// read straight off the calls. Without `due` the key is left out altogether. All documents share
// one id, so the counts below also show that nothing is merged by id.
DevisDocument document(const char* type, const char* status, double ttc, qint64 date,
                       std::optional<qint64> due = std::nullopt)
{
    Json d{{"id", "d"},
           {"type_doc", type},
           {"status", status},
           {"date_unix", date},
           {"lignes", Json::array({Json{{"designation", "x"},
                                        {"quantite", 1},
                                        {"prix_unitaire_ht", ttc},
                                        {"taux_tva", 0}}})}};
    if (due)
        d["echeance_unix"] = *due;
    return DevisDocument::fromJson(d);
}

TresorerieStats balance(double solde)
{
    return TresorerieStats::fromJson(Json{{"solde", solde}});
}

// Without `followup` the key is absent, which is how a contact with nothing planned is represented
// here.
CrmContact contact(const char* first, std::optional<qint64> followup)
{
    Json c{{"id", first}, {"first_name", first}};
    if (followup)
        c["next_followup_unix"] = *followup;
    return CrmContact::fromJson(c);
}

} // namespace

class TestHomeDashboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Paris is one hour ahead of UTC on 20 March, before summer time begins. In another zone the
    // month edges and the printed dates below would move, so this fails first and names the cause.
    void initTestCase() { QCOMPARE(kNow.offsetFromUtc(), 3600); }

    void indicators()
    {
        // Revenue keeps only the 1000: the 500 is dated one minute before March, the 300 is unpaid
        // and the 400 is a credit note, not an invoice. Overdue is 200 + 50 = 250, whatever the
        // month of the invoice. Quotes sent are 120 + 80 = 200, the February one included, as they
        // are not limited to the current month either.
        const QList<DevisDocument> docs{
            // Cashed revenue: paid and dated this month, whenever it was paid.
            document("facture", "payée", 1000, at(2025, 3, 1, 0, 0)),
            document("facture", "payée", 500, at(2025, 2, 28, 23, 59)),
            document("facture", "envoyée", 300, at(2025, 3, 5)),
            // Overdue and unpaid; a cancelled one does not count.
            document("facture", "envoyée", 200, at(2025, 1, 5), kNowS - kDay),
            document("facture", "en_retard", 50, at(2025, 1, 5), kNowS - 40 * kDay),
            document("facture", "annulée", 70, at(2025, 1, 5), kNowS - 40 * kDay),
            // Quotes sent; the others do not count.
            document("devis", "envoyé", 120, at(2025, 3, 1)),
            document("devis", "envoyé", 80, at(2025, 2, 1)),
            document("devis", "accepté", 999, at(2025, 3, 1)),
            document("avoir", "payée", 400, at(2025, 3, 2)),
        };
        const HomeDashboard::Indicators k = HomeDashboard::indicators(docs, balance(-1), kNow);
        QCOMPARE(k.monthRevenue, 1000.0);
        QCOMPARE(k.overdue, 2);
        QCOMPARE(k.overdueAmount, 250.0);
        QCOMPARE(k.quotesSent, 2);
        QCOMPARE(k.quotesSentAmount, 200.0);
        QCOMPARE(k.soldePositive, false);

        const HomeDashboard::Indicators none = HomeDashboard::indicators({}, balance(0), kNow);
        QCOMPARE(none.soldePositive, true); // exactly 0 is positive
        QCOMPARE(none.quotesSent, 0);
        QCOMPARE(none.overdue, 0);
        // Comparisons with NaN are false, so an unusable balance comes out as not positive.
        QCOMPARE(HomeDashboard::indicators({}, balance(qQNaN()), kNow).soldePositive, false);
    }

    void sixMonthsAcrossTheYearsEnd()
    {
        // The six months end with the current one: from January 2025 they go back to August 2024.
        const QDateTime january(QDate(2025, 1, 15), QTime(9, 0));
        const QList<DevisDocument> docs{
            document("facture", "payée", 100, at(2024, 8, 1, 0, 0)),    // the first bucket
            document("facture", "payée", 999, at(2024, 7, 31, 23, 59)), // six months before: nowhere
            document("facture", "payée", 40, at(2024, 12, 31, 23, 59, 59)),
            document("facture", "payée", 60, at(2024, 12, 1)),
            document("facture", "payée", 250, at(2025, 1, 31, 23, 0)),
            document("facture", "payée", 999, at(2025, 2, 1, 0, 0)),    // a later month: nowhere
            document("facture", "envoyée", 999, at(2024, 11, 3)),       // not paid
            document("devis", "payée", 999, at(2024, 11, 3)),
        };
        const HomeDashboard::RevenueMonths r = HomeDashboard::revenueMonths(docs, january);
        QStringList months;
        for (const QDate& m : r.months)
            months << m.toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(months, (QStringList{"2024-08-01", "2024-09-01", "2024-10-01", "2024-11-01",
                                      "2024-12-01", "2025-01-01"}));
        // December holds 40 + 60, its last second included. January's 250 is dated after `january`
        // itself and still counts, since the month decides and not the moment.
        QCOMPARE(r.totals, (QList<double>{100, 0, 0, 0, 100, 250}));
        QCOMPARE(r.max, 250.0);

        // Only zero or negative totals: nothing to draw.
        const QList<DevisDocument> negative{document("facture", "payée", -80, at(2025, 1, 2))};
        // The maximum starts from 0, so a month at -80 does not make it negative.
        QCOMPARE(HomeDashboard::revenueMonths(negative, january).max, 0.0);

        // Totals past the range of numbers are dropped, not drawn.
        const QList<DevisDocument> huge{
            document("facture", "payée", 1e308, at(2024, 9, 2)),
            document("facture", "payée", 1e308, at(2024, 9, 3)), // infinite together
            document("facture", "payée", 250, at(2025, 1, 2)),
        };
        // 1e308 twice exceeds the largest double, about 1.8e308, and gives infinity. September
        // therefore falls back to 0 and the maximum is taken from January's 250; an infinite
        // maximum would leave the chart without a usable scale.
        const HomeDashboard::RevenueMonths dropped = HomeDashboard::revenueMonths(huge, january);
        QCOMPARE(dropped.totals, (QList<double>{0, 0, 0, 0, 0, 250}));
        QCOMPARE(dropped.max, 250.0);
    }

    void chartScale_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("top");
        QTest::addColumn<QList<double>>("steps");
        QTest::addColumn<QStringList>("labels");
        const QString e = QStringLiteral("\u00A0€");
        const QString k = QStringLiteral("\u00A0k") + e;
        // The top is 1.25 × the largest total, and the grid step is a third of that total, rounded
        // up. Here 4200 gives a top of 5250 and a step of 1400; the next line, 5600, would lie
        // above the top. Labels round to whole thousands, so 2800 reads as 3 k.
        QTest::newRow("divisible by 3") << 4200.0 << 5250.0 << QList<double>{0, 1400, 2800, 4200}
                                        << QStringList{"0" + e, "1" + k, "3" + k, "4" + k};
        // 1000 / 3 is rounded up to 334, so the last line, 1002, passes the largest total but
        // stays under the top of 1250.
        QTest::newRow("step rounded up") << 1000.0 << 1250.0 << QList<double>{0, 334, 668, 1002}
                                         << QStringList{"0" + e, "334" + e, "668" + e, "1" + k};
        // The step is 1, and a line at 3 would be above the top of 2.5, so there are three lines
        // instead of four.
        QTest::newRow("below 3") << 2.0 << 2.5 << QList<double>{0, 1, 2} << QStringList{"0" + e, "1" + e, "2" + e};
        QTest::newRow("nothing") << 0.0 << 0.0 << QList<double>{} << QStringList{};
        // 1.25 × the largest is past the largest number: the top stays finite
        // and the lines stop before the first one that is not.
        const double s = std::ceil(1.7e308 / 3);
        // These labels come from the formatter itself: the row checks which lines are labelled,
        // not the wording.
        QStringList hugeLabels;
        for (double v : {0.0, s, 2 * s, 3 * s})
            hugeLabels << Formats::compactWholeMoneyFr(v);
        QTest::newRow("near the largest number")
            << 1.7e308 << std::numeric_limits<double>::max() << QList<double>{0, s, 2 * s, 3 * s}
            << hugeLabels;
    }
    void chartScale()
    {
        QFETCH(double, max);
        QFETCH(double, top);
        QFETCH(QList<double>, steps);
        QFETCH(QStringList, labels);
        // No documents are needed: the call supplies the six dated months, and the totals are then
        // set by hand. `max` has to be set along with them, as it is a field of its own and does
        // not follow `totals`.
        HomeDashboard::RevenueMonths months =
            HomeDashboard::revenueMonths({}, QDateTime(QDate(2025, 1, 15), QTime(9, 0)));
        months.totals[2] = max / 2;
        months.totals[5] = max;
        months.max = max;
        const ChartData chart = HomeDashboard::revenueChart(months);
        QCOMPARE(chart.axisMax(), top);
        QCOMPARE(chart.gridValues(), steps);
        QCOMPARE(chart.axisTexts(), labels);
        QCOMPARE(chart.isEmpty(), max == 0);
        QCOMPARE(chart.labels(), (QStringList{"août", "sept.", "oct.", "nov.", "déc.", "janv."}));
        // The largest total was put in the last month, so the last value's text must show it.
        QCOMPARE(chart.series().first().valueTexts().last(), Formats::compactWholeMoneyFr(max));
    }

    void compactMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("units") << 850.0 << "850\u00A0€";
        QTest::newRow("thousands, no decimal") << 1400.0 << "1\u00A0k\u00A0€";
        QTest::newRow("three digits") << 15300.0 << "15\u00A0k\u00A0€";
        // 999.6 thousand would round to 1000 k, so the unit has to be chosen again after rounding,
        // which gives 1 M.
        QTest::newRow("rounding up into the next unit") << 999600.0 << "1\u00A0M\u00A0€";
        QTest::newRow("zero") << 0.0 << "0\u00A0€";
    }
    void compactMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(Formats::compactWholeMoneyFr(amount), text);
    }

    void followupsWithin48Hours()
    {
        // The limit of 48 hours only looks ahead: 47 hours is in and 49 is out, while a follow-up
        // 30 days late stays and comes first, as the order is by date. The list is given unsorted
        // so that the order is really tested.
        const QList<CrmContact> contacts{
            contact("Soon", kNowS + 47 * 3600),
            contact("Later", kNowS + 49 * 3600),
            contact("Late", kNowS - 30 * kDay),
            contact("None", std::nullopt),
            contact("Today", kNowS - 60),
        };
        QStringList names;
        for (const CrmContact* c : HomeDashboard::urgentFollowups(contacts, kNow))
            names << c->firstName();
        QCOMPARE(names, (QStringList{"Late", "Today", "Soon"}));
    }

    void enabledTasksNextRunFirst()
    {
        const auto task = [](const char* name, bool enabled, std::optional<qint64> next) {
            Json t{{"id", name}, {"name", name}, {"schedule", "hourly"}, {"enabled", enabled}};
            if (next)
                t["next_run_unix"] = *next;
            return ScheduledTask::fromJson(t);
        };
        // "off" has the earliest run of all and would lead the list if disabled tasks were not
        // dropped. "never" is given first but must come last, as a missing time sorts after any
        // known one.
        const QList<ScheduledTask> tasks{task("never", true, std::nullopt), task("off", false, 1),
                                         task("late", true, 500), task("soon", true, 100)};
        QStringList names;
        for (const ScheduledTask& t : HomeDashboard::upcomingTasks(tasks))
            names << t.name();
        QCOMPARE(names, (QStringList{"soon", "late", "never"}));
    }

    void recentSessions()
    {
        // "newest-empty" has the latest time but no messages, so it is left out. Had the text
        // "400" been read as a number, "d" would come second, between "b" and "c"; at 0 it falls
        // behind "a", as does "no-time", and neither is in the result.
        const std::vector<Json> sessions{
            Json{{"id", "a"}, {"updated_at", 100}, {"message_count", 2}},
            Json{{"id", "newest-empty"}, {"updated_at", 900}, {"message_count", 0}},
            Json{{"id", "b"}, {"updated_at", 800}, {"message_count", 5}},
            Json{{"id", "no-time"}, {"message_count", 1}},
            Json{{"id", "c"}, {"updated_at", 300}, {"message_count", 1}},
            Json{{"id", "d"}, {"updated_at", "400"}, {"message_count", 1}}, // a text counts as 0
        };
        QStringList ids;
        for (const Json& s : HomeDashboard::recentSessions(sessions))
            ids << fromStd(s.at("id").get<std::string>());
        QCOMPARE(ids, (QStringList{"b", "c", "a"}));
    }

    void relativeTime_data()
    {
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("text");
        // Units are cut down, not rounded: 90 s is one full minute, still "À l'instant", and 23 h
        // 59 stays at 23 h. A time in the future gets the same text as a recent one.
        QTest::newRow("90 s") << qint64(90) << "À l'instant";
        QTest::newRow("in the future") << qint64(-3600) << "À l'instant";
        QTest::newRow("2 min") << qint64(120) << "Il y a 2 min";
        QTest::newRow("60 min") << qint64(3600) << "Il y a 1 h";
        QTest::newRow("23 h 59") << qint64(23 * 3600 + 59 * 60) << "Il y a 23 h";
        QTest::newRow("24 h") << qint64(24 * 3600) << "Hier";
        // "Hier" goes by elapsed hours, not by the calendar: 47 hours before kNow is 18 March at
        // 13:00, two dates back.
        QTest::newRow("47 h") << qint64(47 * 3600) << "Hier";
        QTest::newRow("48 h") << qint64(48 * 3600) << "Il y a 2 jours";
        QTest::newRow("7 days") << qint64(7 * kDay) << "13/03/2025";
    }
    void relativeTime()
    {
        QFETCH(qint64, ago);
        QFETCH(QString, text);
        QCOMPARE(HomeDashboard::relativeTime(kNowS - ago, kNow), text);
        // A timestamp of 0 stands for no time at all and gives an empty text rather than a date in
        // 1970.
        QCOMPARE(HomeDashboard::relativeTime(0, kNow), QString());
    }

    void namesOfTheHeader_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("initials");
        // The first name is the user name unchanged, spaces included, while the initials skip any
        // run of white space and stop after two words, so "martin" adds nothing.
        QTest::newRow("three words") << "jean  paul martin" << "x@y.fr" << "jean  paul martin" << "JP";
        QTest::newRow("tabs and a line break") << "\tjean\t\n paul " << "" << "\tjean\t\n paul " << "JP";
        QTest::newRow("one word") << "Marie" << "" << "Marie" << "M";
        // The e-mail is used only when the name is empty: the part before the @, with its first
        // letter in upper case, accent kept.
        QTest::newRow("e-mail's local part") << "" << "élodie.roux@exemple.fr" << "Élodie.roux" << "É";
        QTest::newRow("no account") << "" << "" << "vous" << "?";
    }
    void namesOfTheHeader()
    {
        QFETCH(QString, userName);
        QFETCH(QString, email);
        QFETCH(QString, firstName);
        QFETCH(QString, initials);
        QCOMPARE(HomeDashboard::firstName(userName, email), firstName);
        QCOMPARE(HomeDashboard::initials(userName, email), initials);
    }

    void contactInitials()
    {
        const auto of = [](Json c) { return HomeDashboard::contactInitials(CrmContact::fromJson(c)); };
        QCOMPARE(of(Json{{"id", "1"}, {"first_name", "léa"}, {"last_name", "petit"}}), QStringLiteral("LP"));
        QCOMPARE(of(Json{{"id", "1"}, {"last_name", "petit"}}), QStringLiteral("P"));
        // The company is the fallback when both names are missing, and gives one letter even when
        // it has two words.
        QCOMPARE(of(Json{{"id", "1"}, {"company", "bati sud"}}), QStringLiteral("B"));
        QCOMPARE(of(Json{{"id", "1"}}), QStringLiteral("?"));
    }

    void countsAndMoreLines()
    {
        // Only 1 takes the singular; 0 is written with the plural.
        QCOMPARE(HomeDashboard::filesCount(0), QStringLiteral("0 fichiers"));
        QCOMPARE(HomeDashboard::filesCount(1), QStringLiteral("1 fichier"));
        QCOMPARE(HomeDashboard::filesCount(2), QStringLiteral("2 fichiers"));
        QCOMPARE(HomeDashboard::moreLine(1, "contact"), QStringLiteral("+ 1 contact…"));
        QCOMPARE(HomeDashboard::moreLine(2, "tâche"), QStringLiteral("+ 2 tâches…"));
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header; without it the class's meta-object code would be missing at link time.
QUORVAL_TEST_MAIN(TestHomeDashboard)
#include "test_home_dashboard.moc"
