#pragma once
// Picking a stored document out of the documents holder's list (the
// development daemon's samples) by what a test needs of it.

#include "core/models/devis_document.h"

#include <QList>
#include <functional>

namespace StoredDocuments {

// The first document that `pick` accepts, or nullptr.
inline const DevisDocument* find(const QList<DevisDocument>& documents,
                                 const std::function<bool(const DevisDocument&)>& pick)
{
    for (const DevisDocument& d : documents) {
        if (pick(d))
            return &d;
    }
    return nullptr;
}

// The id of the first document of that type and status ("" when none).
inline QString firstId(const QList<DevisDocument>& documents, const char* type, const char* status)
{
    const DevisDocument* d = find(documents, [&](const DevisDocument& d) {
        return d.typeDoc() == QLatin1String(type) && d.status() == QString::fromUtf8(status);
    });
    return d ? d->id() : QString();
}

} // namespace StoredDocuments
