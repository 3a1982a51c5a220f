#pragma once
// What the document editor offers to choose from, and how a stored choice
// reads: the units of a line (UN/ECE Recommendation 20 codes with their
// French labels), the VAT rates, the validities of a quote and the statuses
// of each type. The preview and the PDF read unit labels here too.

#include <QList>
#include <QString>
#include <QStringList>

namespace DevisChoices {

struct Unit {
    QString code;
    QString label;
};

// "H87" Pièce, "HUR" Heure, "DAY" Jour, "MTR" Mètre, "MTK" M², "MTQ" M³,
// "KGM" Kg, "LS" Forfait, in this order.
const QList<Unit>& units();
// The code a new line takes ("H87").
QString defaultUnit();
// The label of a code, or the code itself when it is not one of the eight.
QString unitLabel(const QString& code);

// 0, 2.1, 5.5, 10, 20 (percent).
const QList<double>& rates();
// 15, 30, 45, 60, 90 days.
const QList<int>& validities();

// The status chips of a type: the invoice statuses for "facture", the
// quote statuses for any other type.
const QStringList& statusesFor(const QString& typeDoc);

} // namespace DevisChoices
