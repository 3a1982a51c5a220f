#pragma once
// One tab of the vault screen: a row per document of that tab (after the
// search), in the holder's order, with the texts its card shows. Replaced
// only when the tab's documents change, so that a notification that leaves
// them as they were keeps the list where it was scrolled.

#include "core/models/coffre_document.h"

#include <QAbstractListModel>
#include <QtQml/qqml.h>

class CoffreDocumentListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by CoffreScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        DocumentRole = Qt::UserRole + 1, // the coffreDocument, for the actions
        DocIdRole,
        NomRole,
        // "PDF": the extension in capitals.
        ExtensionRole,
        IconRole,
        // From CoffeCats::fromId: "Autres" for an id that is none of the five.
        CategorieLabelRole,
        CategorieIconRole,
        DateTextRole,
        TailleRole,
        NotesRole,
        TagsRole,
    };

    explicit CoffreDocumentListModel(QObject* parent = nullptr);

    void setDocuments(QList<CoffreDocument> documents);
    const QList<CoffreDocument>& documents() const { return m_documents; }
    int count() const { return int(m_documents.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<CoffreDocument> m_documents;
};
