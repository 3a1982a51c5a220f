/*
 * Answers the settings requests: fixed browser and model configuration, connected accounts,
 * disabled tool groups, and the business profile with its logo. The constructor registers the
 * handlers, which read and change the object's members directly, so the object must stay in place
 * while the peer answers. Both connectors share installConnector(), each with its own account list
 * and counter. addSamples() fills the profile and one account, and is meant for the state before
 * any account has been added.
 */
#include "settings_records.h"

#include "support/daemon_peer.h"

#include <algorithm>

namespace {

// The keys of the business profile, in the order the application sends them.
const char* const kProfileTextKeys[] = {"user_name", "company_name", "industry", "location",
                                        "description", "preferences", "key_contacts", "siret",
                                        "tva_intracom", "address", "phone", "email_pro",
                                        "forme_juridique", "mentions_legales", "couleur_accent"};

// Gives every known key a value, so profile.get has the same set of keys before and after any
// change. profile.set also starts from it, which is what clears fields that were not sent.
Json emptyProfile()
{
    Json profile = Json::object();
    for (const char* key : kProfileTextKeys)
        profile[key] = "";
    profile["tva_franchise"] = false;
    return profile;
}

QString idParam(const Json& request)
{
    // The const operator[] must not be used on a missing key, hence the test first. The
    // conditional yields a temporary copy, which the const reference keeps alive until the
    // function returns.
    const Json& params = request.contains("params") ? request["params"] : Json::object();
    return JsonUtil::textOr(params, "id");
}

} // namespace

SettingsRecords::SettingsRecords(DaemonPeer& peer) : m_profile(emptyProfile())
{
    // A constant reply that reads no member, so nothing set through the other methods shows up in
    // it.
    peer.setHandler(QStringLiteral("config.get"), [](const Json& request) -> std::optional<Json> {
        return DaemonPeer::okReply(request, Json{{"browser_name", "Chromium"},
                                                 {"browser_status", "auto_detected"},
                                                 {"browser_path", "/usr/bin/chromium"},
                                                 {"config_path", "~/.config/quorval-dev-daemon/config.json"},
                                                 {"gemini_model", "modele-de-developpement"},
                                                 {"image_model", "modele-images-de-developpement"},
                                                 {"gemini_key_masked", ""},
                                                 {"gemini_key_configured", false}});
    });
    peer.setHandler(QStringLiteral("browser.profile_status"), [](const Json& request) -> std::optional<Json> {
        return DaemonPeer::okReply(request, Json{{"setup", false}, {"profile_dir", ""}});
    });

    installConnector(peer, m_google);
    installConnector(peer, m_microsoft);

    peer.setHandler(QStringLiteral("tools.prefs.get"), [this](const Json& request) -> std::optional<Json> {
        QStringList groups(m_disabledGroups.begin(), m_disabledGroups.end());
        // Sorted so that the reply does not depend on the order in which the container happens to
        // be walked.
        std::sort(groups.begin(), groups.end());
        Json list = Json::array();
        for (const QString& g : groups)
            list.push_back(toStd(g));
        return DaemonPeer::okReply(request, Json{{"disabled_groups", list}});
    });
    peer.setHandler(QStringLiteral("tools.prefs.set"), [this](const Json& request) -> std::optional<Json> {
        const Json params = request.value("params", Json::object());
        const QString group = JsonUtil::textOr(params, "group");
        const auto enabled = params.find("enabled");
        // "enabled" must be a real JSON boolean; 1 or "true" is refused, and the stored groups
        // stay as they were. A missing "enabled" is caught before the iterator is read.
        if (group.isEmpty() || enabled == params.end() || !enabled->is_boolean())
            return DaemonPeer::errorReply(request, QStringLiteral("Paramètres invalides : group et enabled attendus"));
        // Only disabled groups are stored, so a group never mentioned counts as enabled. Group
        // names are not compared with a list of known ones.
        if (enabled->get<bool>())
            m_disabledGroups.remove(group);
        else
            m_disabledGroups.insert(group);
        return DaemonPeer::okReply(request, Json{{"group", toStd(group)}, {"enabled", enabled->get<bool>()}});
    });

    peer.setHandler(QStringLiteral("profile.get"), [this](const Json& request) -> std::optional<Json> {
        return DaemonPeer::okReply(request, m_profile);
    });
    peer.setHandler(QStringLiteral("profile.set"), [this](const Json& request) -> std::optional<Json> {
        const Json params = request.value("params", Json::object());
        if (!params.is_object())
            return DaemonPeer::errorReply(request, QStringLiteral("Profil invalide"));
        // The profile is replaced, not merged: sending only "phone" empties the other texts and
        // sets the VAT flag to false. Values that are not strings count as missing, and unknown
        // keys are dropped. The new profile is built aside and put in place only when complete;
        // the logo is kept separately and is not touched.
        Json profile = emptyProfile();
        for (const char* key : kProfileTextKeys) {
            const auto it = params.find(key);
            if (it != params.end() && it->is_string())
                profile[key] = *it;
        }
        const auto franchise = params.find("tva_franchise");
        // Only a literal true turns the flag on; a missing key or another type gives false.
        profile["tva_franchise"] = franchise != params.end() && franchise->is_boolean() && franchise->get<bool>();
        m_profile = std::move(profile);
        return DaemonPeer::okReply(request, Json::object());
    });
    peer.setHandler(QStringLiteral("profile.set_logo"), [this](const Json& request) -> std::optional<Json> {
        const Json params = request.value("params", Json::object());
        const QString text = JsonUtil::textOr(params, "data_b64");
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // An empty string decodes without error to no bytes, so it is refused by its own test;
        // profile.del_logo is the way to remove a logo. A bad character stops decoding with a
        // status other than Ok, and the previous logo is kept.
        if (text.isEmpty() || decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            return DaemonPeer::errorReply(request, QStringLiteral("Logo invalide : data_b64 attendu en base64"));
        m_logo = decoded.decoded;
        // The size is that of the decoded bytes: "AAEC" gives 3, not 4.
        return DaemonPeer::okReply(request, Json{{"size", m_logo.size()}});
    });
    peer.setHandler(QStringLiteral("profile.del_logo"), [this](const Json& request) -> std::optional<Json> {
        // Succeeds as well when there is no logo, so the call can be repeated.
        m_logo.clear();
        return DaemonPeer::okReply(request, Json::object());
    });
}

// Registers the same five methods under the connector's name, such as "google.status". The
// handlers capture `c` by reference and run long after this function has returned, so it must be a
// member that lives on, not a temporary. The rule they keep is that exactly one account is active
// whenever the list is not empty.
void SettingsRecords::installConnector(DaemonPeer& peer, Connector& c)
{
    const QString prefix = c.name + QLatin1Char('.');
    const bool google = c.name == QLatin1String("google");

    peer.setHandler(prefix + "status", [&c, google](const Json& request) -> std::optional<Json> {
        Json result = Json{{"authorized", !c.accounts.empty()}};
        // The services key exists only for this connector: a fixed list once an account is
        // present, an empty array before. Authorization is derived from the account list and not
        // stored.
        if (google) {
            Json services = Json::array();
            if (!c.accounts.empty())
                services = Json::array({"gmail", "calendar", "drive", "docs", "sheets"});
            result["authorized_services"] = services;
        }
        return DaemonPeer::okReply(request, result);
    });
    peer.setHandler(prefix + "accounts_list", [&c](const Json& request) -> std::optional<Json> {
        Json list = Json::array();
        for (const Json& account : c.accounts)
            list.push_back(account);
        return DaemonPeer::okReply(request, Json{{"accounts", list}});
    });
    peer.setHandler(prefix + "account_add", [&c](const Json& request) -> std::optional<Json> {
        // Counts accounts ever added and does not go down on removal, so ids are not reused: after
        // adding google-1 and google-2 and removing google-2, the next is google-3.
        ++c.added;
        // The others are switched off first, so the new account becomes the single active one.
        for (Json& account : c.accounts)
            account["is_active"] = false;
        const std::string n = std::to_string(c.added);
        c.accounts.push_back(Json{{"id", toStd(c.name) + "-" + n},
                                  {"email", "compte" + n + "@" + toStd(c.name) + ".example"},
                                  {"is_active", true}});
        return DaemonPeer::okReply(request, Json::object());
    });
    peer.setHandler(prefix + "account_remove", [&c](const Json& request) -> std::optional<Json> {
        const std::string id = toStd(idParam(request));
        const auto it = std::find_if(c.accounts.begin(), c.accounts.end(),
                                     [&](const Json& a) { return a.value("id", "") == id; });
        if (it == c.accounts.end())
            return DaemonPeer::errorReply(request, QStringLiteral("Compte inconnu"));
        // Read before the erase, which invalidates the iterator.
        const bool wasActive = it->value("is_active", false);
        c.accounts.erase(it);
        // Removing the active account passes the role to the first one left: with google-1 and an
        // active google-2, removing google-2 activates google-1. Removing an inactive account
        // changes nothing for the others, and an emptied list has no active account.
        if (wasActive && !c.accounts.empty())
            c.accounts.front()["is_active"] = true;
        return DaemonPeer::okReply(request, Json::object());
    });
    peer.setHandler(prefix + "account_switch", [&c](const Json& request) -> std::optional<Json> {
        const std::string id = toStd(idParam(request));
        const bool known = std::any_of(c.accounts.begin(), c.accounts.end(),
                                       [&](const Json& a) { return a.value("id", "") == id; });
        // Checked before the loop, because an unknown id would otherwise match nothing and leave
        // every account inactive.
        if (!known)
            return DaemonPeer::errorReply(request, QStringLiteral("Compte inconnu"));
        for (Json& account : c.accounts)
            account["is_active"] = account.value("id", "") == id;
        return DaemonPeer::okReply(request, Json::object());
    });
}

void SettingsRecords::addSamples()
{
    // Starts from the empty profile, so earlier values are dropped and the VAT flag is false. The
    // texts below cover every key of the list; a key added there stays empty here until it is
    // given a value.
    m_profile = emptyProfile();
    m_profile["user_name"] = "Julien";
    m_profile["company_name"] = "Arnaud Rénovation";
    m_profile["industry"] = "Artisanat du bâtiment, rénovation intérieure";
    m_profile["location"] = "Lyon, Rhône (69)";
    m_profile["description"] =
        "Entreprise individuelle de rénovation : salles de bain, cuisines, parquets et petite électricité, "
        "pour des particuliers et quelques clients pros (hôtel, SCI, commerces) à Lyon et alentours.";
    m_profile["preferences"] = "Réponses courtes, tutoiement, montants toujours en HT puis TTC.";
    m_profile["key_contacts"] = "Plomberie du Sud (partenaire)\nPoint P Gerland, fournisseur de matériaux";
    m_profile["siret"] = "812 345 678 00021";
    m_profile["tva_intracom"] = "FR44812345678";
    m_profile["address"] = "18 rue Paul Bert\n69003 Lyon";
    m_profile["phone"] = "06 21 43 65 87";
    m_profile["email_pro"] = "contact@arnaud-renovation.fr";
    m_profile["forme_juridique"] = "EI";
    m_profile["mentions_legales"] =
        "RCS Lyon · En cas de retard de paiement, pénalités au taux légal (art. L441-10 du Code de commerce).";
    m_profile["couleur_accent"] = "#166534";

    // Advances the counter along with the fixed id "google-1", so the next added account becomes
    // google-2 instead of repeating it. This holds when the samples are added once, before any
    // account_add.
    ++m_google.added;
    m_google.accounts.push_back(
        Json{{"id", "google-1"}, {"email", "julien.arnaud@gmail.com"}, {"is_active", true}});
}
