/*
 * Keeps priced items as JSON objects in one array, seeded by the constructor, and answers list,
 * add, update and delete requests against it. install() routes the four method names to handle(),
 * which returns a result and an optional error text. Add and update both pass the incoming item
 * through readItem(), which fills a separate object, so a rejected item leaves the array
 * unchanged. Ids come from a counter that a delete does not rewind, so an id is not reused while
 * the object lives.
 */
#include "catalogue_records.h"

#include "support/daemon_peer.h"

#include <QDateTime>

namespace {

const QString kUnknown = QStringLiteral("Article introuvable");
const QString kNoId = QStringLiteral("Paramètre \"id\" manquant");

bool isText(const Json& item, const char* key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_string();
}

bool isNumber(const Json& item, const char* key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_number();
}

} // namespace

CatalogueRecords::CatalogueRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    // The clock has to be in place before the seeding below, because add() calls m_now for each
    // item.
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };

    // The seeds take cat_1 to cat_13 in this order, so the first item a client adds becomes
    // cat_14. Prices are before tax and the second number is the tax rate in percent.
    add("service", "Taux horaire main-d'œuvre", "Intervention d'un compagnon qualifié", 48.0, 10.0,
        "h");
    add("service", "Déplacement", "Zone de 30 km autour de l'atelier", 35.0, 20.0, "forfait");
    add("service", "Diagnostic et métré sur place", nullptr, 60.0, 20.0, "forfait");
    add("service", "Pose de carrelage au sol", "Colle et joints compris, hors fourniture", 38.5,
        10.0, "m2");
    add("service", "Peinture murs et plafonds", "Deux couches, préparation des supports comprise",
        24.0, 10.0, "m2");
    add("service", "Isolation des combles perdus", "Laine soufflée, R = 7", 22.0, 5.5, "m2");
    add("service", "Remplacement de chauffe-eau", "Dépose de l'ancien appareil comprise", 320.0,
        10.0, "forfait");
    add("service", "Évacuation des gravats", "Benne et mise en décharge", 55.0, 20.0, "m3");
    add("service", "Ramonage de cheminée", "Certificat remis au client", 75.0, 10.0, "forfait");
    add("vente", "Carrelage grès cérame 60 × 60", "Aspect pierre, classe PEI 4", 32.9, 20.0, "m2");
    add("vente", "Plaque de plâtre BA13", "2,50 × 1,20 m", 8.45, 20.0, "u");
    add("vente", "Sac de ciment 35 kg", nullptr, 9.8, 20.0, "u");
    add("vente", "Abri de jardin en bois", "Épicéa traité, 6 m²", 1290.0, 20.0, "u");
}

void CatalogueRecords::add(const char* type, const char* nom, const char* description, double prix,
                           double tva, const char* unite)
{
    // Read once, so that a new item starts with equal creation and update times.
    const qint64 now = m_now();
    m_items.push_back(Json{{"id", "cat_" + std::to_string(m_nextId++)},
                           {"type_prestation", type},
                           {"nom", nom},
                           {"description", description ? Json(description) : Json()},
                           {"prix_unitaire_ht", prix},
                           {"tva_taux", tva},
                           {"unite", unite},
                           {"created_at_unix", now},
                           {"updated_at_unix", now}});
}

void CatalogueRecords::install(DaemonPeer& peer)
{
    installStore(
        peer, {"catalogue.list", "catalogue.add", "catalogue.update", "catalogue.delete"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

// Linear search by id; nullptr when there is none. The pointer leads into m_items, so it must not
// be kept across an add or a delete.
Json* CatalogueRecords::find(const std::string& id)
{
    for (Json& item : m_items) {
        if (item["id"] == id)
            return &item;
    }
    return nullptr;
}

// On an error `fields` may already be partly filled (type and name are written before the
// description is checked), so callers have to drop it.
std::optional<QString> CatalogueRecords::readItem(const Json& item, Json& fields) const
{
    if (!item.is_object())
        return QStringLiteral("Paramètre \"item\" manquant");
    // The type test comes first in each pair: get<std::string>() throws on a value that is not a
    // string.
    if (!isText(item, "nom") || item["nom"].get<std::string>().empty() || !isText(item, "unite") ||
        !isNumber(item, "prix_unitaire_ht") || !isNumber(item, "tva_taux"))
        return QStringLiteral(
            "Article invalide : nom, unite, prix_unitaire_ht et tva_taux attendus");
    // An absent type counts as "service"; a value of another kind, such as 5, equals neither word
    // and is refused.
    const Json type = item.value("type_prestation", Json("service"));
    if (type != "service" && type != "vente")
        return QStringLiteral("type_prestation attendu : service ou vente");
    fields["type_prestation"] = type;
    fields["nom"] = item["nom"];
    // With no "description" key nothing is written to `fields`; that absence is what lets an
    // update keep the stored text.
    if (const auto d = item.find("description"); d != item.end()) {
        if (!d->is_null() && !d->is_string())
            return QStringLiteral("description attendue en texte");
        // An empty description clears the stored one.
        fields["description"] = d->is_string() && !d->get<std::string>().empty() ? *d : Json();
    }
    // Whole numbers are stored as doubles too, so 48 becomes 48.0 and the list has one number type
    // for prices.
    fields["prix_unitaire_ht"] = item["prix_unitaire_ht"].get<double>();
    fields["tva_taux"] = item["tva_taux"].get<double>();
    fields["unite"] = item["unite"];
    return std::nullopt;
}

// List and add are settled before the id is read; the other methods need the id of a stored item.
// An unknown method therefore gets its own error only when the request names an existing item.
CatalogueRecords::Outcome CatalogueRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("catalogue.list"))
        return {m_items, {}};
    if (method == QLatin1String("catalogue.add")) {
        Json fields = Json::object();
        // A missing "item" arrives as null, which readItem() reports as missing.
        if (auto error = readItem(params.value("item", Json()), fields))
            return {Json::object(), error};
        const qint64 now = m_now();
        Json item{{"id", "cat_" + std::to_string(m_nextId++)}};
        // Copies a fixed set of keys, so other keys sent by the client are not stored. A
        // description left out becomes null here, as in the seeds.
        for (const char* key :
             {"type_prestation", "nom", "description", "prix_unitaire_ht", "tva_taux", "unite"})
            item[key] = fields.value(key, Json());
        item["created_at_unix"] = now;
        item["updated_at_unix"] = now;
        m_items.push_back(item);
        return {item, {}};
    }

    const auto id = textParam(params, "id");
    if (!id || id->empty())
        return {Json::object(), kNoId};
    Json* item = find(*id);
    if (!item)
        return {Json::object(), kUnknown};
    if (method == QLatin1String("catalogue.update")) {
        Json fields = Json::object();
        if (auto error = readItem(params.value("item", Json()), fields))
            return {Json::object(), error};
        // Only keys set by readItem() are overwritten; the id and the creation time stay as they
        // were.
        for (auto& [key, value] : fields.items())
            (*item)[key] = value;
        (*item)["updated_at_unix"] = m_now();
        return {*item, {}};
    }
    if (method == QLatin1String("catalogue.delete")) {
        for (auto it = m_items.begin(); it != m_items.end(); ++it) {
            if ((*it)["id"] == *id) {
                m_items.erase(it);
                // The erase invalidates the iterator, so the loop has to stop here.
                break;
            }
        }
        return {Json::object(), {}};
    }
    return {Json::object(), QStringLiteral("Méthode inconnue")};
}
