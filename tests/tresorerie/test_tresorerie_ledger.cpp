/*
 * Feeds hand-made entries and fixed values to the ledger, format, chart and CSV functions and
 * compares the results with expectations worked out beforehand, with no daemon involved. Two
 * helpers turn ISO texts into Unix seconds and build entries through the application's own JSON
 * reader. Ledger calls that map instants to days or months are given the time zone, so the zone of
 * the machine does not enter into them. Each _data slot fills the table that the slot of the same
 * name then reads row by row, and the export is also parsed by a separate Node process.
 */
#include "ui/widgets/chart_data.h"
#include "core/json.h"
#include "core/services/csv_writer.h"
#include "core/services/formats.h"
#include "support/json_compare.h"
#include "support/test_main.h"
#include "ui/screens/treasury/tresorerie_ledger.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// What the treasury screens compute, on fixed dates in one time zone: month
// bounds (a year boundary, months with a clock change), the six months of
// the chart, the breakdown by category, the money and date texts, the chart
// data and the CSV export read back by an independent reader (papaparse).
namespace {

// One hour ahead of UTC in winter and two in summer: local midnight of 1 March 2025 is 23:00 UTC
// the day before, that of 1 October is 22:00 UTC.
const QTimeZone kParis("Europe/Paris");

// The texts end in Z, which makes them UTC. Without it Qt would read them as local time of the
// machine, and the expected seconds would move with it.
qint64 utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toSecsSinceEpoch();
}

// Only six members are given; the reader fills the others, such as the id, with its defaults. The
// direction is passed through unchecked, so a test can use one outside "entree" and "sortie".
TresorerieEntry entry(const char* flux, double montant, qint64 date, const char* categorie = "autre",
                      const char* libelle = "", const char* notes = "")
{
    return TresorerieEntry::fromJson(Json{{"type_flux", flux},
                                          {"montant", montant},
                                          {"date_unix", date},
                                          {"categorie", categorie},
                                          {"libelle", libelle},
                                          {"notes", notes}});
}

} // namespace

// Each slot builds its own entries and the class has no fields, so a test can be run alone or
// moved without affecting the others.
class TestTresorerieLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The months with a clock change are not a whole number of 24-hour days: March 2025 lasts 743
    // hours and October 745. A month end found by adding 31 times 86400 seconds would be an hour
    // off in both.
    void monthBounds_data()
    {
        QTest::addColumn<QDate>("month");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        // Local midnight to the next month's local midnight minus 1.
        QTest::newRow("March 2025: the clock goes forward")
            << QDate(2025, 3, 17) << utc("2025-02-28T23:00:00Z") << utc("2025-03-31T21:59:59Z");
        QTest::newRow("October 2025: the clock goes back")
            << QDate(2025, 10, 1) << utc("2025-09-30T22:00:00Z") << utc("2025-10-31T22:59:59Z");
        // The day given is the last of the month here and the 17th in the March row: whichever day
        // is passed, the bounds are those of its whole month.
        QTest::newRow("December 2024: the year ends")
            << QDate(2024, 12, 31) << utc("2024-11-30T23:00:00Z") << utc("2024-12-31T22:59:59Z");
        QTest::newRow("January 2025") << QDate(2025, 1, 1) << utc("2024-12-31T23:00:00Z")
                                      << utc("2025-01-31T22:59:59Z");
    }

    void monthBounds()
    {
        QFETCH(QDate, month);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const TresorerieLedger::MonthBounds b = TresorerieLedger::monthBounds(month, kParis);
        QCOMPARE(b.start, start);
        QCOMPARE(b.end, end);
        // The edges themselves belong to the month; one second on either side does not.
        const QList<TresorerieEntry> entries{entry("entree", 1, start - 1), entry("entree", 2, start),
                                             entry("sortie", 3, end), entry("sortie", 4, end + 1)};
        // The amounts 1 to 4 label the entries, so finding 2 and 3 in this order shows that both
        // bounds are inclusive and that the filter keeps the order of the list.
        const QList<TresorerieEntry> kept = TresorerieLedger::forMonth(entries, b);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[0].montant(), 2.0);
        QCOMPARE(kept[1].montant(), 3.0);
    }

    void monthTotalsLeaveOtherDirectionsOut()
    {
        // The third direction enters neither the sums nor the counts, so the balance is 100 - 250
        // = -150. The six-month figures treat such an entry differently and add it to the outgoing
        // side.
        const TresorerieLedger::Totals t = TresorerieLedger::totals(
            {entry("entree", 100, 0), entry("sortie", 250, 0), entry("remboursement", 40, 0)});
        QCOMPARE(t.entrees, 100.0);
        QCOMPARE(t.sorties, 250.0);
        QCOMPARE(t.countEntrees, 1);
        QCOMPARE(t.countSorties, 1);
        QCOMPARE(Formats::moneySigned(t.solde()), QStringLiteral("-150.00 €"));
    }

    void sixMonthsEndWithTheCurrentOne()
    {
        // In February 2025 the chart runs from September 2024 to February 2025.
        const QList<TresorerieEntry> entries{
            entry("entree", 100, utc("2025-02-28T22:59:00Z")), // 23:59 local on the last day
            entry("sortie", 40, utc("2024-08-31T21:59:59Z")),  // the last second before September
            entry("sortie", 30, utc("2024-08-31T22:00:00Z")),  // 1 September, midnight local
            entry("entree", 7, utc("2025-02-28T23:00:00Z")),   // 1 March: after the window
            entry("remboursement", 5, utc("2024-12-15T12:00:00Z")), // counted as outgoing here
            entry("entree", 60, utc("2024-12-31T23:30:00Z")),  // 1 January local
        };
        // The lists run from the oldest month to the newest, so index 0 is September and 5 is
        // February. The entry of 23:30 UTC on 31 December is already 00:30 on 1 January in Paris
        // and lands at index 4, while the refund of 15 December puts 5 at index 3 of the outgoing
        // list.
        const TresorerieLedger::SixMonths six =
            TresorerieLedger::sixMonths(entries, QDate(2025, 2, 10), kParis);
        QCOMPARE(six.months.first(), QDate(2024, 9, 1));
        QCOMPARE(six.months.last(), QDate(2025, 2, 1));
        QCOMPARE(six.entrees, (QList<double>{0, 0, 0, 0, 60, 100}));
        QCOMPARE(six.sorties, (QList<double>{30, 0, 0, 5, 0, 0}));
        // The largest single month of either list, not the sum of both directions.
        QCOMPARE(six.max, 100.0);
        // Nothing in the window: a zero maximum hides the chart.
        QCOMPARE(TresorerieLedger::sixMonths({entries[1]}, QDate(2025, 2, 10), kParis).max, 0.0);
    }

    void breakdownSortsByTotal()
    {
        const qint64 day = utc("2025-03-05T09:00:00Z");
        const QList<TresorerieEntry> entries{
            entry("sortie", 30, day, "loyer"),  entry("sortie", 10, day, "banque"),
            entry("sortie", 20, day, "loyer"),  entry("entree", 2.5, day, "vente"),
            entry("sortie", 10, day, "frais;divers"), // outside the lists: a row of its own
            entry("entree", 99, utc("2025-04-01T08:00:00Z"), "prestation"), // another month
        };
        // Outgoing: loyer 30 + 20 = 50, banque 10 and frais;divers 10, together 70. The share is a
        // percentage, 50 / 70 = 71.4, shown as 71%. Only one incoming entry falls in March, and
        // its 2.5 is shown as 3 €.
        const TresorerieLedger::Breakdown b = TresorerieLedger::breakdown(
            entries, TresorerieLedger::monthBounds(QDate(2025, 3, 1), kParis));
        QCOMPARE(b.sorties.total, 70.0);
        QCOMPARE(b.sorties.rows.size(), 3);
        QCOMPARE(b.sorties.rows[0].categorie, QStringLiteral("loyer"));
        QCOMPARE(b.sorties.rows[0].total, 50.0);
        // Equal totals keep the order their categories were first met.
        QCOMPARE(b.sorties.rows[1].categorie, QStringLiteral("banque"));
        QCOMPARE(b.sorties.rows[2].categorie, QStringLiteral("frais;divers"));
        QCOMPARE(Formats::wholePercent(b.sorties.rows[0].share), QStringLiteral("71%"));
        QCOMPARE(Formats::wholeEuros(b.entrees.rows[0].total), QStringLiteral("3 €"));
        QCOMPARE(b.entrees.rows.size(), 1);

        // The first three entries only: loyer 50 and banque 10 out of 60, so 83.3 and 16.7
        // percent. Shares are taken of the total of their own direction, and a direction without
        // entries has no rows.
        const TresorerieLedger::Breakdown two = TresorerieLedger::breakdown(
            entries.mid(0, 3), TresorerieLedger::monthBounds(QDate(2025, 3, 1), kParis));
        QCOMPARE(Formats::wholePercent(two.sorties.rows[0].share), QStringLiteral("83%"));
        QCOMPARE(Formats::wholePercent(two.sorties.rows[1].share), QStringLiteral("17%"));
        QCOMPARE(Formats::wholeEuros(two.sorties.total), QStringLiteral("60 €"));
        QVERIFY(two.entrees.rows.isEmpty());
    }

    void moneyTexts_data()
    {
        // The texts are computed while the table is filled; the test itself only compares two
        // strings.
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("incoming entry") << entry("entree", 1234.5, 0).montantSigne() << "+1234.50 €";
        QTest::newRow("outgoing entry") << entry("sortie", 80, 0).montantSigne() << "-80.00 €";
        // The direction is compared with its case, so "Entree" is not incoming and gets a minus.
        // 0.125 is exact in binary, which makes it a true tie: rounding half away from zero gives
        // 0.13, rounding half to even would give 0.12.
        QTest::newRow("another direction") << entry("Entree", 0.125, 0).montantSigne() << "-0.13 €";
        QTest::newRow("balance of zero") << Formats::moneySigned(0) << "+0.00 €";
        QTest::newRow("negative balance") << Formats::moneySigned(-150) << "-150.00 €";
        QTest::newRow("whole euros, half away") << Formats::wholeEuros(2.5) << "3 €";
        QTest::newRow("whole euros, negative") << Formats::wholeEuros(-2.5) << "-3 €";
        QTest::newRow("percent") << Formats::wholePercent(83.333) << "83%";
        // The compact texts expect no-break spaces and a decimal comma, unlike the signed amounts
        // above with their decimal point.
        QTest::newRow("compact units") << Formats::compactMoneyFr(850) << "850\u00A0€";
        QTest::newRow("compact small") << Formats::compactMoneyFr(0.25) << "0,25\u00A0€";
        // 1250 is 1.25 thousand, again an exact tie, rounded away from zero to 1,3.
        QTest::newRow("compact thousands") << Formats::compactMoneyFr(1250) << "1,3\u00A0k\u00A0€";
        QTest::newRow("compact round up to 10 k") << Formats::compactMoneyFr(9950) << "10\u00A0k\u00A0€";
        // The unit has to follow the rounded value: 999.6 rounds to 1000 and must read 1 k, not
        // 1000 €. In the next row 999999 would likewise become 1000 k and must read 1 M.
        QTest::newRow("compact 999.6 is 1 k") << Formats::compactMoneyFr(999.6) << "1\u00A0k\u00A0€";
        QTest::newRow("compact millions") << Formats::compactMoneyFr(999999) << "1\u00A0M\u00A0€";
        QTest::newRow("compact negative") << Formats::compactMoneyFr(-1234) << "-1,2\u00A0k\u00A0€";
        QTest::newRow("compact billions") << Formats::compactMoneyFr(1.5e9) << "1,5\u00A0Md\u00A0€";
        QTest::newRow("month label") << Formats::monthLabel(QDate(2025, 8, 1)) << "Août 2025";
        QTest::newRow("month and year") << Formats::monthYearFr(QDate(2025, 3, 1)) << "mars 2025";
        QTest::newRow("abbreviated month") << Formats::monthAbbrevFr(2) << "févr.";
        // A month outside 1 to 12 gives an empty text, not an error.
        QTest::newRow("no such month") << Formats::monthAbbrevFr(13) << "";
        QTest::newRow("short date") << Formats::dayShortMonthYear(QDate(2025, 3, 5)) << "5 mar. 2025";
    }

    void moneyTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void chartScale_data()
    {
        QTest::addColumn<QList<qreal>>("values");
        QTest::addColumn<qreal>("axisMax");
        QTest::addColumn<QList<qreal>>("grid");
        // The axis ends at 1.2 times the largest value, and the grid lines stand at its quarters:
        // 100 gives 120 with lines at 25, 50, 75 and 100, and 8 gives 9.6 with lines at 2, 4, 6
        // and 8.
        QTest::newRow("one value of 100") << QList<qreal>{0, 100, 0} << 120.0
                                          << QList<qreal>{25, 50, 75, 100};
        QTest::newRow("all zero: empty") << QList<qreal>{0, 0, 0} << 0.0 << QList<qreal>{};
        // With no value above zero there is no scale to draw: the axis ends at 0 and the grid is
        // empty.
        QTest::newRow("negative only: empty") << QList<qreal>{-5, 0, -1} << 0.0 << QList<qreal>{};
        QTest::newRow("missing values count as 0") << QList<qreal>{8} << 9.6
                                                   << QList<qreal>{2, 4, 6, 8};
    }

    void chartScale()
    {
        QFETCH(QList<qreal>, values);
        QFETCH(qreal, axisMax);
        QFETCH(QList<qreal>, grid);
        // Three labels against a series that may be shorter: the row with the single value 8 must
        // still come out with three values and three texts. The function passed last formats a
        // value as its text.
        const ChartData chart = ChartData::of({"a", "b", "c"}, {{QStringLiteral("s"), values}},
                                              [](qreal v) { return Formats::compactMoneyFr(v); });
        QCOMPARE(chart.axisMax(), axisMax);
        QCOMPARE(chart.gridValues(), grid);
        QCOMPARE(chart.isEmpty(), grid.isEmpty());
        QCOMPARE(chart.series().first().values().size(), 3);
        QCOMPARE(chart.series().first().valueTexts().size(), 3);
    }

    void theExportLine()
    {
        // Every text field in quotes, the category too.
        const QString csv = TresorerieLedger::csvOf(
            {entry("sortie", 80, utc("2025-03-05T09:00:00Z"), "loyer", "loyer")}, kParis);
        // Date, type and amount stay bare, while an empty note still gets its pair of quotes. The
        // outgoing amount carries its minus sign, and the last row ends with a line break too.
        QCOMPARE(csv, QStringLiteral("Date;Type;Libellé;Catégorie;Montant (€);Notes\n"
                                     "05/03/2025;Sortie;\"loyer\";\"loyer\";-80.00;\"\"\n"));
        // No entries still give the heading row.
        QCOMPARE(TresorerieLedger::csvOf({}, kParis),
                 QStringLiteral("Date;Type;Libellé;Catégorie;Montant (€);Notes\n"));
    }

    void theExportReadsBack()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // A machine without Node fails this test; it is not skipped.
        QVERIFY2(!node.isEmpty(), "node is needed to run the independent CSV reader");
        // The texts hold what breaks a naive reader: the separator, quotes, both kinds of line
        // break inside a field, an empty field, and one made only of quotes. The second entry, at
        // 21:00 UTC, is 23:00 in Paris and so still 31 March.
        const QList<TresorerieEntry> entries{
            entry("entree", 1234.5, utc("2025-03-01T10:00:00Z"), "prestation",
                  "Paiement \"FAC-1\"; Mme Roux", "ligne 1\nligne 2\r\nfin"),
            entry("remboursement", 12, utc("2025-03-31T21:00:00Z"), "frais;\"divers\"", "", ""),
            entry("sortie", 0.125, utc("2025-03-15T10:00:00Z"), "banque", "Frais é €", "\"\""),
        };
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("export.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(TresorerieLedger::csvOf(entries, kParis).toUtf8());
        // Closing writes out the buffered bytes before the other process opens the file.
        file.close();

        QProcess proc;
        proc.start(node, {QStringLiteral(QUORVAL_SOURCE_DIR "/tests/tresorerie/read_csv.cjs"),
                          file.fileName()});
        // False when Node could not be started as well as when it takes longer than a minute.
        QVERIFY(proc.waitForFinished(60000));
        QVERIFY2(proc.exitCode() == 0, proc.readAllStandardError().constData());
        const Json out = Json::parse(proc.readAllStandardOutput().toStdString());
        QCOMPARE_JSON(out["errors"], Json::array());
        // The rows come back in the order given, not by date: the 1st, the 31st, then the 15th.
        // The refund is exported as Sortie with a negative amount, and the line breaks inside the
        // note survive unchanged.
        QCOMPARE_JSON(
            out["rows"],
            Json::array({Json::array({"Date", "Type", "Libellé", "Catégorie", "Montant (€)", "Notes"}),
                         Json::array({"01/03/2025", "Entrée", "Paiement \"FAC-1\"; Mme Roux",
                                      "prestation", "1234.50", "ligne 1\nligne 2\r\nfin"}),
                         Json::array({"31/03/2025", "Sortie", "", "frais;\"divers\"", "-12.00", ""}),
                         Json::array({"15/03/2025", "Sortie", "Frais é €", "banque", "-0.13", "\"\""})}));
    }

    void bareFieldsAreQuotedOnlyWhenTheyMustBe()
    {
        CsvWriter csv(u',');
        // The comma is the separator here, so only "a,b" needs quotes because of it; a quote
        // inside a field is doubled and the field quoted. A text field is quoted even when empty.
        csv.addRow({CsvWriter::bare(QStringLiteral("12")), CsvWriter::bare(QStringLiteral("a,b")),
                    CsvWriter::bare(QStringLiteral("x\"y")), CsvWriter::text(QString())});
        QCOMPARE(csv.text(), QStringLiteral("12,\"a,b\",\"x\"\"y\",\"\"\n"));
    }
};

QUORVAL_TEST_MAIN(TestTresorerieLedger)
#include "test_tresorerie_ledger.moc"
