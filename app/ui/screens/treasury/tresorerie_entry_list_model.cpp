/*
 * Serves a flat list of entries to QML, building each tile's texts on demand in data() from the
 * stored entry and zone. setEntries is the one way in: it swaps both inside a model reset, so
 * views drop their old rows and read everything again.
 */
#include "tresorerie_entry_list_model.h"

#include "core/services/formats.h"

TresorerieEntryListModel::TresorerieEntryListModel(QObject* parent)
    : QAbstractListModel(parent), m_zone(QTimeZone::systemTimeZone())
{
}

void TresorerieEntryListModel::setEntries(QList<TresorerieEntry> entries, const QTimeZone& zone)
{
    // Taken before the swap, so that `countChanged` is emitted just when the number of rows
    // differs, not on each reset.
    const int before = count();
    beginResetModel();
    m_entries = std::move(entries);
    m_zone = zone;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

int TresorerieEntryListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children in a flat list.
    return parent.isValid() ? 0 : count();
}

QString TresorerieEntryListModel::titleOf(const TresorerieEntry& entry)
{
    return entry.libelle().isEmpty() ? QStringLiteral("—") : entry.libelle();
}

QString TresorerieEntryListModel::subtitleOf(const TresorerieEntry& entry, const QTimeZone& zone)
{
    // The zone decides the day: 31 March 23:30 UTC reads as 1 April in Paris.
    return entry.categorie() + QStringLiteral(" • ") +
           Formats::dayShortMonthYear(QDateTime::fromSecsSinceEpoch(entry.dateUnix(), zone).date());
}

QVariant TresorerieEntryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const TresorerieEntry& e = m_entries[index.row()];
    switch (role) {
    case EntryIdRole:
        return e.id();
    case TitleRole:
        return titleOf(e);
    case SubtitleRole:
        return subtitleOf(e, m_zone);
    case AmountRole:
        return e.montantSigne();
    case IsEntreeRole:
        return e.isEntree();
    case EntryRole:
        return QVariant::fromValue(e);
    }
    return {};
}

QHash<int, QByteArray> TresorerieEntryListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},
            {TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {AmountRole, "amountText"},
            {IsEntreeRole, "isEntree"},
            {EntryRole, "entry"}};
}
