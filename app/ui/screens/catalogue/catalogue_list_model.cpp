/*
 * Keeps its own copy of the catalogue holder's items and answers QML from it, role by role. The
 * constructor fills the copy once, then the holder's changed signal refills it whole, so data()
 * never reads the holder itself.
 */
#include "catalogue_list_model.h"

#include "core/providers/holder_registry.h"
#include "core/services/formats.h"

CatalogueListModel::CatalogueListModel(QObject* parent) : IdListModel(parent)
{
    CatalogueProvider& provider = HolderRegistry::instance().catalogue();
    connect(&provider, &CatalogueProvider::changed, this, &CatalogueListModel::reload);
    reload();
}

QString CatalogueListModel::subtitleOf(const CatalogueItem& item)
{
    return Formats::moneyPlain(item.prixUnitaireHt()) + QStringLiteral(" HT / ") + item.unite() +
           QStringLiteral("  (TVA ") + Formats::shortestDecimal(item.tvaTaux()) +
           QStringLiteral("%)");
}

void CatalogueListModel::reload()
{
    QList<CatalogueItem> rows;
    QStringList ids;
    for (const CatalogueItem& item : HolderRegistry::instance().catalogue().items()) {
        ids << item.id();
        rows << item;
    }
    // ids and rows are filled in step, so position i names the same item in both. m_rows is
    // replaced only inside the callback, which leaves the moment of the swap to replaceRows().
    replaceRows(ids, [&] { m_rows = std::move(rows); });
}

QVariant CatalogueListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end get an empty value instead of an out-of-range read.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CatalogueItem& item = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return item.id();
    case NomRole:
        return item.nom();
    case SubtitleRole:
        return subtitleOf(item);
    case IsVenteRole:
        return item.typePrestation() == QLatin1String("vente");
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogueListModel::roleNames() const
{
    return {
        {IdRole, "itemId"}, {NomRole, "nom"}, {SubtitleRole, "subtitle"}, {IsVenteRole, "isVente"}};
}
