/*
 * Checks the texts made from amounts, quantities, rates and dates, and the reading of numbers
 * typed by hand. The tests are table-driven: Qt Test runs a slot once for each row of the _data
 * slot with the same name, and QFETCH reads the columns by name and type. The slots share no
 * state, but the date rows depend on the process time zone.
 */
#include "core/services/formats.h"
#include "support/test_main.h"

#include <limits>

// The money, quantity, rate and date texts. One rounding rule for every
// money text: half away from zero on the number's shortest decimal form.
class TestFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The plain text has a decimal point and no grouping, the French one a comma and grouped
    // thousands; both have to round alike, so a row gives the two results for one value.
    void money_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("french");
        // U+202F between groups, U+00A0 before the euro sign.
        QTest::newRow("0.125, half up") << 0.125 << "0.13 €"
                                        << "0,13\u00A0€";
        // The double nearest 2.675 lies slightly below it, so rounding the binary value would give
        // 2.67. Its shortest decimal form is "2.675", whose final 5 rounds away from zero to 2.68.
        // The next row, 1.005, works the same way.
        QTest::newRow("2.675, decimal not binary") << 2.675 << "2.68 €"
                                                   << "2,68\u00A0€";
        QTest::newRow("1.005") << 1.005 << "1.01 €"
                               << "1,01\u00A0€";
        QTest::newRow("1234.5") << 1234.5 << "1234.50 €"
                                << "1\u202F234,50\u00A0€";
        QTest::newRow("negative, away from zero") << -2.675 << "-2.68 €"
                                                  << "-2,68\u00A0€";
        QTest::newRow("negative grouped") << -1234.5 << "-1234.50 €"
                                          << "-1\u202F234,50\u00A0€";
        QTest::newRow("0") << 0.0 << "0.00 €"
                           << "0,00\u00A0€";
        // The sign is decided after rounding: -0.001 becomes zero, and "-0.00" has to be avoided.
        QTest::newRow("tiny negative has no sign") << -0.001 << "0.00 €"
                                                   << "0,00\u00A0€";
        // Rounding carries 999.995 to 1000.00 and adds a digit, so the groups have to be cut after
        // rounding, not before.
        QTest::newRow("carry into a new group") << 999.995 << "1000.00 €"
                                                << "1\u202F000,00\u00A0€";
        // The sum is 0.30000000000000004 as a double; the surplus disappears in the rounding.
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << "0.30 €"
                                   << "0,30\u00A0€";
        QTest::newRow("1e9") << 1e9 << "1000000000.00 €"
                             << "1\u202F000\u202F000\u202F000,00\u00A0€";
        QTest::newRow("1e-300") << 1e-300 << "0.00 €"
                                << "0,00\u00A0€";
        // A value that is not finite gives a dash, without a currency sign.
        QTest::newRow("overflowed total") << std::numeric_limits<double>::infinity() << "—"
                                          << "—";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—"
                                      << "—";
    }

    void money()
    {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QFETCH(QString, french);
        QCOMPARE(Formats::moneyPlain(value), plain);
        QCOMPARE(Formats::moneyFr(value), french);
    }

    void hugeAmountsKeepEveryDigit()
    {
        // Guards against exponent notation and cut digits: 1e300 is a one followed by 300 zeros,
        // 301 digits, so the whole text has 306 characters.
        const QString text = Formats::moneyPlain(1e300);
        QVERIFY(text.startsWith(QStringLiteral("1000")));
        QCOMPARE(text.size(), 301 + 3 + 2); // digits, ".00", " €"
    }

    // The kind column names the function to call. A whole quantity loses its decimals and any
    // other gets two after a point, while a rate has a comma and just the decimals it needs. The
    // shortest form keeps one decimal even for whole numbers.
    void numbers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole quantity") << "quantity" << 3.0 << "3";
        QTest::newRow("fractional quantity") << "quantity" << 1.5 << "1.50";
        QTest::newRow("quantity rounds") << "quantity" << 2.675 << "2.68";
        QTest::newRow("zero quantity") << "quantity" << 0.0 << "0";
        QTest::newRow("negative quantity") << "quantity" << -2.0 << "-2";
        QTest::newRow("whole rate") << "rate" << 20.0 << "20 %";
        QTest::newRow("5.5 rate") << "rate" << 5.5 << "5,5 %";
        QTest::newRow("2.1 rate") << "rate" << 2.1 << "2,1 %";
        QTest::newRow("zero rate") << "rate" << 0.0 << "0 %";
        QTest::newRow("shortest of 1") << "shortest" << 1.0 << "1.0";
        QTest::newRow("shortest of 12.5") << "shortest" << 12.5 << "12.5";
        QTest::newRow("shortest of 0") << "shortest" << 0.0 << "0.0";
        QTest::newRow("shortest of 0.1") << "shortest" << 0.1 << "0.1";
        QTest::newRow("shortest of -3.25") << "shortest" << -3.25 << "-3.25";
        QTest::newRow("French number, 1 decimal") << "fr1" << 1234.56 << "1\u202F234,6";
        // Half goes away from zero, not to the even neighbour, which would give 2 and -2 here.
        QTest::newRow("fixed, 0 decimals") << "fixed0" << 2.5 << "3";
        QTest::newRow("fixed, 0 decimals, negative") << "fixed0" << -2.5 << "-3";
    }

    void numbers()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        // The last branch takes any kind not named before it, so a new kind needs its own branch
        // or it would be tested as fixed with no decimals.
        if (kind == u"quantity")
            QCOMPARE(Formats::quantity(value), text);
        else if (kind == u"rate")
            QCOMPARE(Formats::rate(value), text);
        else if (kind == u"shortest")
            QCOMPARE(Formats::shortestDecimal(value), text);
        else if (kind == u"fr1")
            QCOMPARE(Formats::numberFr(value, 1), text);
        else
            QCOMPARE(Formats::fixed(value, 0), text);
    }

    // Run with TZ=Europe/Paris: dates are local.
    void dates_data()
    {
        // The first value is 2025-12-31 23:00 UTC, midnight in Paris at UTC+1. One second less
        // falls back to 2025 and shows 23:59, as seconds are dropped. The July value is 07:05 UTC,
        // shown as 09:05 at UTC+2.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("new year in Paris, still 2025 in UTC") << qint64(1767222000) << "01/01/2026"
                                                              << "01/01/2026 00:00";
        QTest::newRow("last second of 2025 in Paris") << qint64(1767221999) << "31/12/2025"
                                                      << "31/12/2025 23:59";
        QTest::newRow("summer time, padded") << qint64(1751353500) << "01/07/2025"
                                             << "01/07/2025 09:05";
    }

    void dates()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, date);
        QFETCH(QString, dateTime);
        QCOMPARE(Formats::dateOfUnix(seconds), date);
        QCOMPARE(Formats::date(QDateTime::fromSecsSinceEpoch(seconds)), date);
        QCOMPARE(Formats::dateTime(QDateTime::fromSecsSinceEpoch(seconds)), dateTime);
    }

    // Zero stands for no date, so this function cannot print the first day of 1970.
    void noDateIsADash() { QCOMPARE(Formats::dateOfUnix(0), QStringLiteral("—")); }

    // What a person types in an amount or quantity field.
    void typedNumbers_data()
    {
        // Either a comma or a point may separate the decimals, but only once, which is why
        // "1.234,5" is refused. Single blanks may sit between groups of the whole part. In the
        // refused rows the value column is a filler that is not compared.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal comma") << "10,5" << true << 10.5;
        QTest::newRow("decimal point") << "10.5" << true << 10.5;
        QTest::newRow("grouped by a space") << "1 234,5" << true << 1234.5;
        QTest::newRow("grouped by U+00A0") << "1\u00A0234,50" << true << 1234.5;
        QTest::newRow("grouped by U+202F, as Qt writes it")
            << "12\u202F345\u202F678" << true << 12345678.0;
        QTest::newRow("blanks around") << "  3  " << true << 3.0;
        QTest::newRow("signed") << "-2,5" << true << -2.5;
        QTest::newRow("plus sign") << "+7" << true << 7.0;
        QTest::newRow("no whole part") << ",5" << true << 0.5;
        QTest::newRow("trailing separator") << "5," << true << 5.0;
        QTest::newRow("exponent") << "2e3" << true << 2000.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("unit after the number") << "12 €" << false << 0.0;
        QTest::newRow("two separators") << "1.234,5" << false << 0.0;
        QTest::newRow("a blank after the separator") << "1, 5" << false << 0.0;
        QTest::newRow("two blanks between groups") << "1  234" << false << 0.0;
        QTest::newRow("only a sign") << "-" << false << 0.0;
        QTest::newRow("only a separator") << "," << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "   " << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("beyond a double") << "1e400" << false << 0.0;
        QTest::newRow("not a number") << "nan" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        // 200 nines would still fit a double, whose limit is near 1.8e308, so this refusal does
        // not come from the range, unlike that of 1e400.
        QTest::newRow("huge text") << QString(200, u'9') << false << 0.0;
    }

    void typedNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        // An empty optional keeps a refused text apart from a typed zero.
        const std::optional<double> read = Formats::readNumber(typed);
        QCOMPARE(read.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*read, value);
    }
};

QUORVAL_TEST_MAIN(TestFormats)
#include "test_formats.moc"
