#pragma once
// The CRM's contacts as vCard: the export (version 3.0, one card per
// contact) and the reading of address-book files into import candidates.
// The reader takes what phones and mail programs write: versions 2.1, 3.0
// and 4.0, folded lines, QUOTED-PRINTABLE and BASE64 values in UTF-8,
// ISO-8859-1 or Windows-1252, grouped properties ("item1.EMAIL"), company
// cards and "tel:" numbers. Pure text conversions, safe to run off the GUI
// thread.

#include "core/models/crm_contact.h"
#include "core/models/crm_import_candidate.h"

#include <QList>
#include <QString>

namespace Vcard {

// A text value with "\", ",", ";" and line breaks (LF, CR or CRLF, each
// one "\n") escaped, so that it can end neither its property nor its card.
QString vcfEscape(const QString& value);
// The reverse, in one pass from the left: "\n" or "\N" a line feed, "\,",
// "\;" and "\\" the character itself; any other backslash stays.
QString vcfUnescape(const QString& value);

// BEGIN:VCARD, VERSION:3.0, N, FN, and ORG, EMAIL, TEL, NOTE and CATEGORIES
// when the contact has them, END:VCARD and an empty line, per contact in
// the order given; lines end with "\n" and are not folded.
QString toVcf(const QList<CrmContact>& contacts);

// One candidate per card that has a name, a company or an e-mail, in file
// order. Every BEGIN:VCARD starts a card, so a card that lacks its
// END:VCARD keeps only its own lines. FN is split into first and last name
// only when N gives neither, and not for a company's card (KIND:org, the
// "show as company" mark, or an FN that is the ORG): that one becomes a
// contact with the company and no person's name. The lines a value runs
// over (QUOTED-PRINTABLE soft breaks, 2.1 base64 up to its blank line) are
// that value's, whether its property is read or not.
QList<ImportCandidate> parseVcf(const QString& text);

} // namespace Vcard
