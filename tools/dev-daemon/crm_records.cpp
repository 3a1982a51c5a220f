/*
 * Keeps the CRM's contacts as one JSON array in memory and answers the "crm.*" requests on it. The
 * constructor sets the clock and fills the array with sample contacts; requests then reach
 * handle() through installStore(). Listing and creating need no existing contact and come first
 * there, while the other methods share one lookup by id. Creation and update both take their
 * fields through apply(), which knows the accepted keys and their types, and both work on a
 * separate object that enters the array only once it has passed.
 */
#include "crm_records.h"

#include <QDateTime>

#include <optional>

namespace {

// A fixed length, used for the sample's past times. Follow-ups are counted in calendar days by
// midnightIn() instead, so that a change of clocks does not move them off midnight.
constexpr qint64 kDay = 86400;
constexpr qint64 kHour = 3600;

const QString kNotFound = QStringLiteral("Contact introuvable");

// The keys a contact takes from "crm.create" and "crm.update", with the
// JSON type each must have.
enum class Kind { Text, Tags, Object, Unix };
// apply() goes by this table and ignores any other key, so a request cannot set "id",
// "interaction_count" or the creation time. A new field a client may write needs a line here and a
// default in "crm.create".
const std::pair<const char*, Kind> kContactKeys[] = {
    {"first_name", Kind::Text}, {"last_name", Kind::Text},     {"company", Kind::Text},
    {"email", Kind::Text},      {"phone", Kind::Text},         {"status", Kind::Text},
    {"type_relation", Kind::Text}, {"categorie", Kind::Text},  {"tags", Kind::Tags},
    {"notes", Kind::Text},      {"extra", Kind::Object},       {"next_followup_unix", Kind::Unix},
};

// Looks at the outer type only: the items of an array are dealt with in apply(), and a number with
// a decimal part, even 5.0, is not a Unix time.
bool hasType(const Json& v, Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return v.is_string();
    case Kind::Tags:
        return v.is_array();
    case Kind::Object:
        return v.is_object();
    case Kind::Unix:
        return v.is_number_integer();
    }
    return false;
}

// Local midnight, `days` from the day of `now`.
qint64 midnightIn(qint64 now, int days)
{
    // With `now` on 12 March at 15:00, 0 gives 12 March at 00:00 and -2 gives 10 March at 00:00,
    // in local time.
    return QDateTime::fromSecsSinceEpoch(now).date().addDays(days).startOfDay().toSecsSinceEpoch();
}

} // namespace

// The clock must be in place before seed(), which calls it to date the sample.
CrmRecords::CrmRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    seed();
}

void CrmRecords::install(DaemonPeer& peer)
{
    installStore(peer,
                 {"crm.list", "crm.get", "crm.create", "crm.update", "crm.delete",
                  "crm.add_interaction"},
                 [this](const QString& method, const Json& params) {
                     return handle(method, params);
                 });
}

// The pointer leads into m_contacts and holds only until a contact is added or removed; nullptr
// when no contact has the id.
Json* CrmRecords::find(const std::string& id)
{
    for (Json& c : m_contacts) {
        if (c["id"] == id)
            return &c;
    }
    return nullptr;
}

// Writes the fields one by one and stops at the first of a wrong type, leaving the earlier ones
// changed. Callers must therefore pass an object they can throw away, not the stored contact.
// Returns the error's text, or nullopt when all went in.
std::optional<QString> CrmRecords::apply(const Json& params, Json& contact)
{
    for (const auto& [key, kind] : kContactKeys) {
        const auto it = params.find(key);
        if (it == params.end())
            continue;
        // Null clears only the follow-up; for another key it counts as not given, which keeps text
        // fields as strings and tags as an array.
        if (it->is_null()) {
            if (kind == Kind::Unix)
                contact[key] = nullptr; // a follow-up cleared
            continue;
        }
        if (!hasType(*it, kind))
            return QStringLiteral("Champ \"%1\" invalide").arg(QLatin1String(key));
        // The list given replaces the old one whole. An item that is not a string is kept as its
        // JSON text, so 12 becomes "12" and the stored tags are all strings.
        if (kind == Kind::Tags) {
            Json tags = Json::array();
            for (const Json& t : *it)
                tags.push_back(t.is_string() ? t : Json(t.dump()));
            contact[key] = tags;
        } else {
            contact[key] = *it;
        }
    }
    return std::nullopt;
}

StoreOutcome CrmRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    // Read once per request, so that the times written by one request are equal, such as creation
    // and update of a new contact.
    const qint64 now = m_now();
    if (method == QLatin1String("crm.list"))
        return {Json{{"contacts", m_contacts}}, {}};

    // Starts from a contact with every key set, so that one created from a few fields has the same
    // shape as the others. The id uses m_nextId without advancing it yet.
    if (method == QLatin1String("crm.create")) {
        Json c{{"id", "ct_" + std::to_string(m_nextId)},
               {"first_name", ""},
               {"last_name", ""},
               {"company", ""},
               {"email", ""},
               {"phone", ""},
               {"status", "prospect"},
               {"type_relation", "pro"},
               {"categorie", "autre"},
               {"tags", Json::array()},
               {"notes", ""},
               {"last_contact_unix", nullptr},
               {"next_followup_unix", nullptr},
               {"interaction_count", 0},
               {"interactions", Json::array()},
               {"extra", Json::object()},
               {"created_at_unix", now},
               {"updated_at_unix", now}};
        if (const auto error = apply(params, c))
            return {Json::object(), error};
        // get<std::string>() would throw on another type; the defaults and apply() ensure these
        // three are strings. An e-mail alone is not enough.
        if (c["first_name"].get<std::string>().empty() &&
            c["last_name"].get<std::string>().empty() && c["company"].get<std::string>().empty())
            return {Json::object(), QStringLiteral("Un nom ou une entreprise est requis")};
        // Advanced only after the checks: if "ct_12" is refused, the next contact created is still
        // "ct_12".
        ++m_nextId;
        // Copied before the move below, which leaves `c` without its content.
        Json id = c["id"];
        m_contacts.push_back(std::move(c)); // a file's import creates thousands
        return {Json{{"id", std::move(id)}}, {}};
    }

    // An exchange names its contact by "contact_id"; the other methods from here on use "id".
    const char* idKey = method == QLatin1String("crm.add_interaction") ? "contact_id" : "id";
    const std::optional<std::string> id = textParam(params, idKey);
    if (!id || id->empty())
        return {Json::object(), QStringLiteral("Paramètre \"%1\" manquant").arg(QLatin1String(idKey))};
    Json* contact = find(*id);

    // An unknown id is no error here: the result is null. The methods below answer with an error
    // instead.
    if (method == QLatin1String("crm.get"))
        return {contact ? *contact : Json(), {}};
    if (!contact)
        return {Json::object(), kNotFound};

    if (method == QLatin1String("crm.update")) {
        // Changes are made on a copy, so an invalid field leaves the stored contact as it was, its
        // update time included.
        Json updated = *contact;
        if (const auto error = apply(params, updated))
            return {Json::object(), error};
        updated["updated_at_unix"] = now;
        *contact = std::move(updated);
        return {Json::object(), {}};
    }
    if (method == QLatin1String("crm.delete")) {
        // Shifts the array, so `contact` must not be used after this line. The number of the
        // deleted id is not given out again, as m_nextId only grows.
        std::erase_if(m_contacts, [&id](const Json& c) { return c["id"] == *id; });
        return {Json::object(), {}};
    }
    if (method == QLatin1String("crm.add_interaction")) {
        const auto kind = params.find("kind");
        const auto content = params.find("content");
        // "kind" may be absent or null and then becomes "note"; "content" must be a string that is
        // not empty. Nothing is changed before this check.
        if ((kind != params.end() && !kind->is_null() && !kind->is_string()) ||
            content == params.end() || !content->is_string() ||
            content->get<std::string>().empty())
            return {Json::object(), QStringLiteral("Échange invalide")};
        const std::string kindText =
            kind == params.end() || kind->is_null() ? "note" : kind->get<std::string>();
        Json& interactions = (*contact)["interactions"];
        // Inserted in front to keep the newest first, the order the sample has too. The count is
        // then taken from the array's size and not added up, so the two cannot drift apart.
        interactions.insert(interactions.begin(),
                            Json{{"id", "int_" + std::to_string(m_nextInteractionId++)},
                                 {"kind", kindText},
                                 {"content", *content},
                                 {"date_unix", now}});
        (*contact)["interaction_count"] = interactions.size();
        (*contact)["last_contact_unix"] = now;
        (*contact)["updated_at_unix"] = now;
        return {Json::object(), {}};
    }
    return {Json::object(), QStringLiteral("Méthode inconnue : %1").arg(method)};
}

// Builds the sample relative to the current time, so that follow-ups due today, late or to come
// are there whatever the day of the run.
void CrmRecords::seed()
{
    const qint64 now = m_now();
    struct Exchange {
        const char* kind;
        const char* content;
        qint64 ago; // seconds before now
    };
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
        // 0 is today, -2 was due two days ago; nullopt is stored as null, for no follow-up.
        std::optional<int> followupInDays; // local midnight, from today
        // The order matters: the first one's time becomes the contact's last contact.
        std::vector<Exchange> exchanges;   // newest first
        Json extra;
        int createdDaysAgo; // before the first exchange; the oldest clients first
    };
    // clang-format off
    const std::vector<Seed> seeds = {
        {"Martin", "Dupont", "", "martin.dupont@orange.fr", "06 12 34 56 78", "client", "perso", "perso",
         {"salle de bain", "particulier"}, "Préfère être appelé après 18 h.", 0,
         {{"appel", "Point sur le choix du carrelage, il hésite entre deux teintes.", 2 * kHour},
          {"devis", "Devis salle de bain envoyé (D-2026-004).", 6 * kDay},
          {"rdv", "Visite du chantier, prise des mesures.", 20 * kDay}}, Json::object(), 40},
        {"Hélène", "Marchand", "SCI Les Tilleuls", "gestion@sci-tilleuls.fr", "04 78 52 13 40", "client", "pro",
         "hebergement", {"gestionnaire", "chauffage"}, "Trois immeubles à Lyon 6e.", 1,
         {{"email", "Facture chaudière réglée, merci pour la réactivité.", 3 * kDay},
          {"appel", "Demande d'un contrat d'entretien pour les trois immeubles.", 30 * kDay}},
         Json{{"siret", "83214567800019"}, {"nb_logements", 24}}, 135},
        {"Claire", "Bernard", "", "claire.bernard@gmail.com", "07 81 22 09 14", "prospect", "perso", "perso",
         {"parquet"}, "Recommandée par M. Dupont.", 3,
         {{"rdv", "Visite pour le parquet du séjour (35 m²).", 2 * kDay},
          {"note", "Souhaite un chêne massif, budget serré.", 2 * kDay + kHour}}, Json::object(), 4},
        {"Paul", "Moreau", "Boulangerie Moreau", "contact@boulangerie-moreau.fr", "04 72 10 44 21", "client", "pro",
         "commerce", {"électricité", "urgent"}, "Fermé le lundi.", -2,
         {{"appel", "Panne du four : remise aux normes du tableau à prévoir.", 9 * kDay},
          {"devis", "Devis tableau électrique envoyé.", 12 * kDay}}, Json{{"siret", "45123987600027"}}, 110},
        {"Jean-Paul", "Lefèvre", "", "jp.lefevre@free.fr", "06 70 11 52 98", "inactif", "perso", "perso",
         {}, "A refusé le devis de ravalement.", std::nullopt,
         {{"email", "Refus du devis de ravalement, trop cher pour cette année.", 58 * kDay}}, Json::object(), 80},
        {"Sophie", "Garnier", "", "sophie.garnier@laposte.net", "06 45 90 33 17", "prospect", "perso", "perso",
         {"cuisine"}, "Projet de cuisine ouverte au printemps.", 5,
         {{"appel", "Premier contact, envoie les plans par e-mail.", 10 * kDay}}, Json::object(), 18},
        {"Thomas", "Girard", "Hôtel du Parc", "direction@hotelduparc-lyon.fr", "04 78 89 60 00", "client", "pro",
         "hebergement", {"climatisation", "contrat annuel"}, "Contrat d'entretien annuel.", 10,
         {{"rdv", "Révision des climatiseurs des chambres 101 à 120.", 45 * kDay},
          {"email", "Renouvellement du contrat confirmé.", 50 * kDay}}, Json{{"siret", "51234876500014"}}, 160},
        {"", "", "Plomberie du Sud", "contact@plomberie-du-sud.fr", "04 91 55 20 10", "partenaire", "pro",
         "artisan", {"sous-traitance"}, "Sous-traitant pour les gros chantiers.", -7,
         {{"appel", "Disponible en renfort pour le chantier de l'Hôtel du Parc.", 25 * kDay}}, Json::object(), 95},
        {"Maître", "Fontaine", "Cabinet Fontaine Avocats", "secretariat@fontaine-avocats.fr", "04 72 41 18 05",
         "client", "pro", "autre", {"bureaux"}, "", std::nullopt,
         {{"note", "Réfection des bureaux prévue en août.", 15 * kDay}}, Json{{"siret", "88765432100012"}}, 62},
    };
    // clang-format on
    for (const Seed& s : seeds) {
        Json tags = Json::array();
        for (const char* t : s.tags)
            tags.push_back(t);
        // Ids are numbered in the order of the list, so here the newest exchange of a contact has
        // the lowest number; "date_unix" gives the order in time, not the id.
        Json interactions = Json::array();
        for (const Exchange& e : s.exchanges)
            interactions.push_back(Json{{"id", "int_" + std::to_string(m_nextInteractionId++)},
                                        {"kind", e.kind},
                                        {"content", e.content},
                                        {"date_unix", now - e.ago}});
        // The keys must stay the same as those "crm.create" sets. With a first exchange 2 * kHour
        // ago, the last contact is now - 7200; without exchanges it is null.
        m_contacts.push_back(Json{
            {"id", "ct_" + std::to_string(m_nextId++)},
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
             s.exchanges.empty() ? Json() : Json(now - s.exchanges.front().ago)},
            {"next_followup_unix",
             s.followupInDays ? Json(midnightIn(now, *s.followupInDays)) : Json()},
            {"interaction_count", interactions.size()},
            {"interactions", interactions},
            {"extra", s.extra},
            {"created_at_unix", now - s.createdDaysAgo * kDay},
            {"updated_at_unix", now - kDay},
        });
    }
}
