#include "crm_records.h"

#include <QDateTime>

namespace {

constexpr qint64 kDay = 86400;

} // namespace

CrmRecords::CrmRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    seed();
}

void CrmRecords::install(DaemonPeer& peer)
{
    installStore(peer, {"crm.list", "crm.get"}, [this](const QString& method, const Json& params) {
        return handle(method, params);
    });
}

StoreOutcome CrmRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("crm.list"))
        return {Json{{"contacts", m_contacts}}, {}};
    if (method == QLatin1String("crm.get")) {
        const std::optional<std::string> id = textParam(params, "id");
        if (!id || id->empty())
            return {Json::object(), QStringLiteral("Paramètre \"id\" manquant")};
        for (const Json& c : m_contacts) {
            if (c["id"] == *id)
                return {c, {}};
        }
        return {Json::object(), QStringLiteral("Contact introuvable")};
    }
    return {Json::object(), QStringLiteral("Méthode inconnue : %1").arg(method)};
}

void CrmRecords::seed()
{
    const qint64 now = m_now();
    struct Seed {
        const char* first;
        const char* last;
        const char* company;
        const char* email;
        const char* phone;
        const char* status;
        const char* relation;
        const char* categorie;
        std::vector<const char*> tags;
        const char* notes;
        std::optional<int> lastContactDaysAgo;
        std::optional<int> followupInDays;
        Json interactions;
    };
    const auto note = [now](const char* kind, const char* content, int daysAgo) {
        return Json{{"kind", kind}, {"content", content}, {"date_unix", now - daysAgo * kDay}};
    };
    // clang-format off
    const std::vector<Seed> seeds = {
        {"Martin", "Dupont", "", "martin.dupont@orange.fr", "06 12 34 56 78", "client", "perso", "perso",
         {"salle de bain"}, "Préfère être appelé après 18 h.", 6, 2,
         Json::array({note("appel", "Point sur le choix du carrelage", 6),
                      note("devis", "Devis salle de bain envoyé", 20)})},
        {"Hélène", "Marchand", "SCI Les Tilleuls", "gestion@sci-tilleuls.fr", "04 78 52 13 40", "client", "pro",
         "hebergement", {"gestionnaire", "chauffage"}, "Trois immeubles à Lyon 6e.", 30, {},
         Json::array({note("email", "Facture chaudière réglée", 30)})},
        {"Claire", "Bernard", "", "claire.bernard@gmail.com", "07 81 22 09 14", "prospect", "perso", "perso",
         {}, "", 2, 5, Json::array({note("rdv", "Visite pour le parquet du séjour", 2)})},
        {"Paul", "Moreau", "Boulangerie Moreau", "contact@boulangerie-moreau.fr", "04 72 10 44 21", "client", "pro",
         "commerce", {"électricité"}, "Fermé le lundi.", 45, -1, Json::array()},
        {"Jean-Paul", "Lefèvre", "", "jp.lefevre@free.fr", "06 70 11 52 98", "inactif", "perso", "perso",
         {}, "A refusé le devis de ravalement.", 58, {}, Json::array()},
        {"Sophie", "Garnier", "", "sophie.garnier@laposte.net", "06 45 90 33 17", "client", "perso", "perso",
         {"cuisine"}, "", 10, {}, Json::array()},
        {"Thomas", "Girard", "Hôtel du Parc", "direction@hotelduparc-lyon.fr", "04 78 89 60 00", "client", "pro",
         "hebergement", {"climatisation", "contrat annuel"}, "Contrat d'entretien annuel.", 45, 7, Json::array()},
        {"", "", "Plomberie du Sud", "contact@plomberie-du-sud.fr", "04 91 55 20 10", "partenaire", "pro",
         "artisan", {"sous-traitance"}, "Sous-traitant pour les gros chantiers.", {}, {}, Json::array()},
        {"Maître", "Fontaine", "Cabinet Fontaine Avocats", "secretariat@fontaine-avocats.fr", "04 72 41 18 05",
         "client", "pro", "autre", {}, "", 15, {}, Json::array()},
    };
    // clang-format on
    int n = 0;
    for (const Seed& s : seeds) {
        Json tags = Json::array();
        for (const char* t : s.tags)
            tags.push_back(t);
        m_contacts.push_back(Json{
            {"id", "ct_" + std::to_string(++n)},
            {"first_name", s.first},
            {"last_name", s.last},
            {"company", s.company},
            {"email", s.email},
            {"phone", s.phone},
            {"status", s.status},
            {"type_relation", s.relation},
            {"categorie", s.categorie},
            {"tags", tags},
            {"notes", s.notes},
            {"last_contact_unix",
             s.lastContactDaysAgo ? Json(now - *s.lastContactDaysAgo * kDay) : Json()},
            {"next_followup_unix",
             s.followupInDays ? Json(now + *s.followupInDays * kDay) : Json()},
            {"interaction_count", s.interactions.size()},
            {"interactions", s.interactions},
            {"extra", Json::object()},
            {"created_at_unix", now - 120 * kDay},
            {"updated_at_unix", now - kDay},
        });
    }
}
