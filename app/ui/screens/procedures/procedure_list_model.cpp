/*
 * Mirrors the provider's procedures as list rows: each changed signal copies the list again, and
 * data answers from that copy.
 */
#include "procedure_list_model.h"

#include "core/providers/holder_registry.h"
#include "core/providers/procedures_provider.h"

ProcedureListModel::ProcedureListModel(QObject* parent) : IdListModel(parent)
{
    ProceduresProvider& provider = HolderRegistry::instance().procedures();
    connect(&provider, &ProceduresProvider::changed, this, &ProcedureListModel::reload);
    // The signal tells only of later changes, so the first rows are read here.
    reload();
}

void ProcedureListModel::reload()
{
    QList<BusinessProcedure> rows = HolderRegistry::instance().procedures().procedures();
    QStringList ids;
    for (const BusinessProcedure& p : rows)
        ids << p.id();
    // The ids are gathered beforehand because the move takes the rows away. The swap is a
    // callback, which leaves its moment to the base class.
    replaceRows(ids, [&] { m_rows = std::move(rows); });
}

QVariant ProcedureListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const BusinessProcedure& p = m_rows[index.row()];
    switch (role) {
    case IdRole:
        return p.id();
    case NameRole:
        return p.name();
    case CategoryRole:
        return p.category();
    case TagsRole:
        return p.tags();
    case PreviewRole:
        return p.preview();
    case UpdatedLabelRole:
        return p.updatedLabel();
    default:
        return {};
    }
}

QHash<int, QByteArray> ProcedureListModel::roleNames() const
{
    // The id goes out as "procedureId" because "id" is a reserved word in QML.
    return {{IdRole, "procedureId"}, {NameRole, "name"},       {CategoryRole, "category"},
            {TagsRole, "tags"},      {PreviewRole, "preview"}, {UpdatedLabelRole, "updatedLabel"}};
}
