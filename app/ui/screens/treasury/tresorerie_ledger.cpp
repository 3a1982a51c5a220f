/*
 * Places entries in local months, then sums, groups or exports them, with free functions that keep
 * no state between calls. Months become ranges of Unix seconds first, and entries are compared
 * against those. The breakdown works in two passes: addTo accumulates rows by category, then
 * finish totals, sorts and computes shares.
 */
#include "tresorerie_ledger.h"

#include "core/services/csv_writer.h"
#include "core/services/formats.h"

#include <QHash>
#include <algorithm>

namespace TresorerieLedger {

namespace {

qint64 localMidnight(const QDate& day, const QTimeZone& zone)
{
    // A day whose midnight is skipped by a clock change starts at the first
    // time that exists: QDateTime moves such a time forward.
    return QDateTime(day, QTime(0, 0), zone).toSecsSinceEpoch();
}

} // namespace

QDate firstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

MonthBounds monthBounds(const QDate& month, const QTimeZone& zone)
{
    const QDate first = firstOfMonth(month);
    // Subtracting one second from the next month's start leaves neither gap nor overlap between
    // months. March 2025 in Paris ends on the 31st at 23:59:59 and lasts 743 hours, not 744,
    // because the clocks move forward; a fixed day length would miss this.
    return {localMidnight(first, zone), localMidnight(first.addMonths(1), zone) - 1};
}

QList<TresorerieEntry> forMonth(const QList<TresorerieEntry>& entries, const MonthBounds& month)
{
    QList<TresorerieEntry> out;
    for (const TresorerieEntry& e : entries)
        if (month.contains(e.dateUnix()))
            out.append(e);
    return out;
}

Totals totals(const QList<TresorerieEntry>& monthEntries)
{
    Totals t;
    for (const TresorerieEntry& e : monthEntries) {
        if (e.isEntree()) {
            t.entrees += e.montant();
            ++t.countEntrees;
        } else if (e.isSortie()) {
            t.sorties += e.montant();
            ++t.countSorties;
        }
    }
    return t;
}

SixMonths sixMonths(const QList<TresorerieEntry>& entries, const QDate& today,
                    const QTimeZone& zone)
{
    SixMonths six;
    const QDate current = firstOfMonth(today);
    // Seven boundaries delimit six months. For a `today` of 15 March 2025, starts[0] is 1 October
    // 2024, starts[5] is 1 March 2025 and starts[6] is 1 April 2025.
    qint64 starts[7];
    for (int i = 0; i < 6; ++i) {
        const QDate month = current.addMonths(i - 5);
        six.months.append(month);
        starts[i] = localMidnight(month, zone);
    }
    starts[6] = localMidnight(current.addMonths(1), zone);
    // fill also sizes the lists to six, which the indexed additions below rely on.
    six.entrees.fill(0.0, 6);
    six.sorties.fill(0.0, 6);
    for (const TresorerieEntry& e : entries) {
        const qint64 t = e.dateUnix();
        // This test keeps the index below within 0 to 5; outside the range it would come out as -1
        // or 6. An entry exactly at starts[2] belongs to month 2: upper_bound points to starts[3],
        // and 3 - 1 = 2.
        if (t < starts[0] || t >= starts[6])
            continue;
        // The month whose start is the last one at or before t.
        const int i = int(std::upper_bound(starts, starts + 7, t) - starts) - 1;
        (e.isEntree() ? six.entrees : six.sorties)[i] += e.montant();
    }
    for (int i = 0; i < 6; ++i)
        six.max = std::max({six.max, six.entrees[i], six.sorties[i]});
    return six;
}

namespace {

// `index` maps a category to its position in `rows`. Positions stay valid because rows are just
// appended here; finish reorders them, so nothing may be added after it.
void addTo(Section& section, QHash<QString, qsizetype>& index, const TresorerieEntry& e)
{
    const auto it = index.constFind(e.categorie());
    if (it == index.constEnd()) {
        // The size before the append is the position the new row is about to take.
        index.insert(e.categorie(), section.rows.size());
        section.rows.append({e.categorie(), e.montant(), 0});
    } else {
        section.rows[*it].total += e.montant();
    }
}

void finish(Section& section)
{
    // The section total must be complete before any share is computed. Rows of 10, 30 and 20 give
    // 60, are sorted to 30, 20, 10, and get shares of 50, about 33.3 and about 16.7.
    for (const CategoryTotal& row : section.rows)
        section.total += row.total;
    std::stable_sort(section.rows.begin(), section.rows.end(),
                     [](const CategoryTotal& a, const CategoryTotal& b) { return a.total > b.total; });
    for (CategoryTotal& row : section.rows)
        row.share = section.total > 0 ? row.total / section.total * 100 : 0;
}

} // namespace

Breakdown breakdown(const QList<TresorerieEntry>& entries, const MonthBounds& month)
{
    Breakdown b;
    QHash<QString, qsizetype> inIndex;
    QHash<QString, qsizetype> outIndex;
    for (const TresorerieEntry& e : entries) {
        if (!month.contains(e.dateUnix()))
            continue;
        // Any direction other than incoming lands in `sorties`, as in sixMonths but unlike
        // totals(), so the two outgoing sums can differ for the same month.
        if (e.isEntree())
            addTo(b.entrees, inIndex, e);
        else
            addTo(b.sorties, outIndex, e);
    }
    finish(b.entrees);
    finish(b.sorties);
    return b;
}

QString csvOf(const QList<TresorerieEntry>& entries, const QTimeZone& zone)
{
    CsvWriter csv;
    csv.addBareRow({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Libellé"),
                    QStringLiteral("Catégorie"), QStringLiteral("Montant (€)"),
                    QStringLiteral("Notes")});
    for (const TresorerieEntry& e : entries) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(e.dateUnix(), zone);
        // The date, type and amount go through bare(), while the three free texts go through
        // text(). The amount gets its sign here: an outgoing 80 is formatted from -80.
        csv.addRow({CsvWriter::bare(Formats::date(when)),
                    CsvWriter::bare(e.isEntree() ? QStringLiteral("Entrée")
                                                 : QStringLiteral("Sortie")),
                    CsvWriter::text(e.libelle()), CsvWriter::text(e.categorie()),
                    CsvWriter::bare(Formats::fixed(e.isEntree() ? e.montant() : -e.montant(), 2)),
                    CsvWriter::text(e.notes())});
    }
    return csv.text();
}

} // namespace TresorerieLedger
