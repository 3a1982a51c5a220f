/*
 * Serves the editor's fixed choices from tables built on the first call and kept until the program
 * ends, so the returned references stay valid between calls; unitLabel searches the very table
 * that units() hands out.
 */
#include "devis_choices.h"

const QList<DevisChoices::Unit>& DevisChoices::units()
{
    static const QList<Unit> all = {
        {QStringLiteral("H87"), QStringLiteral("Pièce")},
        {QStringLiteral("HUR"), QStringLiteral("Heure")},
        {QStringLiteral("DAY"), QStringLiteral("Jour")},
        {QStringLiteral("MTR"), QStringLiteral("Mètre")},
        {QStringLiteral("MTK"), QStringLiteral("M²")},
        {QStringLiteral("MTQ"), QStringLiteral("M³")},
        {QStringLiteral("KGM"), QStringLiteral("Kg")},
        {QStringLiteral("LS"), QStringLiteral("Forfait")},
    };
    return all;
}

// Has to stay one of the codes in units(), or unitLabel would show the bare code for it.
QString DevisChoices::defaultUnit()
{
    return QStringLiteral("H87");
}

// Compares exactly and takes the first match. "u", the unit a default DevisLigne starts with, has
// no row and so comes back as "u".
QString DevisChoices::unitLabel(const QString& code)
{
    for (const Unit& unit : units()) {
        if (unit.code == code)
            return unit.label;
    }
    return code;
}

const QList<double>& DevisChoices::rates()
{
    static const QList<double> all = {0, 2.1, 5.5, 10, 20};
    return all;
}

const QList<int>& DevisChoices::validities()
{
    static const QList<int> all = {15, 30, 45, 60, 90};
    return all;
}

// An "avoir" gets the quote list as well. "facturé" is in neither list, so these chips never offer
// it.
const QStringList& DevisChoices::statusesFor(const QString& typeDoc)
{
    static const QStringList invoice = {QStringLiteral("brouillon"), QStringLiteral("envoyée"),
                                        QStringLiteral("payée"), QStringLiteral("en_retard"),
                                        QStringLiteral("annulée")};
    static const QStringList quote = {QStringLiteral("brouillon"), QStringLiteral("envoyé"),
                                      QStringLiteral("accepté"), QStringLiteral("refusé"),
                                      QStringLiteral("expiré")};
    return typeDoc == QLatin1String("facture") ? invoice : quote;
}
