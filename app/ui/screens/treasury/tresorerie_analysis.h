#pragma once
// The treasury's analysis tab as values to show: the chart of the last six
// months (incoming and outgoing totals, whatever month the screen shows) and
// the breakdown by category of the shown month, in whole euros. Recomputed
// by TresorerieScreenState whenever the ledger or the month changes.

#include "ui/widgets/chart_data.h"
#include "core/models/tresorerie_entry.h"

#include <QDate>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QtQml/qqml.h>

class TresorerieAnalysis : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TresorerieScreenState")
    // False when the ledger holds no entry at all.
    Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY changed)
    // Six positions, oldest month first, the fr_FR abbreviated month names;
    // two series, "Entrées" then "Sorties".
    Q_PROPERTY(ChartData chart READ chart NOTIFY changed)
    Q_PROPERTY(bool showsChart READ showsChart NOTIFY changed)
    // "Répartition · mars 2025"; the card shows when the month has an entry.
    Q_PROPERTY(QString breakdownTitle READ breakdownTitle NOTIFY changed)
    Q_PROPERTY(bool showsBreakdown READ showsBreakdown NOTIFY changed)
    // ShareRow values, largest first, and the section's total ("60 €").
    Q_PROPERTY(QVariantList entreesRows READ entreesRows NOTIFY changed)
    Q_PROPERTY(QString entreesTotal READ entreesTotal NOTIFY changed)
    Q_PROPERTY(QVariantList sortiesRows READ sortiesRows NOTIFY changed)
    Q_PROPERTY(QString sortiesTotal READ sortiesTotal NOTIFY changed)
public:
    explicit TresorerieAnalysis(QObject* parent = nullptr) : QObject(parent) {}

    void update(const QList<TresorerieEntry>& entries, const QDate& month, const QDate& today,
                const QTimeZone& zone);

    bool hasEntries() const { return m_hasEntries; }
    const ChartData& chart() const { return m_chart; }
    bool showsChart() const { return m_hasEntries && !m_chart.isEmpty(); }
    const QString& breakdownTitle() const { return m_breakdownTitle; }
    bool showsBreakdown() const { return !m_entreesRows.isEmpty() || !m_sortiesRows.isEmpty(); }
    const QVariantList& entreesRows() const { return m_entreesRows; }
    const QString& entreesTotal() const { return m_entreesTotal; }
    const QVariantList& sortiesRows() const { return m_sortiesRows; }
    const QString& sortiesTotal() const { return m_sortiesTotal; }

Q_SIGNALS:
    void changed();

private:
    bool m_hasEntries = false;
    ChartData m_chart;
    QString m_breakdownTitle;
    QVariantList m_entreesRows;
    QString m_entreesTotal;
    QVariantList m_sortiesRows;
    QString m_sortiesTotal;
};
