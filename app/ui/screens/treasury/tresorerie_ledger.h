#pragma once
// What the treasury screens compute from the ledger's entries, in the local
// calendar of a given time zone: a month's bounds and entries, its totals,
// the six months of the analysis chart, the breakdown by category and the
// CSV text of a month. Nothing here sorts the entries: they stay in the
// order the daemon gave them.
//
// A month is a range of Unix seconds, from local midnight of its first day
// to local midnight of the next month's first day minus one, both included,
// so an entry is placed by two comparisons (no date conversion per entry).

#include "core/models/tresorerie_entry.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace TresorerieLedger {

struct MonthBounds {
    qint64 start = 0;
    qint64 end = -1;
    bool contains(qint64 unix) const { return unix >= start && unix <= end; }
};

// The first day of the month of `date`.
QDate firstOfMonth(const QDate& date);
// The month of `month` (its year and month) in `zone`.
MonthBounds monthBounds(const QDate& month, const QTimeZone& zone);
// The entries of the month, in their order.
QList<TresorerieEntry> forMonth(const QList<TresorerieEntry>& entries, const MonthBounds& month);

// A month's totals: incoming, outgoing (an entry of another direction is in
// neither), in list order from 0.0.
struct Totals {
    double entrees = 0;
    double sorties = 0;
    int countEntrees = 0;
    int countSorties = 0;
    double solde() const { return entrees - sorties; }
};
Totals totals(const QList<TresorerieEntry>& monthEntries);

// The analysis chart: the month of `today` and the five before it, oldest
// first, with their incoming and outgoing totals (here every entry that is
// not "entree" counts as outgoing).
struct SixMonths {
    QList<QDate> months;
    QList<double> entrees;
    QList<double> sorties;
    // The largest of the twelve totals, 0 when none is above 0.
    double max = 0;
};
SixMonths sixMonths(const QList<TresorerieEntry>& entries, const QDate& today,
                    const QTimeZone& zone);

// One direction's categories in a month: totals by category, largest first
// (equal totals in the order their categories were first met).
struct CategoryTotal {
    QString categorie;
    double total = 0;
    // total ÷ the section's total × 100 (0 when the section's total is not
    // above 0).
    double share = 0;
};
struct Section {
    QList<CategoryTotal> rows;
    double total = 0;
};
struct Breakdown {
    Section entrees;
    Section sorties;
    bool isEmpty() const { return entrees.rows.isEmpty() && sorties.rows.isEmpty(); }
};
Breakdown breakdown(const QList<TresorerieEntry>& entries, const MonthBounds& month);

// The CSV export of a month's entries: the header
// "Date;Type;Libellé;Catégorie;Montant (€);Notes", then one line per entry
// (local date dd/MM/yyyy, "Entrée" or "Sortie", the wording, category and
// notes in quotes, the amount signed by its direction with two decimals).
QString csvOf(const QList<TresorerieEntry>& entries, const QTimeZone& zone);

} // namespace TresorerieLedger
