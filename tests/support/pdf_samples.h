#pragma once
// Sample business data for the local PDF: a profile, its logo, a quote and a
// three-page invoice of 80 lines, shared by the PDF tests, the PDF benchmark
// and the sample PDFs of `make screenshots`.

#include "core/models/devis_document.h"
#include "core/models/profile_data.h"

#include <QByteArray>

namespace PdfSamples {

// A renovation company with every field filled; `accent` as stored
// ("#RRGGBB" or anything else), `tvaFranchise` as given.
ProfileData profile(const QString& accent = QString(), bool tvaFranchise = false);
// A PNG logo drawn here (a house), 360 × 160 pixels.
QByteArray logoPng();
// A document built from the JSON members given over an empty document
// ("type_doc", "numero", "lignes" ...).
DevisDocument document(const Json& members);
// `count` lines of renovation work, with varied units, rates and discounts
// when `withDiscounts`.
Json lignes(int count, bool withDiscounts = true);
// An invoice of 80 lines over three pages, with a due date.
DevisDocument invoice();
// A quote of six lines, valid 30 days, with a subject and notes.
DevisDocument quote();

} // namespace PdfSamples
