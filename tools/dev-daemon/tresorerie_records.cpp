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

bool isNumber(const Json& params, const char* key)
{
    const auto it = params.find(key);
    return it != params.end() && it->is_number() && std::isfinite(it->get<double>());
}

} // namespace

TresorerieRecords::TresorerieRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };

    add("entree", 2450.0, "Paiement FAC-2025-0007 · Mme Lefèvre", "prestation", 52,
        "Virement reçu");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 48, "");
    add("sortie", 312.4, "Fournitures Point P", "fournitures", 41, "Plaques BA13, enduit");
    add("entree", 1180.0, "Acompte chantier Garnier", "prestation", 33, "30 % à la commande");
    add("sortie", 96.9, "Carburant utilitaire", "déplacement", 27, "");
    add("sortie", 42.0, "Frais de tenue de compte", "banque", 20, "");
    add("entree", 3620.0, "Paiement FAC-2025-0009 · SCI Les Tilleuls", "prestation", 12,
        "Chèque encaissé");
    add("sortie", 850.0, "Loyer de l'atelier", "loyer", 18, "");
}

void TresorerieRecords::add(const char* flux, double montant, const char* libelle,
                            const char* categorie, int daysAgo, const char* notes)
{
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
        peer, {"tresorerie.list", "tresorerie.add"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

Json TresorerieRecords::listResult() const
{
    Json sorted = m_entries;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return a["date_unix"].get<qint64>() > b["date_unix"].get<qint64>();
    });
    double in = 0;
    double out = 0;
    for (const Json& e : m_entries)
        (e["type_flux"] == "entree" ? in : out) += e["montant"].get<double>();
    return Json{{"entries", sorted},
                {"total_entrees", in},
                {"total_sorties", out},
                {"solde", in - out},
                {"count", m_entries.size()}};
}

StoreOutcome TresorerieRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("tresorerie.list"))
        return {listResult(), {}};
    if (method != QLatin1String("tresorerie.add"))
        return {Json::object(), QStringLiteral("Méthode inconnue")};

    const std::optional<std::string> flux = textParam(params, "type_flux");
    if (!flux || (*flux != "entree" && *flux != "sortie"))
        return {Json::object(), QStringLiteral("type_flux attendu : entree ou sortie")};
    if (!isNumber(params, "montant") || params["montant"].get<double>() <= 0)
        return {Json::object(), QStringLiteral("Montant invalide")};
    for (const char* key : {"libelle", "categorie"}) {
        if (params.contains(key) && !isText(params, key))
            return {Json::object(), QStringLiteral("%1 attendu en texte").arg(QLatin1String(key))};
    }
    const qint64 now = m_now();
    const qint64 date =
        isNumber(params, "date_unix") ? qint64(params["date_unix"].get<double>()) : now;
    Json entry{{"id", "tr_" + std::to_string(m_nextId++)},
               {"type_flux", *flux},
               {"montant", params["montant"].get<double>()},
               {"libelle", params.value("libelle", Json(""))},
               {"categorie", params.value("categorie", Json("autre"))},
               {"date_unix", date},
               {"document_id", isText(params, "document_id") ? params["document_id"] : Json()},
               {"notes", isText(params, "notes") ? params["notes"] : Json("")},
               {"created_at_unix", now},
               {"updated_at_unix", now}};
    m_entries.push_back(entry);
    return {entry, {}};
}
