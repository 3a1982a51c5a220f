/*
 * Keeps a cash-flow ledger as a JSON array and answers its list, add, update and delete methods.
 * Amounts are stored as positive numbers and "type_flux" carries the direction, which listResult
 * uses to choose the total an amount goes into. For an add or an update, handle asks invalidField
 * first, so a refusal leaves the entries and the id counter untouched. Times come from m_now,
 * which must be callable before the constructor adds its samples.
 */
#include "tresorerie_records.h"

#include "support/daemon_peer.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kDay = 86400;

bool isText(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_string();
}

// The finite check matters for amounts: NaN compares false with `<= 0`, so it would pass the test
// in invalidField and then turn the totals into NaN.
bool isNumber(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_number() && std::isfinite(it->get<double>());
}

} // namespace

TresorerieRecords::TresorerieRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    // Each add below reads the clock, and an empty std::function would throw there.
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };

    // clang-format off
    add("entree", 2450.0, "Paiement FAC-2025-0007 · Mme Lefèvre", "prestation", 52, "Virement reçu");
    // The samples are not in date order; listResult sorts them when they are read.
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 48, "");
    add("sortie", 312.4, "Fournitures Point P", "fournitures", 41, "Plaques BA13, enduit");
    add("entree", 1180.0, "Acompte chantier Garnier", "prestation", 33, "30 % à la commande");
    add("sortie", 96.9, "Carburant utilitaire", "déplacement", 27, "");
    add("sortie", 42.0, "Frais de tenue de compte", "banque", 20, "");
    add("entree", 3620.0, "Paiement FAC-2025-0009 · SCI Les Tilleuls", "prestation", 12, "Chèque encaissé");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 18, "");
    // The weeks around them and the months before.
    add("entree", 640.0, "Dépannage chauffe-eau · Boulangerie Moreau", "prestation", 3, "Réglé par carte");
    add("sortie", 128.5, "Disques et forets", "matériel", 4, "");
    add("entree", 185.0, "Vente de radiateurs d'occasion", "vente", 6, "Deux radiateurs fonte");
    add("sortie", 1450.0, "Salaire apprenti", "salaires", 9, "");
    add("sortie", 389.0, "Cotisations URSSAF", "charges", 14, "Échéance trimestrielle");
    add("sortie", 59.9, "Annonce sur l'annuaire local", "marketing", 22, "");
    add("entree", 72.4, "Remboursement trop-perçu fournisseur", "remboursement", 25, "Avoir Point P");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 78, "");
    add("entree", 1960.0, "Paiement facture · Hôtel du Parc", "prestation", 70, "Contrat d'entretien");
    add("sortie", 1450.0, "Salaire apprenti", "salaires", 39, "");
    add("sortie", 214.8, "Carrelage et colle", "fournitures", 65, "");
    add("entree", 1500.0, "Aide à l'embauche d'un apprenti", "subvention", 60, "Versement de l'État");
    add("sortie", 42.0, "Frais de tenue de compte", "banque", 50, "");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 108, "");
    add("entree", 2780.0, "Paiement facture · Cabinet Fontaine Avocats", "prestation", 95, "Mise aux normes électriques");
    add("sortie", 1450.0, "Salaire apprenti", "salaires", 69, "");
    add("sortie", 640.0, "Perforateur sans fil", "matériel", 100, "Garantie 3 ans");
    add("sortie", 118.6, "Péages et carburant", "déplacement", 88, "Chantier à Mornant");
    add("entree", 320.0, "Vente de chutes de cuivre", "vente", 84, "");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 138, "");
    add("entree", 3150.0, "Paiement facture · M. Dupont", "prestation", 125, "Salle de bain, solde");
    add("sortie", 1450.0, "Salaire apprenti", "salaires", 99, "");
    add("sortie", 402.0, "Cotisations URSSAF", "charges", 105, "");
    add("sortie", 189.0, "Cartes de visite et flyers", "marketing", 130, "");
    add("entree", 45.0, "Remboursement assurance", "remboursement", 118, "");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 165, "");
    add("entree", 2240.0, "Paiement facture · Garage Petit & Fils", "prestation", 150, "");
    add("sortie", 1450.0, "Salaire apprenti", "salaires", 129, "");
    add("sortie", 275.3, "Tuyaux PER et raccords", "fournitures", 158, "");
    add("entree", 150.0, "Dépôt de caisse", "autre", 160, "");
    add("sortie", 35.0, "Divers atelier", "autre", 44, "");
    // clang-format on
}

void TresorerieRecords::add(const char* flux, double montant, const char* libelle,
                            const char* categorie, int daysAgo, const char* notes)
{
    // The last argument but one counts back whole days of 86400 seconds: 52 gives now - 4492800.
    // Creation and update times are backdated too, unlike those of an entry added by request,
    // which carry the current time.
    const qint64 now = m_now();
    m_entries.push_back(Json{{"id", "tr_" + std::to_string(m_nextId++)},
                             {"type_flux", flux},
                             {"montant", montant},
                             {"libelle", libelle},
                             {"categorie", categorie},
                             {"date_unix", now - daysAgo * kDay},
                             {"document_id", nullptr},
                             {"notes", notes},
                             {"created_at_unix", now - daysAgo * kDay},
                             {"updated_at_unix", now - daysAgo * kDay}});
}

void TresorerieRecords::install(DaemonPeer& peer)
{
    installStore(
        peer, {"tresorerie.list", "tresorerie.add", "tresorerie.update", "tresorerie.delete"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

Json TresorerieRecords::listResult() const
{
    // Sorting works on a copy, so m_entries stays in the order of insertion. The stable sort keeps
    // that order among entries with the same second.
    Json sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return a["date_unix"].get<qint64>() > b["date_unix"].get<qint64>();
    });
    double in = 0;
    double out = 0;
    // The conditional selects the variable itself, so the amount is added to one of the two sums.
    // With an "entree" of 2450 and a "sortie" of 850, `in` is 2450, `out` is 850 and "solde" is
    // 1600.
    for (const Json& e : m_entries)
        (e["type_flux"] == "entree" ? in : out) += e["montant"].get<double>();
    return Json{{"entries", sorted},
                {"total_entrees", in},
                {"total_sorties", out},
                {"solde", in - out},
                {"count", m_entries.size()}};
}

// `required` is true for an add and false for an update. It makes "type_flux" and "montant"
// mandatory; the remaining fields are optional in both cases and checked when present. The first
// bad field decides the message.
std::optional<QString> TresorerieRecords::invalidField(const Json& params, bool required)
{
    if (required || params.contains("type_flux")) {
        const std::optional<std::string> flux = textParam(params, "type_flux");
        if (!flux || (*flux != "entree" && *flux != "sortie"))
            return QStringLiteral("type_flux attendu : entree ou sortie");
    }
    // The type test must come first, because reading a double from a missing or non-numeric value
    // is an error. Zero and negative amounts are refused, since a negative one would work against
    // its own direction in the totals.
    if ((required || params.contains("montant")) &&
        (!isNumber(params, "montant") || params["montant"].get<double>() <= 0))
        return QStringLiteral("Montant invalide");
    // Unlike the text fields below, a null date is refused.
    if (params.contains("date_unix") && !isNumber(params, "date_unix"))
        return QStringLiteral("date_unix attendu en nombre");
    for (const char* key : {"libelle", "categorie", "notes", "document_id"}) {
        // Null is let through: an add replaces it with the field's default, and an update can use
        // it to detach a document through "document_id".
        if (params.contains(key) && !isText(params, key) && !params[key].is_null())
            return QStringLiteral("%1 attendu en texte").arg(QLatin1String(key));
    }
    return std::nullopt;
}

// Returns end() when no entry has the id. The iterator becomes invalid once an entry is added or
// erased.
Json::iterator TresorerieRecords::find(const std::string& id)
{
    return std::find_if(m_entries.begin(), m_entries.end(),
                        [&id](const Json& e) { return e["id"] == id; });
}

StoreOutcome TresorerieRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("tresorerie.list"))
        return {listResult(), {}};

    // One reading of the clock serves the whole request, so a new entry without a date gets the
    // same second in its three time fields.
    const qint64 now = m_now();
    if (method == QLatin1String("tresorerie.add")) {
        if (const std::optional<QString> refusal = invalidField(params, true))
            return {Json::object(), refusal};
        // Any finite number is accepted and its fraction is cut off: 1700000000.9 is stored as
        // 1700000000.
        const qint64 date =
            isNumber(params, "date_unix") ? qint64(params["date_unix"].get<double>()) : now;
        // Absent or null texts get a default here: an empty string, "autre" for the category, null
        // for the document. The 39 samples take tr_1 to tr_39, so the first added entry is tr_40.
        Json entry{{"id", "tr_" + std::to_string(m_nextId++)},
                   {"type_flux", params["type_flux"]},
                   {"montant", params["montant"].get<double>()},
                   {"libelle", isText(params, "libelle") ? params["libelle"] : Json("")},
                   {"categorie", isText(params, "categorie") ? params["categorie"] : Json("autre")},
                   {"date_unix", date},
                   {"document_id", isText(params, "document_id") ? params["document_id"] : Json()},
                   {"notes", isText(params, "notes") ? params["notes"] : Json("")},
                   {"created_at_unix", now},
                   {"updated_at_unix", now}};
        m_entries.push_back(entry);
        // The reply is the complete entry, which tells the caller the new id and the defaults that
        // were filled in.
        return {entry, {}};
    }

    const std::optional<std::string> id = textParam(params, "id");
    // The method is checked before the id, so an unknown method is reported as such even when the
    // id is missing too.
    if (method != QLatin1String("tresorerie.update") && method != QLatin1String("tresorerie.delete"))
        return {Json::object(), QStringLiteral("Méthode inconnue")};
    if (!id)
        return {Json::object(), QStringLiteral("id manquant")};
    const auto it = find(*id);
    if (it == m_entries.end())
        return {Json::object(), QStringLiteral("Mouvement introuvable")};
    if (method == QLatin1String("tresorerie.delete")) {
        m_entries.erase(it);
        // The reply uses the id from the request, as `it` is no longer valid after the erase.
        return {Json{{"deleted", *id}}, {}};
    }
    // Every given field is checked before the first one is written, so an update is applied whole
    // or not at all.
    if (const std::optional<QString> refusal = invalidField(params, false))
        return {Json::object(), refusal};
    Json& entry = *it;
    // This list decides what an update may replace. Other keys in the request, such as "id" or
    // "created_at_unix", are ignored.
    for (const char* key : {"type_flux", "montant", "libelle", "categorie", "notes", "document_id"}) {
        if (params.contains(key))
            entry[key] = params[key];
    }
    // The date is kept out of the loop because it needs the same conversion to whole seconds as in
    // an add.
    if (params.contains("date_unix"))
        entry["date_unix"] = qint64(params["date_unix"].get<double>());
    // This moves even when the request names no field to change.
    entry["updated_at_unix"] = now;
    return {entry, {}};
}
