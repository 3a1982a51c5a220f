#pragma once
// French typography of the texts shown: a guillemet is never left alone at
// the end or the start of a line. The blank after "«" and the one before "»"
// become non-breaking spaces (U+00A0), so the quote stays with its words
// whatever the width it is wrapped to.

#include <QString>

namespace FrenchText {

// "ex. « Paiement reçu »" → "ex. «\u00A0Paiement reçu\u00A0»"; any blanks
// inside the guillemets (spaces, tabs, U+202F) become one U+00A0, a
// guillemet without a blank is given one. Other spaces stay as they are.
QString withNonBreakingQuotes(const QString& text);

} // namespace FrenchText
