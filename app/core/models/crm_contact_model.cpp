/*
 * Turns one set of shown contacts into the next with few row signals, so that a view can keep its
 * delegates. setRows drives it in a fixed order: it maps each shown row to its place in the new
 * rows, removes the rows that leave, swaps the list, moves the survivors into ascending order,
 * then inserts the newcomers. The vector of places runs parallel to m_rows and is passed from step
 * to step, each step editing both alike. Reads go through m_rows into m_all, the shared list of
 * contacts.
 */
#include "crm_contact_model.h"

#include "core/release_off_thread.h"

#include <QHash>
#include <algorithm>
#include <numeric>

int CrmContactModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, itself a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> CrmContactModel::roleNames() const
{
    return {{ContactRole, "contact"},
            {ContactIdRole, "contactId"},
            {DisplayNameRole, "displayName"},
            {CompanyRole, "company"},
            {EmailRole, "email"},
            {PhoneRole, "phone"},
            {StatusRole, "status"},
            {CategorieRole, "categorie"},
            {TagsRole, "tags"},
            {InteractionCountRole, "interactionCount"},
            {FollowupLabelRole, "followupLabel"},
            {FollowupOverdueRole, "isFollowupOverdue"},
            {LastContactLabelRole, "lastContactLabel"}};
}

QVariant CrmContactModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const CrmContact& c = at(index.row());
    switch (role) {
    case ContactRole:
        return QVariant::fromValue(c);
    case ContactIdRole:
        return c.id();
    case DisplayNameRole:
        return c.displayName();
    case CompanyRole:
        return c.company();
    case EmailRole:
        return c.email();
    case PhoneRole:
        return c.phone();
    case StatusRole:
        return c.status();
    case CategorieRole:
        return c.categorie();
    case TagsRole:
        return c.tags();
    case InteractionCountRole:
        return c.interactionCount();
    case FollowupLabelRole:
        return c.followupLabel();
    case FollowupOverdueRole:
        return c.isFollowupOverdue();
    case LastContactLabelRole:
        return c.lastContactLabel();
    }
    return {};
}

void CrmContactModel::setRows(const QList<CrmContact>& contacts, std::vector<int> rows)
{
    // Qt lists share their data, so the same address and size mean the very same contacts. Holding
    // m_all keeps that block alive, so another list cannot come to reuse its address.
    const bool sameList = contacts.constData() == m_all.constData() &&
                          contacts.size() == m_all.size();
    if (sameList && rows == m_rows)
        return;
    // Taken before any row goes, so that countChanged fires once, at the end, and only when the
    // total differs.
    const int before = count();
    std::vector<int> places = _placesIn(contacts, rows);
    // Removed while the old list is still the one the rows point into.
    _removeLeaving(places);
    // Usually the last owner of the list it replaces: freed off this thread.
    releaseOffThread(std::exchange(m_all, contacts));
    // No signal may be emitted between the swap and the end of this loop, or a view would read old
    // row numbers against the new contacts.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i] = rows[size_t(places[i])];
    if (!_moveIntoOrder(places)) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        const int kept = count();
        // A reload: the contacts still shown may have changed.
        if (!sameList && kept > 0)
            Q_EMIT dataChanged(index(0), index(kept - 1));
        _insertComing(rows, places);
    }
    if (count() != before)
        Q_EMIT countChanged();
}

std::vector<int> CrmContactModel::_placesIn(const QList<CrmContact>& contacts,
                                            const std::vector<int>& rows) const
{
    std::vector<int> places(m_rows.size(), -1);
    const bool sameList = contacts.constData() == m_all.constData() &&
                          contacts.size() == m_all.size();
    // A reload mostly gives the same contacts in the same places: then no
    // look-up by id.
    if (!sameList && rows.size() == m_rows.size()) {
        size_t i = 0;
        while (i < rows.size() && contacts.at(rows[i]).id() == m_all.at(m_rows[i]).id())
            ++i;
        if (i == rows.size()) {
            std::iota(places.begin(), places.end(), 0);
            return places;
        }
    }
    // The inverse of rows, by contact number: rows {4, 2} give placeOf[4] = 0 and placeOf[2] = 1,
    // and a contact not shown keeps -1.
    std::vector<int> placeOf(size_t(contacts.size()), -1);
    for (size_t j = 0; j < rows.size(); ++j)
        placeOf[size_t(rows[j])] = int(j);
    if (sameList) {
        for (size_t i = 0; i < m_rows.size(); ++i)
            places[i] = placeOf[size_t(m_rows[i])];
        return places;
    }
    // Another list: the same contact is the one with the same id. Each new
    // row is claimed once, so that ids the daemon sent twice cannot make
    // two rows of one.
    QHash<QString, int> indexOfId;
    indexOfId.reserve(qsizetype(rows.size()));
    for (const int r : rows)
        indexOfId.insert(contacts.at(r).id(), r);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const auto it = indexOfId.constFind(m_all.at(m_rows[i]).id());
        if (it == indexOfId.cend())
            continue;
        int& place = placeOf[size_t(*it)];
        places[i] = place;
        // A second shown row with this id now gets -1 and leaves.
        place = -1;
    }
    return places;
}

void CrmContactModel::_removeLeaving(std::vector<int>& places)
{
    // From the end, so that the rows before a run keep their numbers.
    int end = int(places.size());
    // For places {0, -1, -1, 1} the run found is rows 1 to 2, removed under one signal.
    while (end > 0) {
        if (places[size_t(end - 1)] >= 0) {
            --end;
            continue;
        }
        int start = end - 1;
        while (start > 0 && places[size_t(start - 1)] < 0)
            --start;
        beginRemoveRows({}, start, end - 1);
        m_rows.erase(m_rows.begin() + start, m_rows.begin() + end);
        places.erase(places.begin() + start, places.begin() + end);
        endRemoveRows();
        end = start;
    }
}

// Shifts rows until places ascends. Its values must be distinct, since a row is found again by its
// place.
bool CrmContactModel::_moveIntoOrder(std::vector<int>& places)
{
    if (std::is_sorted(places.cbegin(), places.cend()))
        return true;
    // The longest run of rows already in order stays; the others move.
    const size_t n = places.size();
    std::vector<int> tails; // per length, the row that ends the best run
    std::vector<int> previous(n, -1);
    for (size_t i = 0; i < n; ++i) {
        // For places {3, 0, 1, 2}, row 0 opens a run of one, row 1 replaces it as the smaller end,
        // then rows 2 and 3 extend it: three rows stay and only place 3 moves.
        const auto it = std::lower_bound(tails.begin(), tails.end(), places[i],
                                         [&](int row, int place) { return places[size_t(row)] < place; });
        if (it != tails.begin())
            previous[i] = *(it - 1);
        if (it == tails.end())
            tails.push_back(int(i));
        else
            *it = int(i);
    }
    // Nothing has been touched yet, so the caller can still reset.
    if (n - tails.size() > size_t(kMaxMoves))
        return false;
    std::vector<char> settled(n, 0);
    for (int i = tails.back(); i >= 0; i = previous[size_t(i)])
        settled[size_t(i)] = 1;
    // Holds places, not row numbers, because each move shifts the row numbers.
    std::vector<int> moving;
    for (size_t i = 0; i < n; ++i) {
        if (!settled[i])
            moving.push_back(places[i]);
    }
    for (const int place : moving) {
        const int from = int(std::find(places.cbegin(), places.cend(), place) - places.cbegin());
        // Before the first settled row that comes after it.
        int to = 0;
        while (to < int(n) && !(settled[size_t(to)] && places[size_t(to)] > place))
            ++to;
        // The row is unsettled, so to never equals from; from + 1 means it already stands there, a
        // move that beginMoveRows refuses.
        if (to != from + 1) {
            // The target counts rows before this one is taken out: moving row 0 to 4 among four
            // rows puts it last, at 3.
            beginMoveRows({}, from, from, {}, to);
            const auto rotate = [&](auto& v) {
                if (to > from)
                    std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to);
                else
                    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
            };
            rotate(m_rows);
            rotate(places);
            rotate(settled);
            endMoveRows();
        }
        settled[size_t(to > from ? to - 1 : to)] = 1;
    }
    return true;
}

void CrmContactModel::_insertComing(const std::vector<int>& rows, std::vector<int>& places)
{
    // Both ascend: walk them together and insert each run of new places.
    size_t row = 0;
    size_t j = 0;
    while (j < rows.size()) {
        if (row < places.size() && places[row] == int(j)) {
            ++row;
            ++j;
            continue;
        }
        // For places {1, 4} and five new rows, place 0 goes in at row 0, then places 2 and 3 at
        // rows 2 to 3.
        size_t end = j;
        while (end < rows.size() && (row >= places.size() || int(end) < places[row]))
            ++end;
        beginInsertRows({}, int(row), int(row + (end - j)) - 1);
        m_rows.insert(m_rows.begin() + qsizetype(row), rows.begin() + qsizetype(j), rows.begin() + qsizetype(end));
        // The same run goes into places, so that row still compares against the right entry.
        std::vector<int> coming(end - j);
        std::iota(coming.begin(), coming.end(), int(j));
        places.insert(places.begin() + qsizetype(row), coming.begin(), coming.end());
        endInsertRows();
        row += end - j;
        j = end;
    }
}
