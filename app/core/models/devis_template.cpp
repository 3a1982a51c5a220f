/*
 * Converts a document template to and from the JSON object exchanged with the daemon. Reading
 * hands one callback to WireRead::forEachMember, which passes each value with an index into kKeys,
 * and the callback stores it in the matching field. Writing sets the same ten keys from the
 * fields, so a new field needs an enum entry, a key string, a case and a line in toJson.
 */
#include "devis_template.h"

#include "core/models/wire_read.h"

namespace {

// Positions in kKeys: both lists must keep the same order, because the switch in fromJson picks
// the field by index alone. KeyCount stays last so that it equals the number of keys.
enum Key {
    Id,
    Name,
    TypeDoc,
    Objet,
    Lignes,
    Notes,
    ValiditeJours,
    TauxTvaDefaut,
    CreatedAtUnix,
    UpdatedAtUnix,
    KeyCount
};
constexpr std::string_view kKeys[KeyCount] = {
    "id",    "name",           "type_doc",        "objet",           "lignes",
    "notes", "validite_jours", "taux_tva_defaut", "created_at_unix", "updated_at_unix"};

} // namespace

// Leaves the id empty and both times at 0, their defaults in the class.
DevisTemplate::DevisTemplate(QString name, QString typeDoc, QString objet, QList<DevisLigne> lignes,
                             QString notes, int validiteJours, double tauxTvaDefaut)
    : m_name(std::move(name)), m_typeDoc(std::move(typeDoc)), m_objet(std::move(objet)),
      m_lignes(std::move(lignes)), m_notes(std::move(notes)), m_validiteJours(validiteJours),
      m_tauxTvaDefaut(tauxTvaDefaut)
{
}

DevisTemplate DevisTemplate::fromJson(const Json& object)
{
    // Starts from the defaults, so a field that no call of the callback sets keeps type "devis",
    // validity 30 or rate 20.
    DevisTemplate t;
    const auto read = [&t](int index, std::string_view key, const Json& v) {
        switch (index) {
        case Id:
            t.m_id = WireRead::text(v, key);
            break;
        case Name:
            t.m_name = WireRead::text(v, key);
            break;
        case TypeDoc:
            t.m_typeDoc = WireRead::text(v, key);
            break;
        case Objet:
            t.m_objet = WireRead::text(v, key);
            break;
        case Lignes:
            t.m_lignes = DevisLignes::fromJson(v);
            break;
        case Notes:
            t.m_notes = WireRead::text(v, key);
            break;
        case ValiditeJours:
            t.m_validiteJours = WireRead::smallInteger(v, key);
            break;
        case TauxTvaDefaut:
            t.m_tauxTvaDefaut = WireRead::number(v, key);
            break;
        case CreatedAtUnix:
            t.m_createdAtUnix = WireRead::unixSeconds(v, key);
            break;
        case UpdatedAtUnix:
            t.m_updatedAtUnix = WireRead::unixSeconds(v, key);
            break;
        }
    };
    WireRead::forEachMember(object, "(modèle)", kKeys, KeyCount, read);
    return t;
}

Json DevisTemplate::toJson() const
{
    Json out = Json::object();
    out["id"] = toStd(m_id);
    out["name"] = toStd(m_name);
    out["type_doc"] = toStd(m_typeDoc);
    out["objet"] = toStd(m_objet);
    out["lignes"] = DevisLignes::toJson(m_lignes);
    out["notes"] = toStd(m_notes);
    out["validite_jours"] = m_validiteJours;
    out["taux_tva_defaut"] = m_tauxTvaDefaut;
    out["created_at_unix"] = m_createdAtUnix;
    out["updated_at_unix"] = m_updatedAtUnix;
    return out;
}
