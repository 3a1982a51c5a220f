#pragma once
// The items the catalogue screen lists: CatalogueProvider's items in its
// order, narrowed by what is typed in the search field (any case, in the
// name, the description or the unit), following every notification of the
// holder.

#include "core/providers/catalogue_provider.h"
#include "ui/id_list_model.h"

#include <QList>
#include <QtQml/qqml.h>

class CatalogueListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
public:
    enum Role { IdRole = Qt::UserRole + 1, NomRole, SubtitleRole, IsVenteRole };

    explicit CatalogueListModel(QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);

    // "150.00 € HT / forfait  (TVA 20.0%)"
    static QString subtitleOf(const CatalogueItem& item);
    static bool matches(const CatalogueItem& item, const QString& query);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void queryChanged();

private:
    void reload();

    QString m_query;
    QList<CatalogueItem> m_rows;
};
