#pragma once
// A text in lower case, as QString::toLower gives it, for the search keys of
// the lists: most names, e-mails and tags are plain ASCII, which is lowered
// here in place; any other text is handed to QString::toLower whole (its
// case rules depend on more than one letter at a time).

#include <QString>
#include <QStringView>

namespace LowerCase {

QString of(QString text);

// `part` lowered at the end of `out`: in place when ASCII, else through
// QString::toLower (so a text of several parts pays Qt's mapping only for
// the parts that need it).
void appendTo(QString& out, QStringView part);

} // namespace LowerCase
