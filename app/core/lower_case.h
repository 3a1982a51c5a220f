#pragma once
// A text in lower case, as QString::toLower gives it, for the search keys of
// the lists: most names, e-mails and tags are plain ASCII, which is lowered
// here in place; any other text is handed to QString::toLower whole (its
// case rules depend on more than one letter at a time).

#include <QString>

namespace LowerCase {

QString of(QString text);

} // namespace LowerCase
