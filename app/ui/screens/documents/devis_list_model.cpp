/*
 * Shows one type of document in two stages: m_entries holds the documents of the type with their
 * search texts and overdue flag, and m_shown holds the indexes of those the query keeps. A new
 * document list or a new type goes through reload(), which rebuilds both stages inside one model
 * reset. A new query leaves the entries alone: kept() computes the wanted indexes and applyRows()
 * moves the rows to them. An index in m_shown means something only for the m_entries it was
 * computed from, so the two must change together.
 */
#include "devis_list_model.h"

#include "core/clock.h"
#include "core/providers/devis_provider.h"
#include "core/providers/holder_registry.h"

// Locking splits the two ways to get rid of a document: a locked one can only be cancelled, an
// unlocked one only removed, so both are never offered at once. A locked document already
// "annulée" offers neither.
DevisListModel::Actions DevisListModel::actionsFor(const DevisDocument& doc,
                                                   const QSet<QString>& invoicedQuotes)
{
    Actions actions;
    const bool locked = doc.isLocked();
    actions.convert = doc.canBecomeInvoice(invoicedQuotes);
    actions.cancel = locked && doc.status() != QStringView(u"annulée");
    actions.remove = !locked;
    return actions;
}

DevisListModel::DevisListModel(QObject* parent)
    : DevisListModel(&HolderRegistry::instance().devis(), parent)
{
}

DevisListModel::DevisListModel(DevisProvider* source, QObject* parent)
    : QAbstractListModel(parent), m_source(source)
{
    if (m_source) {
        connect(m_source, &DevisProvider::changed, this,
                [this] { setDocuments(m_source->documents()); });
        // The signal only tells of later changes, so the documents the holder already has are
        // taken here.
        setDocuments(m_source->documents());
    }
}

int DevisListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QHash<int, QByteArray> DevisListModel::roleNames() const
{
    return {{DocumentRole, "document"},   {DocumentIdRole, "documentId"},
            {OverdueRole, "overdue"},     {CanConvertRole, "canConvert"},
            {CanCancelRole, "canCancel"}, {CanDeleteRole, "canDelete"}};
}

QVariant DevisListModel::data(const QModelIndex& index, int role) const
{
    // documentAt() checks no bounds itself, so a stale or foreign row has to stop here.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown.size())
        return {};
    const DevisDocument& doc = documentAt(index.row());
    switch (role) {
    case DocumentRole:
        return QVariant::fromValue(doc);
    case DocumentIdRole:
        return doc.id();
    case OverdueRole:
        // Fixed at the last reload(): the flag does not move with the clock between two lists.
        return m_entries.at(m_shown.at(index.row())).overdue;
    case CanConvertRole:
        return actionsFor(doc, m_invoicedQuotes).convert;
    case CanCancelRole:
        return actionsFor(doc, m_invoicedQuotes).cancel;
    case CanDeleteRole:
        return actionsFor(doc, m_invoicedQuotes).remove;
    }
    return {};
}

void DevisListModel::setTypeDoc(const QString& type)
{
    if (m_typeDoc == type)
        return;
    m_typeDoc = type;
    Q_EMIT typeDocChanged();
    reload();
}

void DevisListModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    // Must be set before kept(), which compares with this lowered form and not with m_query.
    m_loweredQuery = query.toLower();
    Q_EMIT queryChanged();
    applyRows(kept());
    Q_EMIT countChanged();
}

void DevisListModel::setDocuments(const QList<DevisDocument>& documents)
{
    m_all = documents;
    reload();
}

void DevisListModel::reload()
{
    beginResetModel();
    m_entries.clear();
    // Taken from m_all, before the type filter: the entries hold a single type, so while quotes
    // are shown the invoices made from them would be out of sight.
    m_invoicedQuotes = DevisDocument::invoicedQuoteIds(m_all);
    const qint64 nowMs = Clock::now().toMSecsSinceEpoch();
    for (const DevisDocument& doc : std::as_const(m_all)) {
        if (doc.typeDoc() != m_typeDoc)
            continue;
        m_entries.append({doc,
                          {doc.numero().toLower(), doc.clientNom().toLower(),
                           doc.clientEmail().toLower(), doc.objet().toLower()},
                          doc.isOverdueAt(nowMs)});
    }
    // The old indexes point into the cleared list, so they are replaced before the reset ends and
    // views read again.
    m_shown = kept();
    endResetModel();
    Q_EMIT countChanged();
}

// An empty query keeps every entry. The indexes come out ascending, which applyRows() relies on.
QList<int> DevisListModel::kept() const
{
    QList<int> rows;
    rows.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries.at(i);
        if (m_loweredQuery.isEmpty() ||
            std::any_of(std::begin(e.lowered), std::end(e.lowered),
                        [this](const QString& t) { return t.contains(m_loweredQuery); }))
            rows.append(i);
    }
    return rows;
}

// For example, shown {0, 2, 3} and target {0, 1, 3}: 0 matches, 1 is inserted before 2, then 2 is
// removed and 3 matches. Each pass matches a row or handles a run of at least one, so the loop
// ends.
void DevisListModel::applyRows(const QList<int>& target)
{
    // Both lists ascend: walk them together, removing the runs that leave
    // and inserting the runs that come.
    int row = 0;
    qsizetype j = 0;
    while (row < m_shown.size() || j < target.size()) {
        if (row < m_shown.size() && j < target.size() && m_shown.at(row) == target.at(j)) {
            ++row;
            ++j;
        } else if (j >= target.size() || (row < m_shown.size() && m_shown.at(row) < target.at(j))) {
            int end = row;
            while (end < m_shown.size() && (j >= target.size() || m_shown.at(end) < target.at(j)))
                ++end;
            // Qt takes an inclusive last row, hence end - 1. `row` stays put afterwards, as the
            // next index slides into its place.
            beginRemoveRows({}, row, end - 1);
            m_shown.remove(row, end - row);
            endRemoveRows();
        } else {
            qsizetype end = j;
            while (end < target.size() &&
                   (row >= m_shown.size() || target.at(end) < m_shown.at(row)))
                ++end;
            beginInsertRows({}, row, row + int(end - j) - 1);
            // Makes room with zeros, then copies the real indexes over them before
            // endInsertRows(), when views start reading the new rows.
            m_shown.insert(row, end - j, 0);
            std::copy(target.cbegin() + j, target.cbegin() + end, m_shown.begin() + row);
            endInsertRows();
            row += int(end - j);
            j = end;
        }
    }
}
