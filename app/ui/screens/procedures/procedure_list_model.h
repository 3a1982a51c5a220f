#pragma once
// The procedures the screen lists: ProceduresProvider's `procedures` (the
// search applied), one row each, following every notification of the holder.

#include "core/models/business_procedure.h"
#include "ui/id_list_model.h"

#include <QList>
#include <QtQml/qqml.h>

class ProcedureListModel : public IdListModel {
    Q_OBJECT
    QML_ELEMENT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        CategoryRole,
        TagsRole,
        PreviewRole,
        UpdatedLabelRole
    };

    explicit ProcedureListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void reload();

    QList<BusinessProcedure> m_rows;
};
