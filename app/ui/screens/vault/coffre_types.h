#pragma once
// The vault's records as QML value types: a document handed from a card to
// the screen's actions keeps its fields as properties ("document.nom").

#include "core/models/coffre_document.h"

#include <QtQml/qqml.h>

struct CoffreDocumentForeign {
    Q_GADGET
    QML_FOREIGN(CoffreDocument)
    QML_VALUE_TYPE(coffreDocument)
};
