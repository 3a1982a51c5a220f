#pragma once
// The CRM's contacts as CSV: the export of the customer file (comma
// separated, a header of French column names, UTF-8 without a byte-order
// mark) and the reading of a social network's export of connections into
// import candidates. Pure text conversions, safe to run off the GUI thread.

#include "core/models/crm_contact.h"
#include "core/models/crm_import_candidate.h"

#include <QList>
#include <QString>

namespace CrmCsv {

// "Prénom,Nom,Entreprise,Email,Téléphone,Statut,Tags,Notes,Prochain suivi"
// and one line per contact in the order given: the raw status, the tags
// joined with ";", the follow-up as dd/MM/yyyy in local time. Line breaks
// inside a cell become spaces, so that each contact is one line.
QString toCsv(const QList<CrmContact>& contacts);

// The connections of a social network's export: the header is the first
// line, among the first few, holding a first-name or last-name column (the
// export opens with a "Notes:" preamble); columns are found by their names
// in English or French. Rows without a name, company or e-mail are skipped;
// the position goes into the notes as "Poste : ...".
QList<ImportCandidate> parseLinkedinCsv(const QString& text);

} // namespace CrmCsv
