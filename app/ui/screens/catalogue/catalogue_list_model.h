#pragma once
// The items the catalogue screen lists: CatalogueProvider's items in its
// order with their price line, following every notification of the holder.

#include "core/providers/catalogue_provider.h"
#include "ui/id_list_model.h"

#include <QList>
#include <QtQml/qqml.h>

class CatalogueListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role { IdRole = Qt::UserRole + 1, NomRole, SubtitleRole, IsVenteRole };

    explicit CatalogueListModel(QObject* parent = nullptr);

    // "150.00 € HT / forfait  (TVA 20.0%)"
    static QString subtitleOf(const CatalogueItem& item);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void reload();

    QList<CatalogueItem> m_rows;
};
