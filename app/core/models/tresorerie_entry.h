#pragma once
// The cash-flow ledger's records: one movement of money (`TresorerieEntry`)
// as the daemon stores it in the replies of "tresorerie.list",
// "tresorerie.add" and "tresorerie.update", the totals the daemon sends with
// the list (`TresorerieStats`), and the fixed categories of each direction
// (`TresorerieCats`). Immutable values; a change goes to the daemon as a key
// map and comes back through a reload.
//
// Reading is strict: a text member must be a JSON string, a number member a
// JSON number (the integer members keep the number's integer part, cut
// toward zero); anything else fails the whole record with ReplyShape::Error.
// Absent or null members take the defaults below; unknown keys are ignored.

#include "core/json.h"
#include "core/json_element.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

class TresorerieEntry {
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString typeFlux READ typeFlux CONSTANT)
    Q_PROPERTY(double montant READ montant CONSTANT)
    Q_PROPERTY(QString libelle READ libelle CONSTANT)
    Q_PROPERTY(QString categorie READ categorie CONSTANT)
    Q_PROPERTY(qint64 dateUnix READ dateUnix CONSTANT)
    Q_PROPERTY(QString notes READ notes CONSTANT)
    Q_PROPERTY(bool isEntree READ isEntree CONSTANT)
    Q_PROPERTY(QString montantSigne READ montantSigne CONSTANT)
public:
    // An empty object's entry: id "", "entree", 0.0, category "autre",
    // times 0, no vault document.
    TresorerieEntry() = default;

    static TresorerieEntry fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static TresorerieEntry fromElement(const JsonElement& object);
    // The ten keys in their wire order; "document_id" null when none.
    Json toJson() const;

    const QString& id() const { return m_id; }
    // "entree" (received) or "sortie" (paid out); any other text is kept.
    const QString& typeFlux() const { return m_typeFlux; }
    double montant() const { return m_montant; }
    const QString& libelle() const { return m_libelle; }
    const QString& categorie() const { return m_categorie; }
    qint64 dateUnix() const { return m_dateUnix; }
    // The vault document the entry was booked from, if any.
    const std::optional<QString>& documentId() const { return m_documentId; }
    const QString& notes() const { return m_notes; }
    qint64 createdAtUnix() const { return m_createdAtUnix; }
    qint64 updatedAtUnix() const { return m_updatedAtUnix; }

    bool isEntree() const { return m_typeFlux == QLatin1String("entree"); }
    bool isSortie() const { return m_typeFlux == QLatin1String("sortie"); }
    // "+" for an incoming entry, "-" for any other, then the amount with two
    // decimals and " €" ("+1234.50 €", "-80.00 €"): the sign is the
    // direction's, the amount's own sign is not looked at.
    QString montantSigne() const;

    bool operator==(const TresorerieEntry&) const = default;

private:
    template <class Value>
    static TresorerieEntry readFrom(const Value& object);
    QString m_id;
    QString m_typeFlux = QStringLiteral("entree");
    double m_montant = 0;
    QString m_libelle;
    QString m_categorie = QStringLiteral("autre");
    qint64 m_dateUnix = 0;
    std::optional<QString> m_documentId;
    QString m_notes;
    qint64 m_createdAtUnix = 0;
    qint64 m_updatedAtUnix = 0;
};

// The daemon's own totals of the ledger (never recomputed here).
class TresorerieStats {
    Q_GADGET
    Q_PROPERTY(double totalEntrees READ totalEntrees CONSTANT)
    Q_PROPERTY(double totalSorties READ totalSorties CONSTANT)
    Q_PROPERTY(double solde READ solde CONSTANT)
    Q_PROPERTY(qint64 count READ count CONSTANT)
public:
    // The zero value: no figures.
    TresorerieStats() = default;

    // From the "result" object of "tresorerie.list".
    static TresorerieStats fromJson(const Json& object);
    // Straight from a reply's document, with the same refusals.
    static TresorerieStats fromElement(const JsonElement& object);

    double totalEntrees() const { return m_totalEntrees; }
    double totalSorties() const { return m_totalSorties; }
    double solde() const { return m_solde; }
    qint64 count() const { return m_count; }

    bool operator==(const TresorerieStats&) const = default;

private:
    template <class Value>
    static TresorerieStats readFrom(const Value& object);
    double m_totalEntrees = 0;
    double m_totalSorties = 0;
    double m_solde = 0;
    qint64 m_count = 0;
};

// The categories of each direction: French words in lower case, which are
// also what the screens show. "autre" ends both lists and is the only one
// they share.
namespace TresorerieCats {
// "prestation", "vente", "remboursement", "subvention", "autre".
const QStringList& entrees();
// "loyer", "salaires", "charges", "matériel", "marketing", "banque",
// "fournitures", "déplacement", "autre".
const QStringList& sorties();
// The incoming list for exactly "entree", the outgoing one for any other
// direction ("Entree" and "" included).
const QStringList& forFlux(const QString& typeFlux);
} // namespace TresorerieCats

Q_DECLARE_METATYPE(TresorerieEntry)
Q_DECLARE_METATYPE(TresorerieStats)
