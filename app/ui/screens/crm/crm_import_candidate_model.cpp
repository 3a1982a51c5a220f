/*
 * Keeps the preview's candidates in one list, with the numbers of ticked and duplicate ones stored
 * beside it. setCandidates() swaps the list within a model reset and counts from scratch; the
 * toggles then adjust the ticked total together with the rows, so reading a total never walks the
 * list. A change of ticks is announced twice, to the views by role and to the count properties by
 * countsChanged().
 */
#include "crm_import_candidate_model.h"

void CrmImportCandidateModel::setCandidates(QList<ImportCandidate> candidates)
{
    beginResetModel();
    m_items = std::move(candidates);
    endResetModel();
    recount();
}

QList<ImportCandidate> CrmImportCandidateModel::selected() const
{
    QList<ImportCandidate> chosen;
    chosen.reserve(m_selected);
    for (const ImportCandidate& c : m_items) {
        if (c.selected)
            chosen.append(c);
    }
    return chosen;
}

void CrmImportCandidateModel::toggle(int row)
{
    // A row outside the list is ignored, -1 included.
    if (row < 0 || row >= m_items.size())
        return;
    ImportCandidate& c = m_items[row];
    c.selected = !c.selected;
    m_selected += c.selected ? 1 : -1;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {SelectedRole});
    Q_EMIT countsChanged();
}

void CrmImportCandidateModel::toggleAll()
{
    // An empty list has no first and last row to name in dataChanged() below.
    if (m_items.isEmpty())
        return;
    // A partial selection is completed first: with 3 of 5 ticked this ticks all 5, and the next
    // call brings the total to 0.
    const bool tick = !allSelected();
    for (ImportCandidate& c : m_items)
        c.selected = tick;
    m_selected = tick ? int(m_items.size()) : 0;
    Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {SelectedRole});
    Q_EMIT countsChanged();
}

QString CrmImportCandidateModel::subtitleOf(const ImportCandidate& c)
{
    QStringList parts;
    if (!c.email.isEmpty())
        parts << c.email;
    if (!c.company.isEmpty())
        parts << c.company;
    if (c.isDuplicate)
        parts << QStringLiteral("≈ ") + c.duplicateOf;
    return parts.join(QStringLiteral(" · "));
}

int CrmImportCandidateModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: Qt asks with a valid parent for the children of a row, and rows have none.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant CrmImportCandidateModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const ImportCandidate& c = m_items.at(index.row());
    switch (role) {
    case DisplayNameRole:
        return c.displayName();
    case InitialRole: {
        const QString name = c.displayName();
        // A whole character: a name that starts with an emoji keeps it.
        const qsizetype length = name.size() > 1 && name.at(0).isHighSurrogate() ? 2 : 1;
        // left() on an empty name gives an empty initial.
        return name.left(length).toUpper();
    }
    case SubtitleRole:
        return subtitleOf(c);
    case IsDuplicateRole:
        return c.isDuplicate;
    case SelectedRole:
        return c.selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> CrmImportCandidateModel::roleNames() const
{
    return {{DisplayNameRole, "displayName"},
            {InitialRole, "initial"},
            {SubtitleRole, "subtitle"},
            {IsDuplicateRole, "isDuplicate"},
            {SelectedRole, "selected"}};
}

void CrmImportCandidateModel::recount()
{
    // Emits even when both totals come out the same, since the row count shares this signal.
    m_selected = 0;
    m_duplicates = 0;
    for (const ImportCandidate& c : m_items) {
        m_selected += c.selected ? 1 : 0;
        m_duplicates += c.isDuplicate ? 1 : 0;
    }
    Q_EMIT countsChanged();
}
