#pragma once
// The e-mail that carries a document's PDF to its client: its subject and
// its HTML body, as the daemon drafts it in the user's mailbox
// ("devis.create_draft").
//
// Every value of the document or the profile goes into the HTML escaped
// (QString::toHtmlEscaped), so that a "<" typed in an object or a company
// name reads as itself and cannot change the message. The amount is the one
// the client is asked to pay, as the PDF shows it (PdfService::amountDue):
// without VAT under the VAT exemption.

#include "core/models/devis_document.h"
#include "core/models/profile_data.h"

#include <QString>

namespace DevisEmail {

// "<type label> n° <numero>", then " - <objet>" when the object is not
// empty; one line (line breaks become blanks).
QString subject(const DevisDocument& document);

// The HTML body: greeting, the document, its object, amount and due date or
// validity, and the signature (company, else user name, else "L'équipe").
QString _buildEmailBody(const DevisDocument& document, const ProfileData& profile);

} // namespace DevisEmail
