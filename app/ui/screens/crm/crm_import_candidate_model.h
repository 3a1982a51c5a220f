#pragma once
// The import preview's rows: the candidates read from a file, in file order,
// each with its tick. Ticking one changes that row alone, so a preview of
// thousands of cards stays a list view over a model, never rebuilt.

#include "core/models/crm_import_candidate.h"

#include <QAbstractListModel>
#include <QList>

class CrmImportCandidateModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY countsChanged)
    Q_PROPERTY(int duplicateCount READ duplicateCount NOTIFY countsChanged)
    Q_PROPERTY(bool allSelected READ allSelected NOTIFY countsChanged)
public:
    enum Role {
        DisplayNameRole = Qt::UserRole + 1,
        InitialRole,
        SubtitleRole,
        IsDuplicateRole,
        SelectedRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setCandidates(QList<ImportCandidate> candidates);
    const QList<ImportCandidate>& candidates() const { return m_items; }
    // The ticked candidates, in file order.
    QList<ImportCandidate> selected() const;

    int selectedCount() const { return m_selected; }
    int duplicateCount() const { return m_duplicates; }
    // True when every candidate is ticked (false for none).
    bool allSelected() const { return !m_items.isEmpty() && m_selected == m_items.size(); }

    Q_INVOKABLE void toggle(int row);
    // Ticks every candidate, duplicates included; unticks them all when
    // every one was ticked already.
    Q_INVOKABLE void toggleAll();

    // "a@b.fr · Société · ≈ Marie Dupont": the e-mail, the company and, for
    // a duplicate, the contact it repeats, each when not empty.
    static QString subtitleOf(const ImportCandidate& candidate);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countsChanged();

private:
    void recount();

    QList<ImportCandidate> m_items;
    int m_selected = 0;
    int m_duplicates = 0;
};
