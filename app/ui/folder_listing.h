#pragma once
// One folder of the disk as the file dialog shows it: its sub-folders, then
// its files (hidden ones left out), each sorted by name; the files picked so
// far; and the places to start from (home, documents, downloads, desktop).

#include <QAbstractListModel>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <vector>

class FolderListing : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList places READ places CONSTANT)
    // Only files of these extensions show (lower case, no dot; empty: all).
    Q_PROPERTY(QStringList extensions READ extensions WRITE setExtensions NOTIFY folderChanged)
    // Only folders show (choosing a folder).
    Q_PROPERTY(bool foldersOnly READ foldersOnly WRITE setFoldersOnly NOTIFY folderChanged)
public:
    enum Role { NameRole = Qt::UserRole + 1, PathRole, IsFolderRole, SelectedRole, DetailRole };

    explicit FolderListing(QObject* parent = nullptr);

    QString folder() const { return m_folder; }
    // An unreadable or missing folder shows empty; the folder stays the last good one.
    void setFolder(const QString& folder);
    bool canGoUp() const;
    int selectedCount() const { return int(m_selected.size()); }
    QVariantList places() const;
    QStringList extensions() const { return m_extensions; }
    void setExtensions(const QStringList& extensions);
    bool foldersOnly() const { return m_foldersOnly; }
    void setFoldersOnly(bool foldersOnly);

    Q_INVOKABLE void up();
    // A folder row opens it; a file row toggles its selection (only one
    // stays selected unless `several`).
    Q_INVOKABLE void activate(int row, bool several);
    // The picked files, in the order they were picked.
    Q_INVOKABLE QStringList selectedPaths() const { return m_selectedOrder; }
    // Where a file of that (plain) name would be saved in this folder.
    Q_INVOKABLE QString pathFor(const QString& name) const;
    Q_INVOKABLE bool exists(const QString& name) const;
    Q_INVOKABLE static QString plainName(const QString& name);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void folderChanged();
    void selectionChanged();

private:
    void clearSelection();

    QString m_folder;
    QStringList m_extensions;
    bool m_foldersOnly = false;
    std::vector<QFileInfo> m_entries;
    QSet<QString> m_selected;
    QStringList m_selectedOrder;
};
