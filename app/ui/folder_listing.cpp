/*
 * Serves one folder's entries as a flat list model, read from disk by setFolder() and read again
 * when a filter changes. activate() enters a folder or toggles a file. The selection is kept
 * twice, as a set for quick lookup and as a list in the order of picking, so both must change
 * together; it holds absolute paths and is emptied by each reload.
 */
#include "folder_listing.h"

#include "core/models/sandbox_file.h"
#include "core/platform/file_dialogs.h"

#include <QDir>
#include <QStandardPaths>

FolderListing::FolderListing(QObject* parent) : QAbstractListModel(parent) {}

void FolderListing::setFolder(const QString& folder)
{
    QDir dir(folder);
    // A missing or unreadable folder leaves the current listing and selection as they are, without
    // a signal.
    if (!dir.exists() || !dir.isReadable())
        return;
    const QString clean = dir.absolutePath();
    beginResetModel();
    m_folder = clean;
    QStringList patterns;
    // "pdf" becomes "*.pdf". With no extensions the pattern list stays empty, and QDir then lets
    // every file name through.
    for (const QString& extension : m_extensions)
        patterns << QStringLiteral("*.") + extension;
    dir.setNameFilters(patterns);
    // AllDirs: the folders show whatever the filter.
    const QFileInfoList infos =
        dir.entryInfoList((m_foldersOnly ? QDir::AllDirs : QDir::AllDirs | QDir::Files) |
                              QDir::NoDotAndDotDot | QDir::Readable,
                          QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    m_entries.assign(infos.begin(), infos.end());
    endResetModel();
    clearSelection();
    Q_EMIT folderChanged();
}

void FolderListing::setFoldersOnly(bool foldersOnly)
{
    if (foldersOnly == m_foldersOnly)
        return;
    m_foldersOnly = foldersOnly;
    // Before the first setFolder() the flag is only stored: QDir takes an empty path as the
    // current directory, which would be listed by surprise.
    if (!m_folder.isEmpty())
        setFolder(m_folder);
}

void FolderListing::setExtensions(const QStringList& extensions)
{
    if (extensions == m_extensions)
        return;
    m_extensions = extensions;
    if (!m_folder.isEmpty())
        setFolder(m_folder);
}

bool FolderListing::canGoUp() const
{
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

QVariantList FolderListing::places() const
{
    QVariantList out;
    // writableLocation may name a folder that does not exist, so such a place is left out.
    const auto add = [&](const QString& label, QStandardPaths::StandardLocation location) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QDir(path).exists())
            out << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("path"), path}};
    };
    add(QStringLiteral("Dossier personnel"), QStandardPaths::HomeLocation);
    add(QStringLiteral("Documents"), QStandardPaths::DocumentsLocation);
    add(QStringLiteral("Téléchargements"), QStandardPaths::DownloadLocation);
    add(QStringLiteral("Bureau"), QStandardPaths::DesktopLocation);
    return out;
}

void FolderListing::up()
{
    if (!canGoUp())
        return;
    QDir dir(m_folder);
    dir.cdUp();
    // If the parent cannot be read, setFolder() stays in the present folder.
    setFolder(dir.absolutePath());
}

void FolderListing::activate(int row, bool several)
{
    if (row < 0 || row >= int(m_entries.size()))
        return;
    // A copy, because setFolder() below replaces m_entries and a reference into it would dangle.
    const QFileInfo info = m_entries[size_t(row)];
    if (info.isDir()) {
        setFolder(info.absoluteFilePath());
        return;
    }
    const QString path = info.absoluteFilePath();
    // remove() tells whether the file was picked, so a second click unpicks it. With `several`,
    // clicking a, b, a leaves only b; without it, clicking a then b also leaves only b.
    if (m_selected.remove(path)) {
        m_selectedOrder.removeOne(path);
    } else {
        if (!several) {
            m_selected.clear();
            m_selectedOrder.clear();
        }
        m_selected.insert(path);
        m_selectedOrder << path;
    }
    // All rows are announced, since a single pick may also have unpicked a file in another row.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
    Q_EMIT selectionChanged();
}

QString FolderListing::plainName(const QString& name)
{
    return FileDialogs::plainFileName(name, QString());
}

QString FolderListing::pathFor(const QString& name) const
{
    const QString plain = plainName(name);
    // An empty plain name must not reach filePath(), which would give the folder's own path and
    // make exists() answer true.
    return plain.isEmpty() ? QString() : QDir(m_folder).filePath(plain);
}

bool FolderListing::exists(const QString& name) const
{
    const QString path = pathFor(name);
    return !path.isEmpty() && QFileInfo::exists(path);
}

void FolderListing::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    m_selectedOrder.clear();
    Q_EMIT selectionChanged();
}

int FolderListing::rowCount(const QModelIndex& parent) const
{
    // Entries have no children; only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FolderListing::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const QFileInfo& info = m_entries[size_t(index.row())];
    switch (role) {
    case NameRole:
        return info.fileName();
    case PathRole:
        return info.absoluteFilePath();
    case IsFolderRole:
        return info.isDir();
    case SelectedRole:
        return m_selected.contains(info.absoluteFilePath());
    case DetailRole:
        return info.isDir() ? QStringLiteral("Dossier") : SandboxFile::readableSizeOf(info.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> FolderListing::roleNames() const
{
    return {{NameRole, "name"},
            {PathRole, "path"},
            {IsFolderRole, "isFolder"},
            {SelectedRole, "selected"},
            {DetailRole, "detail"}};
}
