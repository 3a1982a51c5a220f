/*
 * Reads, writes and lists the priced lines of a document. A single line is filled by one template
 * shared by both JSON forms, and the DevisLignes functions apply that to a whole array, treating
 * null as no lines. The amounts are computed in the header from the fields set here.
 */
#include "devis_ligne.h"

#include "core/models/devis_choices.h"
#include "core/models/wire_read.h"

#include <QVariant>

namespace {

// Positions in kKeys, which must list its names in this same order, because readFrom picks the
// field by index.
enum Key { Id, Designation, Quantite, Unite, PrixUnitaireHt, TauxTva, RemisePct, KeyCount };
constexpr std::string_view kKeys[KeyCount] = {
    "id", "designation", "quantite", "unite", "prix_unitaire_ht", "taux_tva", "remise_pct"};

} // namespace

// Stores the values as given, without any range check; the three texts are taken by value and
// moved in, which spares a second copy.
DevisLigne::DevisLigne(QString id, QString designation, double quantite, QString unite,
                       double prixUnitaireHt, double tauxTva, double remisePct)
    : m_id(std::move(id)), m_designation(std::move(designation)), m_quantite(quantite),
      m_unite(std::move(unite)), m_prixUnitaireHt(prixUnitaireHt), m_tauxTva(tauxTva),
      m_remisePct(remisePct)
{
}

QString DevisLigne::uniteLabel() const
{
    return DevisChoices::unitLabel(m_unite);
}

DevisLigne DevisLigne::fromJson(const Json& object)
{
    return readFrom(object);
}

DevisLigne DevisLigne::fromElement(const JsonElement& object)
{
    return readFrom(object);
}

template <class Value>
DevisLigne DevisLigne::readFrom(const Value& object)
{
    // Keys missing from the object keep the member defaults, so an empty object gives quantity 1,
    // unit "u", price 0 and rate 20.
    DevisLigne line;
    const auto read = [&line](int index, std::string_view key, const auto& v) {
        switch (index) {
        case Id:
            line.m_id = WireRead::text(v, key);
            break;
        case Designation:
            line.m_designation = WireRead::text(v, key);
            break;
        case Quantite:
            line.m_quantite = WireRead::number(v, key);
            break;
        case Unite:
            line.m_unite = WireRead::word(v, key);
            break;
        case PrixUnitaireHt:
            line.m_prixUnitaireHt = WireRead::number(v, key);
            break;
        case TauxTva:
            line.m_tauxTva = WireRead::number(v, key);
            break;
        case RemisePct:
            line.m_remisePct = WireRead::number(v, key);
            break;
        }
    };
    WireRead::forEachMember(object, "(ligne)", kKeys, KeyCount, read);
    return line;
}

Json DevisLigne::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(m_id);
    out["designation"] = toStd(m_designation);
    out["quantite"] = m_quantite;
    out["unite"] = toStd(m_unite);
    out["prix_unitaire_ht"] = m_prixUnitaireHt;
    out["taux_tva"] = m_tauxTva;
    out["remise_pct"] = m_remisePct;
    return out;
}

namespace {

// Returns the list only once every element has been read, so one refused line refuses them all and
// no partial list gets out.
template <class Value>
QList<DevisLigne> readLines(const Value& value)
{
    QList<DevisLigne> lines;
    // Has to come before the array test, which would otherwise refuse a null instead of reading it
    // as an empty list.
    if (value.is_null())
        return lines;
    if (!WireRead::isArray(value))
        WireRead::fail("lignes", "liste", value);
    lines.reserve(qsizetype(WireRead::sizeOf(value)));
    for (const auto& element : WireRead::elements(value))
        lines.append(WireRead::record<DevisLigne>(element));
    return lines;
}

} // namespace

QList<DevisLigne> DevisLignes::fromJson(const Json& value)
{
    return readLines(value);
}

QList<DevisLigne> DevisLignes::fromElement(const JsonElement& value)
{
    return readLines(value);
}

Json DevisLignes::toJson(const QList<DevisLigne>& lignes)
{
    // Created as an array from the start, so that a document without lines writes an empty list
    // and not null.
    Json out = Json::array();
    for (const DevisLigne& line : lignes)
        out.push_back(line.toJson());
    return out;
}

QVariantList DevisLignes::toVariantList(const QList<DevisLigne>& lignes)
{
    QVariantList out;
    out.reserve(lignes.size());
    // Wraps the line itself and not a map of its fields, so QML reads its properties, the computed
    // amounts included, from the gadget.
    for (const DevisLigne& line : lignes)
        out.append(QVariant::fromValue(line));
    return out;
}
