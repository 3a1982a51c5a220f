#pragma once
// One priced line of a quote, an invoice, a credit note or a template: what
// is sold, how much of it, its unit price before tax, its VAT rate and its
// discount. An immutable value. Amounts are euros in double precision and
// never rounded here: only their display rounds (Formats).

#include "core/json.h"
#include "core/json_element.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>

class DevisLigne {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString designation READ designation CONSTANT)
    Q_PROPERTY(double quantite READ quantite CONSTANT)
    Q_PROPERTY(QString unite READ unite CONSTANT)
    Q_PROPERTY(double prixUnitaireHt READ prixUnitaireHt CONSTANT)
    Q_PROPERTY(double tauxTva READ tauxTva CONSTANT)
    Q_PROPERTY(double remisePct READ remisePct CONSTANT)
    Q_PROPERTY(double montantHt READ montantHt CONSTANT)
    Q_PROPERTY(double montantTva READ montantTva CONSTANT)
    Q_PROPERTY(double totalTtc READ totalTtc CONSTANT)
    // The unit's French label ("Heure" for "HUR"), or the stored code.
    Q_PROPERTY(QString uniteLabel READ uniteLabel CONSTANT)
public:
    // The line of a JSON object without any key: quantity 1, unit "u",
    // price 0, rate 20, discount 0.
    DevisLigne() = default;
    DevisLigne(QString id, QString designation, double quantite, QString unite,
               double prixUnitaireHt, double tauxTva, double remisePct);

    // Throws ReplyShape::Error when a member has the wrong kind of value
    // (see WireRead); unknown keys are ignored.
    static DevisLigne fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static DevisLigne fromElement(const JsonElement& object);
    // The seven keys, the four numbers as floating-point numbers.
    Json toJson() const;

    const QString& id() const { return m_id; }
    const QString& designation() const { return m_designation; }
    double quantite() const { return m_quantite; }
    const QString& unite() const { return m_unite; }
    double prixUnitaireHt() const { return m_prixUnitaireHt; }
    double tauxTva() const { return m_tauxTva; }
    double remisePct() const { return m_remisePct; }

    // Net amount: (quantity × unit price) × (1 − discount / 100).
    double montantHt() const { return (m_quantite * m_prixUnitaireHt) * (1 - m_remisePct / 100); }
    // Net amount × rate / 100, the multiplication first.
    double montantTva() const { return montantHt() * m_tauxTva / 100; }
    double totalTtc() const { return montantHt() + montantTva(); }
    QString uniteLabel() const;

    bool operator==(const DevisLigne&) const = default;

private:
    template <class Value>
    static DevisLigne readFrom(const Value& object);
    QString m_id;
    QString m_designation;
    double m_quantite = 1;
    QString m_unite = QStringLiteral("u");
    double m_prixUnitaireHt = 0;
    double m_tauxTva = 20;
    double m_remisePct = 0;
};

Q_DECLARE_METATYPE(DevisLigne)

namespace DevisLignes {
// "lignes": absent or null gives no line; otherwise an array of objects,
// each read as a line (anything else throws ReplyShape::Error).
QList<DevisLigne> fromJson(const Json& value);
QList<DevisLigne> fromElement(const JsonElement& value);
Json toJson(const QList<DevisLigne>& lignes);
// For QML: each line as a DevisLigne value.
QVariantList toVariantList(const QList<DevisLigne>& lignes);
} // namespace DevisLignes
