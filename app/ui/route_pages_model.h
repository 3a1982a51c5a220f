#pragma once
// The pages the window shows, one per stacked location, bottom first. Only
// the Router writes it; rows are inserted and removed one by one so that a
// page that stays keeps its screen (and what the user typed there).

#include <QAbstractListModel>
#include <QVariant>
#include <QVector>
#include <QtQml/qqml.h>

struct RoutePage {
    QString location;
    QString screen;       // empty when no route matches the location
    QString screenFile;   // the screen's QML file; empty while it is not built
    bool inShell = false;
    QVariantMap arguments;
};

class RoutePagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { LocationRole = Qt::UserRole + 1, ScreenRole, ScreenFileRole, InShellRole, ArgumentsRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVector<RoutePage>& pages() const { return m_pages; }

    void append(const RoutePage& page);
    void removeLast();

Q_SIGNALS:
    void countChanged();

private:
    QVector<RoutePage> m_pages;
};
