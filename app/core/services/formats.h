#pragma once
// The one place that turns amounts, quantities, rates and dates into text.
//
// Every money text is rounded by one rule: half away from zero on the
// decimal value of the number, that is its shortest decimal form (2.675 is
// "2.675", so it gives 2.68, where printf's binary rounding gives 2.67).
// Two money forms:
//   plain  "1234.50 €"   decimal point, no grouping, a space before "€"
//          (lists, the editor's totals and preview, the treasury);
//   French "1 234,50 €"  groups of three joined by the fr_FR grouping space
//          U+202F, decimal comma, U+00A0 before "€" (the fr_FR currency form:
//          PDF, e-mail, dashboard, reminders).
// A value that is not finite (an overflowed total) shows as "—".

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

namespace Formats {

// `x` rounded to `decimals` places by the rule above, with a decimal point
// and no grouping ("-0.00" never appears: a value that rounds to zero has no
// sign). Not finite: "—".
QString fixed(double x, int decimals);

// "1234.50 €"
QString moneyPlain(double euros);
// "1 234,50 €" (U+202F between groups, U+00A0 before the sign)
QString moneyFr(double euros);
// The French number alone, "1 234,50", with `decimals` places.
QString numberFr(double x, int decimals = 2);

// A whole quantity without decimals ("3"), any other with two ("1.50").
QString quantity(double q);
// A whole rate without decimals ("20 %"), any other in its shortest decimal
// form with a comma ("5,5 %").
QString rate(double percent);
// The shortest decimal text that reads back as `x`, with a decimal point and
// at least one decimal: 1 gives "1.0", 12.5 "12.5", 0 "0.0".
QString shortestDecimal(double x);

// dd/MM/yyyy of a date-time, in its own time spec (local for the records).
QString date(const QDateTime& when);
// dd/MM/yyyy of Unix seconds in local time; 0 gives "—".
QString dateOfUnix(qint64 seconds);
// dd/MM/yyyy HH:mm of a date-time.
QString dateTime(const QDateTime& when);
// d/M/yyyy, without leading zeros ("7/3/2025"): the date of an age label.
QString shortDate(const QDate& date);
// HH:mm ("09:05").
QString hourMinute(const QTime& time);
// Whether Unix seconds fall between the years 1 and 9999: a time outside is
// no date to show (and would overflow the arithmetic of a label).
bool isShowableUnix(qint64 seconds);

// A balance with its sign always shown: "+1234.50 €" for 0 or more (a value
// that rounds to zero too: "+0.00 €"), "-150.00 €" below.
QString moneySigned(double euros);
// Whole euros, "1235 €" (2.5 gives "3 €").
QString wholeEuros(double euros);
// A whole percentage, "83%".
QString wholePercent(double percent);
// The fr_FR short compact currency form of a chart's value: "850 €",
// "1,2 k €", "12 k €", "1,5 M €", "2 Md €" (two significant digits below
// 10 of the unit, whole units above; U+00A0 before the unit and "€").
QString compactMoneyFr(double euros);

// The month label of the treasury: the French month name with a capital,
// then the year ("Mars 2025").
QString monthLabel(const QDate& month);
// The fr_FR full month name and the year, "mars 2025" (pattern "MMMM yyyy").
QString monthYearFr(const QDate& month);
// The fr_FR abbreviated month name (pattern "MMM"), "janv.", "févr.", "mars";
// "" outside 1 to 12.
QString monthAbbrevFr(int month);
// The three-letter month of the CRM's charts, capitalised: "Jan", "Fév",
// "Mar" ... "Aoû" ... "Déc"; "" outside 1 to 12.
QString monthChartFr(int month);
// The treasury's short date: the day without a leading zero, its short month
// name ("jan.", "fév.", "mar." ...) and the year: "5 mar. 2025".
QString dayShortMonthYear(const QDate& date);

// The observations' short form: whole euros below 1000 ("950 €", a space
// before "€"), else thousands with one decimal and a decimal point ("4.2k €");
// the threshold looks at the amount before rounding (999.6 gives "1000 €").
// A negative amount takes U+2212 MINUS SIGN ("−2.5k €").
QString shortMoney(double euros);
// The fr_FR compact currency form in whole units, at most three significant
// digits, no grouping: "850 €", "1 k €", "15 k €", "2 M €" (U+00A0 before
// the unit and "€"); the home chart's scale and tooltips.
QString compactWholeMoneyFr(double euros);

// The number a person typed, the French way or not: "1 234,5", "1234.5",
// "-3", "2e3". Blanks around it are ignored; digits of the whole part may be
// grouped by a space, U+00A0, U+202F or U+2009 (one between two digits);
// the decimal separator is a comma or a point. Anything else (letters, two
// separators, an empty text, a value too large for a double) gives nullopt.
std::optional<double> readNumber(QStringView typed);

} // namespace Formats
