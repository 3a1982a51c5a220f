#pragma once
// The ledger's records as QML value types: an entry or the totals read from
// TresorerieProvider show their fields as properties ("stats.solde",
// "entry.montantSigne").

#include "core/models/tresorerie_entry.h"

#include <QtQml/qqml.h>

struct TresorerieEntryForeign {
    Q_GADGET
    QML_FOREIGN(TresorerieEntry)
    QML_VALUE_TYPE(tresorerieEntry)
};

struct TresorerieStatsForeign {
    Q_GADGET
    QML_FOREIGN(TresorerieStats)
    QML_VALUE_TYPE(tresorerieStats)
};
