/*
 * Turns the sandbox's files into one flat list of header rows and file rows for a QML view. The
 * constructor and the provider's changed signal both lead to rebuild, which groups the files by
 * folder, prepares a new row list and swaps it in within a model reset; data then only reads that
 * list. toggle edits the set of closed section keys and calls rebuild as well, so that set is the
 * one piece of state carried from one rebuild to the next.
 */
#include "sandbox_explorer_model.h"

#include "core/models/sandbox_file.h"
#include "core/providers/holder_registry.h"
#include "core/providers/sandbox_provider.h"

#include <map>

namespace {

// Section keys: the root's cannot be a folder's, whose keys all start "/".
const QString kRootKey = QStringLiteral("root");

// A folder named "root" gets "/root", so closing it leaves the root section, whose key is "root",
// open.
QString keyOf(const QString& folder)
{
    return QStringLiteral("/") + folder;
}

} // namespace

SandboxExplorerModel::SandboxExplorerModel(QObject* parent)
    : SandboxExplorerModel(HolderRegistry::instance().sandbox(), parent)
{
}

SandboxExplorerModel::SandboxExplorerModel(SandboxProvider& provider, QObject* parent)
    : QAbstractListModel(parent), m_provider(provider)
{
    // Connected before the first rebuild, which shows the files the provider already holds without
    // waiting for a signal.
    connect(&m_provider, &SandboxProvider::changed, this, &SandboxExplorerModel::rebuild);
    rebuild();
}

QColor SandboxExplorerModel::_folderColor(const std::optional<QString>& folder)
{
    if (!folder)
        return QColor(0x78, 0x90, 0x9C);
    static const QHash<QString, QColor> colours{
        {QStringLiteral("images"), QColor(0xFF, 0xA7, 0x26)},
        {QStringLiteral("documents"), QColor(0x42, 0xA5, 0xF5)},
        {QStringLiteral("données"), QColor(0x66, 0xBB, 0x6A)},
        {QStringLiteral("web"), QColor(0xFF, 0x70, 0x43)},
        {QStringLiteral("scripts"), QColor(0xAB, 0x47, 0xBC)},
    };
    // The whole name must match, case included: "images" is orange, while "Images" falls back to
    // amber like an unlisted folder.
    return colours.value(*folder, QColor(0xFF, 0xC1, 0x07));
}

SandboxExplorerModel::Icon SandboxExplorerModel::fileIcon(const QString& iconType)
{
    static const QHash<QString, Icon> icons{
        {QStringLiteral("html"), {QStringLiteral("language"), QColor(0x4C, 0xAF, 0x50)}},
        {QStringLiteral("json"), {QStringLiteral("data_object"), QColor(0x21, 0x96, 0xF3)}},
        {QStringLiteral("markdown"), {QStringLiteral("article"), QColor(0x9C, 0x27, 0xB0)}},
        {QStringLiteral("csv"), {QStringLiteral("table_chart"), QColor(0x00, 0xBC, 0xD4)}},
        {QStringLiteral("word"), {QStringLiteral("description"), QColor(0x15, 0x65, 0xC0)}},
        {QStringLiteral("excel"), {QStringLiteral("grid_on"), QColor(0x2E, 0x7D, 0x32)}},
        {QStringLiteral("pdf"), {QStringLiteral("picture_as_pdf"), QColor(0xD3, 0x2F, 0x2F)}},
        {QStringLiteral("data"), {QStringLiteral("description"), QColor(0xFF, 0x98, 0x00)}},
        {QStringLiteral("code"), {QStringLiteral("code"), QColor(0x60, 0x7D, 0x8B)}},
    };
    return icons.value(iconType, Icon{QStringLiteral("text_snippet"), QColor(0x78, 0x90, 0x9C)});
}

// French keeps the singular for zero and one: 0 gives "0 fichier", 1 gives "1 fichier", 2 gives "2
// fichiers".
QString SandboxExplorerModel::countText(int files)
{
    return files <= 1 ? QStringLiteral("%1 fichier").arg(files)
                      : QStringLiteral("%1 fichiers").arg(files);
}

void SandboxExplorerModel::rebuild()
{
    // Folders sorted by their characters' code values (QString's own order).
    std::map<QString, QList<SandboxFile>> folders;
    QList<SandboxFile> root;
    // Appending in the provider's order keeps that order inside each section; only the folders
    // themselves are sorted.
    for (const SandboxFile& file : m_provider.files()) {
        if (const auto folder = file.folder())
            folders[*folder] << file;
        else
            root << file;
    }

    std::vector<Row> rows;
    const auto addSection = [&](const std::optional<QString>& folder,
                                const QList<SandboxFile>& files) {
        const QString key = folder ? keyOf(*folder) : kRootKey;
        // Only closed keys are stored, so a folder seen for the first time starts open. Keys of
        // vanished folders stay in the set, so a closed folder that comes back is still closed.
        const bool expanded = !m_closed.contains(key);
        rows.push_back(
            {true,
             key,
             folder.value_or(QStringLiteral("Racine")),
             countText(int(files.size())),
             {folder ? QStringLiteral("folder") : QStringLiteral("home"), _folderColor(folder)},
             expanded,
             {},
             {}});
        // The header is already added, so a closed section still shows its title and file count.
        if (!expanded)
            return;
        for (const SandboxFile& f : files) {
            const QString when = f.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            // Row is filled by position here and in the header above: the values must follow the
            // order of its fields.
            rows.push_back({false, key, f.name(), when + QStringLiteral(" · ") + f.readableSize(),
                            fileIcon(f.iconType()), true, f.path(), f.iconType()});
        }
    };
    for (const auto& [folder, files] : folders)
        addSection(folder, files);
    if (!root.isEmpty())
        addSection(std::nullopt, root);

    // m_rows may change only between these two calls, or views would keep indexes into the old
    // list. The new rows are complete by now, so the reset covers just the swap.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    Q_EMIT countChanged();
}

void SandboxExplorerModel::toggle(const QString& sectionKey)
{
    // remove returns true when the key was in the set, which means the section was closed and is
    // now open; otherwise the key is added and the section closes.
    if (!m_closed.remove(sectionKey))
        m_closed.insert(sectionKey);
    rebuild();
}

int SandboxExplorerModel::rowCount(const QModelIndex& parent) const
{
    // A flat list has no children, so a valid parent has zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SandboxExplorerModel::data(const QModelIndex& index, int role) const
{
    // A valid index has a row of at least 0, so only the upper bound needs a test.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (role) {
    case KindRole:
        return row.isFolder ? QStringLiteral("folder") : QStringLiteral("file");
    case SectionKeyRole:
        return row.sectionKey;
    case TitleRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case IconNameRole:
        return row.icon.name;
    case IconColorRole:
        return row.icon.color;
    case ExpandedRole:
        return row.expanded;
    case PathRole:
        return row.path;
    case IconTypeRole:
        return row.iconType;
    default:
        return {};
    }
}

QHash<int, QByteArray> SandboxExplorerModel::roleNames() const
{
    // QML delegates bind to these names. A new role needs an entry here and a case in data.
    return {{KindRole, "kind"},         {SectionKeyRole, "sectionKey"},
            {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {IconNameRole, "iconName"}, {IconColorRole, "iconColor"},
            {ExpandedRole, "expanded"}, {PathRole, "path"},
            {IconTypeRole, "iconType"}};
}
