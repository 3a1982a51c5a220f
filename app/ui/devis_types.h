#pragma once
// The document records as QML value types: a document, a line or a template
// read from DevisProvider shows its fields and derived values as properties
// ("doc.numero", "doc.totalTtc", "doc.isOverdue", "doc.lignes[0].designation").

#include "core/models/devis_document.h"
#include "core/models/devis_ligne.h"
#include "core/models/devis_template.h"

#include <QtQml/qqml.h>

struct DevisDocumentForeign {
    Q_GADGET
    QML_FOREIGN(DevisDocument)
    QML_VALUE_TYPE(devisDocument)
};

struct DevisLigneForeign {
    Q_GADGET
    QML_FOREIGN(DevisLigne)
    QML_VALUE_TYPE(devisLigne)
};

struct DevisTemplateForeign {
    Q_GADGET
    QML_FOREIGN(DevisTemplate)
    QML_VALUE_TYPE(devisTemplate)
};
