/*
 * Gives QML one flat list of vault documents, working out each card text only when a view asks for
 * its role. setDocuments() swaps the whole list inside a model reset, and rowCount() and data()
 * read the same m_documents, so rows and texts cannot disagree.
 */
#include "coffre_document_list_model.h"

#include "core/services/formats.h"

CoffreDocumentListModel::CoffreDocumentListModel(QObject* parent) : QAbstractListModel(parent) {}

void CoffreDocumentListModel::setDocuments(QList<CoffreDocument> documents)
{
    if (documents == m_documents)
        return;
    // Taken before the swap so that countChanged fires only on a new size: three documents
    // replaced by three others reset the rows but leave count alone.
    const int before = count();
    beginResetModel();
    m_documents = std::move(documents);
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

int CoffreDocumentListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a row, and rows have no children; answering 0 keeps the list flat.
    return parent.isValid() ? 0 : count();
}

QVariant CoffreDocumentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const CoffreDocument& d = m_documents[index.row()];
    switch (role) {
    case DocumentRole:
        return QVariant::fromValue(d);
    case DocIdRole:
        return d.id();
    case NomRole:
        return d.nom();
    case ExtensionRole:
        return d.extension().toUpper();
    case IconRole:
        return iconForExtension(d.extension());
    case CategorieLabelRole:
        return CoffeCats::fromId(d.categorie()).label;
    case CategorieIconRole:
        return CoffeCats::fromId(d.categorie()).icon;
    case DateTextRole:
        return Formats::date(d.date());
    case TailleRole:
        return d.tailleStr();
    case NotesRole:
        return d.notes();
    case TagsRole:
        return d.tags();
    }
    return {};
}

QHash<int, QByteArray> CoffreDocumentListModel::roleNames() const
{
    // A new role needs its case in data() and its name here, since delegates reach it by name.
    return {{DocumentRole, "document"},       {DocIdRole, "docId"},
            {NomRole, "nom"},                 {ExtensionRole, "extensionText"},
            {IconRole, "iconName"},           {CategorieLabelRole, "categorieLabel"},
            {CategorieIconRole, "categorieIcon"}, {DateTextRole, "dateText"},
            {TailleRole, "tailleText"},       {NotesRole, "notes"},
            {TagsRole, "tags"}};
}
