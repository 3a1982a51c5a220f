#pragma once
// The CRM records as QML value types: a contact read from CrmProvider shows
// its fields, its display name and its labels as properties
// ("contact.displayName", "contact.followupLabel", "i.kindLabel"), and the
// singleton `CrmStatus` gives the status table the CRM screens share:
//   CrmStatus.options                 [{value, label, color}] in screen order
//   CrmStatus.label(status)           the row's label, else the status itself
//   CrmStatus.color(status, Theme.primary, Theme.outline)
//                                     the avatar / dot colour (the theme's
//                                     colours passed in, so that a binding
//                                     follows a change of theme)

#include "core/models/crm_contact.h"
#include "core/models/crm_interaction.h"
#include "core/models/crm_status.h"

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

struct CrmContactForeign {
    Q_GADGET
    QML_FOREIGN(CrmContact)
    QML_VALUE_TYPE(crmContact)
};

struct CrmInteractionForeign {
    Q_GADGET
    QML_FOREIGN(CrmInteraction)
    QML_VALUE_TYPE(crmInteraction)
};

class CrmStatusQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(CrmStatus)
    QML_SINGLETON
    Q_PROPERTY(QVariantList options READ options CONSTANT)
public:
    using QObject::QObject;

    QVariantList options() const
    {
        QVariantList out;
        for (const CrmStatus::Option& o : CrmStatus::_statusOptions())
            out.append(QVariantMap{{QStringLiteral("value"), o.value},
                                   {QStringLiteral("label"), o.label},
                                   {QStringLiteral("color"), o.color}});
        return out;
    }
    Q_INVOKABLE QString label(const QString& status) const { return CrmStatus::labelOf(status); }
    Q_INVOKABLE QColor color(const QString& status, const QColor& primary,
                             const QColor& outline) const
    {
        return CrmStatus::_statusColor(status, primary, outline);
    }
};
