#pragma once
// One of the treasury screen's three lists of the shown month (all,
// incoming, outgoing): a row per entry in the holder's order, with the texts
// its tile shows. Replaced whole when the month or the ledger changes.

#include "core/models/tresorerie_entry.h"

#include <QAbstractListModel>
#include <QTimeZone>
#include <QtQml/qqml.h>

class TresorerieEntryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by TresorerieScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        EntryIdRole = Qt::UserRole + 1,
        // The wording, or "—" when it is empty.
        TitleRole,
        // "<category> • 5 mar. 2025"
        SubtitleRole,
        // "+1234.50 €" / "-80.00 €"
        AmountRole,
        IsEntreeRole,
        // The entry itself, for its dialog.
        EntryRole,
    };

    explicit TresorerieEntryListModel(QObject* parent = nullptr);

    void setEntries(QList<TresorerieEntry> entries, const QTimeZone& zone);
    const QList<TresorerieEntry>& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString titleOf(const TresorerieEntry& entry);
    static QString subtitleOf(const TresorerieEntry& entry, const QTimeZone& zone);

Q_SIGNALS:
    void countChanged();

private:
    QList<TresorerieEntry> m_entries;
    QTimeZone m_zone;
};
