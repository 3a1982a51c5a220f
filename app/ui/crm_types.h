#pragma once
// The CRM records as QML value types: a contact read from CrmProvider shows
// its fields and its display name as properties ("contact.displayName").

#include "core/models/crm_contact.h"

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
