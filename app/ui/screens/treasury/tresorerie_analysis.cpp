/*
 * Turns the ledger's entries into ready-to-show values with two independent windows: the chart
 * follows `today`, while the breakdown follows the shown `month`. Both are computed by
 * TresorerieLedger from the same full entry list and zone, then formatted into members that the
 * QML properties read.
 */
#include "tresorerie_analysis.h"

#include "core/services/formats.h"
#include "tresorerie_ledger.h"

namespace {

QVariantList rowsOf(const TresorerieLedger::Section& section)
{
    QVariantList rows;
    rows.reserve(section.rows.size());
    for (const TresorerieLedger::CategoryTotal& row : section.rows)
        rows.append(QVariant::fromValue(ShareRow(row.categorie, Formats::wholeEuros(row.total),
                                                 row.share, Formats::wholePercent(row.share))));
    return rows;
}

} // namespace

void TresorerieAnalysis::update(const QList<TresorerieEntry>& entries, const QDate& month,
                                const QDate& today, const QTimeZone& zone)
{
    m_hasEntries = !entries.isEmpty();
    const TresorerieLedger::SixMonths six = TresorerieLedger::sixMonths(entries, today, zone);
    QStringList labels;
    for (const QDate& m : six.months)
        labels.append(Formats::monthAbbrevFr(m.month()));
    // The order of the two series must match their totals: `entrees` first, then `sorties`, each
    // holding six values aligned with the six labels.
    m_chart = ChartData::of(labels,
                            {{QStringLiteral("Entrées"), six.entrees},
                             {QStringLiteral("Sorties"), six.sorties}},
                            [](qreal v) { return Formats::compactMoneyFr(v); });

    const TresorerieLedger::Breakdown b =
        TresorerieLedger::breakdown(entries, TresorerieLedger::monthBounds(month, zone));
    m_breakdownTitle = QStringLiteral("Répartition · ") + Formats::monthYearFr(month);
    m_entreesRows = rowsOf(b.entrees);
    m_entreesTotal = Formats::wholeEuros(b.entrees.total);
    m_sortiesRows = rowsOf(b.sorties);
    m_sortiesTotal = Formats::wholeEuros(b.sorties.total);
    // Emitted once, after every member is set, because all the properties share this signal and a
    // reader must not see a new chart beside an old breakdown.
    Q_EMIT changed();
}
