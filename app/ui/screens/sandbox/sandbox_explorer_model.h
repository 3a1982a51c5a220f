#pragma once
// The sandbox explorer's rows: one section header per folder (folders in the
// order of their characters' code values, the root's section last and only
// when the root holds files), each followed, while its section is open, by
// one row per file in the holder's order. Rebuilt whenever SandboxProvider
// notifies; which sections are closed survives the rebuilds.

#include <QAbstractListModel>
#include <QColor>
#include <QSet>
#include <QString>
#include <QtQml/qqml.h>
#include <optional>
#include <vector>

class SandboxProvider;
class SandboxFile;

class SandboxExplorerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "folder" or "file"
        SectionKeyRole,              // the section a row belongs to
        TitleRole,                   // folder: its path or "Racine"; file: its name
        SubtitleRole,                // folder: "<n> fichier(s)"; file: date · size
        IconNameRole,
        IconColorRole,
        ExpandedRole, // folder rows
        PathRole,     // file rows
        IconTypeRole, // file rows
    };

    struct Icon {
        QString name;
        QColor color;
    };

    // The holder defaults to the registry's.
    explicit SandboxExplorerModel(QObject* parent = nullptr);
    SandboxExplorerModel(SandboxProvider& provider, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return rowCount(); }

    // Opens a closed section, closes an open one.
    Q_INVOKABLE void toggle(const QString& sectionKey);

    static QColor _folderColor(const std::optional<QString>& folder);
    static Icon fileIcon(const QString& iconType);
    static QString countText(int files);

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        bool isFolder = false;
        QString sectionKey;
        QString title;
        QString subtitle;
        Icon icon;
        bool expanded = true;
        QString path;
        QString iconType;
    };

    void rebuild();

    SandboxProvider& m_provider;
    std::vector<Row> m_rows;
    QSet<QString> m_closed;
};
