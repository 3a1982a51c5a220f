/*
 * Keeps quotes, invoices, credit notes and reusable templates in memory, fills itself with sample
 * data when constructed and answers the devis requests. Requests arrive through the handlers set
 * by install, and handle passes them to one method per operation. New and edited documents go
 * through store, which normalises them and then replaces or appends by id; toFacture and
 * refreshStatuses also change stored documents in place. Pointers returned by find point into
 * m_documents, so they must not be used after a document is appended or erased.
 */
#include "devis_records.h"

#include "core/models/devis_document.h"
#include "core/models/devis_template.h"
#include "core/models/reply_shape.h"
#include "support/daemon_peer.h"

#include <QDateTime>
#include <algorithm>

namespace {

// Stored dates are Unix seconds, so day offsets are multiplied by this before being added to them.
constexpr qint64 kDay = DevisDocument::kSecondsPerDay;

const QString kUnknownDocument = QStringLiteral("Document introuvable");
const QString kUnknownTemplate = QStringLiteral("Modèle introuvable");
const QString kNoId = QStringLiteral("Paramètre \"id\" manquant");

// Keys the daemon sets itself: never taken from a request.
const char* const kDaemonKeys[] = {"id", "numero", "created_at_unix", "updated_at_unix"};
// What an issued invoice or credit note may still change.
const char* const kLockedEditable[] = {"status", "notes", "contact_id", "echeance_unix"};

// An invoice or credit note locks as soon as its status is anything but "brouillon"; quotes never
// lock. For example, a "facture" with status "envoyée" is locked, while a "devis" with status
// "envoyé" stays editable. update and remove both rely on this test.
bool isLocked(const Json& d)
{
    const std::string type = d.value("type_doc", "");
    return (type == "facture" || type == "avoir") && d.value("status", "") != "brouillon";
}

// Any type other than "facture" and "avoir" falls through to "D", so callers must check the type
// first where it comes from a request, as create does with knownType.
QString prefixOf(const QString& typeDoc)
{
    if (typeDoc == QLatin1String("facture"))
        return QStringLiteral("F");
    if (typeDoc == QLatin1String("avoir"))
        return QStringLiteral("A");
    return QStringLiteral("D");
}

bool knownType(const std::string& type)
{
    return type == "devis" || type == "facture" || type == "avoir";
}

// The key is a std::string, so == compares the characters with the C string and not the pointers.
template <class Range> bool contains(const Range& keys, const std::string& key)
{
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; });
}

// Builds one sample line as JSON by way of DevisLigne, so that it has the same shape as a line of
// a real document. The counter is static: the ids "lgn-seed-1", "lgn-seed-2" and so on keep rising
// over all documents, templates and instances of the process.
Json line(const char* designation, double quantite, const char* unite, double prix, double tva,
          double remise = 0)
{
    static int n = 0;
    return DevisLigne(QStringLiteral("lgn-seed-%1").arg(++n), QString::fromUtf8(designation),
                      quantite, QString::fromUtf8(unite), prix, tva, remise)
        .toJson();
}

// Sample client details, held as pointers to string literals. An empty siret or email is stored as
// an empty string, whereas a null contactId leaves the document's default contact untouched.
struct Client {
    const char* nom;
    const char* email;
    const char* adresse;
    const char* siret;
    const char* contactId = nullptr; // the CRM contact (crm_records), if any
};

} // namespace

DevisRecords::DevisRecords(std::function<qint64()> now) : m_now(std::move(now))
{
    // The clock has to be in place before the seeding below, which reads it for dates and for the
    // year in the numbers.
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };
    seed();
    seedTemplates();
}

// install registers exactly these names, so a branch added to handle is reachable through a peer
// only once its name is listed here too.
const QStringList& DevisRecords::methods()
{
    static const QStringList names = {
        QStringLiteral("devis.list"),           QStringLiteral("devis.get"),
        QStringLiteral("devis.create"),         QStringLiteral("devis.update"),
        QStringLiteral("devis.delete"),         QStringLiteral("devis.duplicate"),
        QStringLiteral("devis.to_facture"),     QStringLiteral("devis.refresh_statuses"),
        QStringLiteral("devis.send_reminders"), QStringLiteral("devis.template.list"),
        QStringLiteral("devis.template.save"),  QStringLiteral("devis.template.delete")};
    return names;
}

void DevisRecords::install(DaemonPeer& peer)
{
    for (const QString& method : methods()) {
        // The handler captures this, so the records must outlive the peer's use of it. The method
        // name is captured by value because one handler is made per name.
        peer.setHandler(method, [this, method](const Json& request) -> std::optional<Json> {
            // A request without "params" is treated as having an empty object, which passes the
            // object check in handle; the methods that need an id then refuse it.
            const Outcome outcome = handle(method, request.value("params", Json::object()));
            if (outcome.error)
                return DaemonPeer::errorReply(request, outcome.error);
            return DaemonPeer::okReply(request, outcome.result);
        });
    }
}

// Dispatches by name in two groups: first the methods that work without a document id, then those
// that need one. An outcome whose error is set is a failure and its result is an empty object.
DevisRecords::Outcome DevisRecords::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("devis.list"))
        return {Json{{"documents", sortedList()}}, {}};
    if (method == QLatin1String("devis.create"))
        return create(params);
    if (method == QLatin1String("devis.refresh_statuses"))
        return refreshStatuses();
    if (method == QLatin1String("devis.send_reminders"))
        return sendReminders();
    if (method == QLatin1String("devis.template.list"))
        return {Json{{"templates", m_templates}}, {}};
    if (method == QLatin1String("devis.template.save"))
        return saveTemplate(params);
    if (method == QLatin1String("devis.template.delete"))
        return removeTemplate(params);

    // From here on an id is required. An unknown method sent without an id therefore gets the
    // missing id error, and the unknown method error only when it has one. Template deletion is
    // handled above and reports an absent id as an unknown template.
    if (JsonUtil::textOr(params, "id").isEmpty())
        return {Json::object(), kNoId};
    if (method == QLatin1String("devis.get")) {
        if (Json* d = find(JsonUtil::textOr(params, "id")))
            return {*d, {}};
        return {Json::object(), kUnknownDocument};
    }
    if (method == QLatin1String("devis.update"))
        return update(params);
    if (method == QLatin1String("devis.delete"))
        return remove(params);
    if (method == QLatin1String("devis.duplicate"))
        return duplicate(params);
    if (method == QLatin1String("devis.to_facture"))
        return toFacture(params);
    return {Json::object(), QStringLiteral("Méthode inconnue : %1").arg(method)};
}

// --- storage ---

std::optional<QString> DevisRecords::store(Json document)
{
    // The conversion to DevisDocument and back comes before any change to the list, so a document
    // with fields of the wrong type throws here and leaves the stored data as it was. The error
    // text goes back to the caller, and nullopt means success.
    try {
        const Json normalised = DevisDocument::fromJson(document).toJson();
        if (Json* existing = find(JsonUtil::textOr(normalised, "id")))
            *existing = normalised;
        else
            m_documents.push_back(normalised);
    } catch (const ReplyShape::Error& e) {
        return QStringLiteral("Champs invalides : %1").arg(QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

// A linear search that returns a pointer into the vector, or null when no document has the id. The
// pointer allows editing in place but becomes invalid when store appends or remove erases.
Json* DevisRecords::find(const QString& id)
{
    const std::string key = toStd(id);
    for (Json& d : m_documents) {
        if (d["id"] == key)
            return &d;
    }
    return nullptr;
}

// Numbers run separately for each prefix and year: the first quote numbered in 2031 is
// "D-2031-001", the next "D-2031-002", and the first invoice "F-2031-001". The year comes from the
// clock and not from the document's date, so backdated samples also carry the current year.
QString DevisRecords::nextNumero(const QString& typeDoc)
{
    const int year = QDateTime::fromSecsSinceEpoch(m_now()).date().year();
    const QString prefix = QStringLiteral("%1-%2").arg(prefixOf(typeDoc)).arg(year);
    // A prefix seen for the first time starts at zero and is incremented before use, so numbering
    // begins at 1 and restarts with a new year.
    const int n = ++m_counters[prefix];
    // Three digits is a minimum width: 7 becomes "007", and 1000 is written in full.
    return QStringLiteral("%1-%2").arg(prefix).arg(n, 3, 10, QLatin1Char('0'));
}

// Documents and templates share one counter, so the number part of an id is not repeated between
// "doc" and "tpl" ids.
QString DevisRecords::nextId(const char* prefix)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(m_nextId++);
}

// Sorts a copy, newest date first, so the storage order and pointers into m_documents are
// unaffected. The stable sort keeps documents with equal dates in the order they were added.
Json DevisRecords::sortedList() const
{
    std::vector<Json> sorted = m_documents;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json& a, const Json& b) {
        return a.at("date_unix").get<qint64>() > b.at("date_unix").get<qint64>();
    });
    return Json(sorted);
}

// --- documents ---

DevisRecords::Outcome DevisRecords::create(const Json& params)
{
    // Starting from a default document gives every key the request omits a valid value; the
    // request's keys then overwrite the defaults, except those the daemon sets itself.
    Json d = DevisDocument().toJson();
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!contains(kDaemonKeys, it.key()))
            d[it.key()] = it.value();
    }
    // Reading a non-string value as a string would throw, so it is turned into an empty type,
    // which the next test refuses. This happens before an id and a number are drawn, so an unknown
    // type uses up neither.
    const std::string type = d["type_doc"].is_string() ? d["type_doc"].get<std::string>() : "";
    if (!knownType(type))
        return {Json::object(), QStringLiteral("Type de document inconnu")};
    const qint64 now = m_now();
    d["id"] = toStd(nextId("doc"));
    d["numero"] = toStd(nextNumero(fromStd(type)));
    // An absent, null, non-numeric or zero date becomes the current time; another number given by
    // the client is kept, which allows a backdated document.
    if (!d["date_unix"].is_number() || d["date_unix"].get<double>() == 0)
        d["date_unix"] = now;
    d["created_at_unix"] = now;
    d["updated_at_unix"] = now;
    if (auto error = store(d))
        return {Json::object(), error};
    // Answers with the stored copy, which went through normalisation, rather than with the merged
    // request.
    return {*find(JsonUtil::textOr(d, "id")), {}};
}

// Applies the changes to a copy and stores it only when all checks have passed, so a refusal
// halfway through the keys leaves the document unchanged.
DevisRecords::Outcome DevisRecords::update(const Json& params)
{
    Json* stored = find(JsonUtil::textOr(params, "id"));
    if (!stored)
        return {Json::object(), kUnknownDocument};
    // The lock is judged on the state before the request. A draft invoice can thus be edited and
    // issued in one update; the restrictions apply from the next one.
    const bool locked = isLocked(*stored);
    Json d = *stored;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const std::string& key = it.key();
        // Unchanged values are skipped before the checks, so a client may send a whole document
        // back. With a locked invoice, a full copy in which only "notes" differs is accepted,
        // while one with a different "objet" is refused. A key the document lacks compares as
        // null.
        if (contains(kDaemonKeys, key) || d.value(key, Json()) == it.value())
            continue;
        if (key == "type_doc")
            return {Json::object(), QStringLiteral("Le type d'un document ne change pas")};
        if (locked && !contains(kLockedEditable, key))
            return {
                Json::object(),
                QStringLiteral(
                    "Une facture émise ne peut plus être modifiée (numérotation légale continue)")};
        d[key] = it.value();
    }
    // The status of an issued document may change, but going back to a draft would lift the lock
    // and open all fields to editing again.
    if (locked && d["status"] == "brouillon")
        return {Json::object(),
                QStringLiteral("Une facture émise ne peut pas redevenir un brouillon")};
    d["updated_at_unix"] = m_now();
    if (auto error = store(d))
        return {Json::object(), error};
    return {*find(JsonUtil::textOr(d, "id")), {}};
}

DevisRecords::Outcome DevisRecords::remove(const Json& params)
{
    // The id is copied out first because the answer still needs it after the document is erased.
    const QString id = JsonUtil::textOr(params, "id");
    Json* d = find(id);
    if (!d)
        return {Json::object(), kUnknownDocument};
    if (isLocked(*d))
        return {Json::object(),
                QStringLiteral(
                    "Une facture émise ne peut pas être supprimée (numérotation légale continue)")};
    // The pointer's distance from the start of the vector is the document's index, which gives the
    // iterator to erase without a second search.
    m_documents.erase(m_documents.begin() + (d - m_documents.data()));
    return {Json{{"deleted", toStd(id)}}, {}};
}

// Makes a new draft with its own id, number and dates, keeping the client, lines and other
// content. The copy of an issued invoice is a draft and so can be edited, while the source stays
// locked.
DevisRecords::Outcome DevisRecords::duplicate(const Json& params)
{
    const Json* source = find(JsonUtil::textOr(params, "id"));
    if (!source)
        return {Json::object(), kUnknownDocument};
    // Copied by value because store appends to the vector, after which source may no longer be
    // valid.
    Json copy = *source;
    const qint64 now = m_now();
    copy["id"] = toStd(nextId("doc"));
    copy["numero"] = toStd(nextNumero(JsonUtil::textOr(copy, "type_doc")));
    copy["status"] = "brouillon";
    copy["date_unix"] = now;
    // The old due date belonged to the old issue date, so the copy starts without one.
    copy["echeance_unix"] = nullptr;
    // Without this, the copy of an invoice would still count in toFacture as an invoice made from
    // the original quote.
    copy["devis_origine_id"] = nullptr;
    copy["created_at_unix"] = now;
    copy["updated_at_unix"] = now;
    store(copy);
    return {copy, {}};
}

// Creates a draft invoice from a quote and marks the quote as invoiced. All refusals come before
// the first change, so a failed call uses no number and leaves the quote's status alone.
DevisRecords::Outcome DevisRecords::toFacture(const Json& params)
{
    Json* quote = find(JsonUtil::textOr(params, "id"));
    if (!quote)
        return {Json::object(), kUnknownDocument};
    if ((*quote)["type_doc"] != "devis")
        return {Json::object(), QStringLiteral("Seul un devis se transforme en facture")};
    // Its stored state decides: the status, which a later update may have
    // changed, and the invoices made from it.
    const Json quoteId = (*quote)["id"];
    // Both tests are needed: update can move the status away from "facturé" while the invoice
    // still exists, and deleting a draft invoice leaves the status at "facturé".
    const bool invoiced = (*quote)["status"] == "facturé" ||
                          std::any_of(m_documents.begin(), m_documents.end(), [&](const Json& d) {
                              // The invoice's own status is not looked at, so a cancelled invoice
                              // still counts.
                              return d.value("type_doc", "") == "facture" &&
                                     d.value("devis_origine_id", Json()) == quoteId;
                          });
    if (invoiced)
        return {Json::object(), QStringLiteral("Ce devis a déjà été facturé")};
    const auto days = params.find("echeance_jours");
    // The type is tested before the value is read, since get would throw on a string. Zero is
    // accepted and makes the invoice due at once; a fraction such as 30.5 is refused.
    if (days == params.end() || !days->is_number_integer() || days->get<qint64>() < 0 ||
        days->get<qint64>() > 3650)
        return {Json::object(), QStringLiteral("Délai de paiement invalide")};

    const qint64 now = m_now();
    // Client, lines, notes and the remaining fields carry over from the quote; the assignments
    // below replace what differs for an invoice.
    Json invoice = *quote;
    invoice["id"] = toStd(nextId("doc"));
    invoice["numero"] = toStd(nextNumero(QStringLiteral("facture")));
    invoice["type_doc"] = "facture";
    invoice["status"] = "brouillon";
    invoice["date_unix"] = now;
    // With "echeance_jours" at 30, the due date is thirty times kDay after now, at the same time
    // of day.
    invoice["echeance_unix"] = now + days->get<qint64>() * kDay;
    invoice["devis_origine_id"] = (*quote)["id"];
    invoice["created_at_unix"] = now;
    invoice["updated_at_unix"] = now;
    (*quote)["status"] = "facturé";
    (*quote)["updated_at_unix"] = now;
    // This has to come after the last use of quote: appending may move the vector's storage and
    // leave that pointer dangling.
    store(invoice);
    return {invoice, {}};
}

// Moves sent documents whose time has run out to their late status and reports how many changed.
// Drafts, paid, refused and cancelled documents keep theirs, and a second call does not count the
// same document again because its status no longer matches.
DevisRecords::Outcome DevisRecords::refreshStatuses()
{
    // isOverdueAt is given milliseconds, while the clock and the stored dates are in seconds.
    const qint64 nowMs = m_now() * 1000;
    int changed = 0;
    for (Json& d : m_documents) {
        const DevisDocument doc = DevisDocument::fromJson(d);
        if (!doc.isOverdueAt(nowMs))
            continue;
        // Accented statuses are compared as UTF-16 text; a Latin-1 view over the UTF-8 bytes of
        // "é" would see two characters and not match.
        if (doc.typeDoc() == QLatin1String("facture") && doc.status() == QStringView(u"envoyée")) {
            d["status"] = "en_retard";
            ++changed;
        } else if (doc.typeDoc() == QLatin1String("devis") &&
                   doc.status() == QStringView(u"envoyé") && !doc.echeanceUnix()) {
            // A quote reaches this only when it has no explicit due date; an overdue quote that
            // has one is left as it is.
            d["status"] = "expiré";
            ++changed;
        }
    }
    return {Json{{"updated", changed}}, {}};
}

// Lists one draft per overdue invoice that has a client address. No document is changed and no
// draft is kept, so calling it again lists the same invoices with new link numbers.
DevisRecords::Outcome DevisRecords::sendReminders()
{
    const qint64 now = m_now();
    Json drafts = Json::array();
    for (const Json& d : m_documents) {
        const DevisDocument doc = DevisDocument::fromJson(d);
        // The sample invoice of the client without an e-mail address is skipped here, silently and
        // without an entry in "errors".
        if (doc.typeDoc() != QLatin1String("facture") || !doc.isOverdueAt(now * 1000) ||
            doc.clientEmail().isEmpty())
            continue;
        // Integer division counts whole days: an invoice due 15 and a half days ago gives 15, and
        // one less than a day late gives 0. Without a due date the delay is reported as 0.
        const qint64 late = doc.echeanceUnix() ? (now - *doc.echeanceUnix()) / kDay : 0;
        drafts.push_back(
            Json{{"numero", toStd(doc.numero())},
                 {"client_nom", toStd(doc.clientNom())},
                 {"to", toStd(doc.clientEmail())},
                 {"jours_retard", late},
                 {"draft_link", "https://mail.google.com/mail/u/0/#drafts?compose=relance-" +
                                    std::to_string(++m_drafts)}});
    }
    return {Json{{"drafts", drafts}, {"errors", Json::array()}}, {}};
}

// --- templates ---

DevisRecords::Outcome DevisRecords::saveTemplate(const Json& params)
{
    const QString name = JsonUtil::textOr(params, "name").trimmed();
    if (name.isEmpty())
        return {Json::object(), QStringLiteral("Le modèle doit avoir un nom")};
    // As in create, defaults fill in what the request omits. An id in the request is ignored, so
    // saving adds a new template and does not overwrite an existing one.
    Json t = DevisTemplate().toJson();
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!contains(kDaemonKeys, it.key()))
            t[it.key()] = it.value();
    }
    const qint64 now = m_now();
    t["id"] = toStd(nextId("tpl"));
    t["created_at_unix"] = now;
    t["updated_at_unix"] = now;
    try {
        // Normalising before the insertion means that a template with wrongly typed fields is
        // reported and not kept.
        t = DevisTemplate::fromJson(t).toJson();
    } catch (const ReplyShape::Error& e) {
        return {Json::object(),
                QStringLiteral("Champs invalides : %1").arg(QString::fromUtf8(e.what()))};
    }
    m_templates.insert(m_templates.begin(), t); // newest first
    return {t, {}};
}

DevisRecords::Outcome DevisRecords::removeTemplate(const Json& params)
{
    const std::string id = toStd(JsonUtil::textOr(params, "id"));
    // A request without an id matches no template, as the ids given here are not empty, and so
    // ends in the unknown template error.
    const auto it = std::find_if(m_templates.begin(), m_templates.end(),
                                 [&](const Json& t) { return t["id"] == id; });
    if (it == m_templates.end())
        return {Json::object(), kUnknownTemplate};
    m_templates.erase(it);
    return {Json::object(), {}};
}

// --- sample data ---

void DevisRecords::seed()
{
    // One reading of the clock serves all the samples, so their dates keep exact distances from
    // one another.
    const qint64 now = m_now();
    const Client dupont{"Martin Dupont", "martin.dupont@orange.fr", "12 rue des Lilas\n69003 Lyon",
                        "", "ct_1"};
    const Client tilleuls{"SCI Les Tilleuls", "gestion@sci-tilleuls.fr",
                          "4 avenue Foch\n69006 Lyon", "83214567800019", "ct_2"};
    const Client bernard{"Claire Bernard", "claire.bernard@gmail.com",
                         "7 chemin du Moulin\n69130 Écully", "", "ct_3"};
    const Client moreau{"Boulangerie Moreau", "contact@boulangerie-moreau.fr",
                        "31 place de la République\n69002 Lyon", "45123987600027", "ct_4"};
    const Client lefevre{"Jean-Paul Lefèvre", "jp.lefevre@free.fr",
                         "18 rue Pasteur\n69100 Villeurbanne", "", "ct_5"};
    const Client garnier{"Sophie Garnier", "sophie.garnier@laposte.net",
                         "2 impasse des Vignes\n69440 Mornant", "", "ct_6"};
    const Client parc{"Hôtel du Parc", "direction@hotelduparc-lyon.fr",
                      "55 boulevard des Belges\n69006 Lyon", "51234876500014", "ct_7"};
    const Client petit{"Garage Petit & Fils", "compta@garage-petit.fr",
                       "9 route de Vienne\n69007 Lyon", "39876543200031"};
    const Client rousseau{"Mme Odile Rousseau", "", "3 rue Victor Hugo\n69290 Craponne", ""};
    const Client fontaine{"Cabinet Fontaine Avocats", "secretariat@fontaine-avocats.fr",
                          "20 quai Saint-Antoine\n69002 Lyon", "88765432100012", "ct_9"};

    // One sample document. Dates are relative to the start, so the set looks current whenever the
    // daemon runs: the air conditioning invoice, made 45 days ago and due at -15, had 30 days to
    // be paid and is 15 days late.
    struct Seed {
        const char* type;
        const char* status;
        Client client;
        const char* objet;
        int daysAgo;
        std::optional<int> dueInDays; // from now; negative: in the past
        std::vector<Json> lignes;
        const char* notes = "";
        int originQuote = 0; // made from the n-th quote above (1-based), 0: none
    };
    // clang-format off
    const std::vector<Seed> seeds = {
        {"devis", "envoyé", dupont, "Rénovation complète de la salle de bain", 20, {},
         {line("Dépose de l'ancienne baignoire et évacuation", 1, "LS", 380, 10),
          line("Receveur de douche extra-plat 120×90", 1, "H87", 465, 10),
          line("Carrelage mural grès cérame posé", 18.5, "MTK", 68, 10),
          line("Main-d'œuvre plomberie", 14, "HUR", 52, 10)},
         "Acompte de 30 % à la commande."},
        {"devis", "facturé", tilleuls, "Remplacement de la chaudière gaz", 40, {},
         {line("Chaudière gaz à condensation 25 kW", 1, "H87", 2890, 5.5),
          line("Dépose et mise en déchetterie de l'ancienne chaudière", 1, "LS", 250, 5.5),
          line("Raccordement, mise en service et réglages", 6, "HUR", 58, 5.5)}},
        {"devis", "brouillon", bernard, "Pose de parquet chêne massif", 2, {},
         {line("Parquet chêne massif 14 mm, fourniture", 32, "MTK", 54.9, 10),
          line("Pose collée, ponçage et vitrification", 32, "MTK", 38, 10),
          line("Plinthes assorties", 26, "MTR", 9.5, 10, 5)}},
        {"devis", "envoyé", moreau, "Mise aux normes de l'installation électrique", 45, {},
         {line("Tableau électrique 3 rangées équipé", 1, "H87", 820, 20),
          line("Remplacement des prises et interrupteurs", 24, "H87", 38, 20),
          line("Main-d'œuvre électricien", 2.5, "DAY", 420, 20)}},
        {"devis", "refusé", lefevre, "Ravalement et peinture de façade", 60, {},
         {line("Échafaudage, montage et location", 1, "LS", 1450, 10),
          line("Nettoyage haute pression et traitement", 140, "MTK", 6.5, 10),
          line("Peinture façade deux couches", 140, "MTK", 24, 10)}},
        {"devis", "facturé", garnier, "Cuisine équipée sur mesure", 50, {},
         {line("Meubles de cuisine sur mesure", 1, "LS", 6400, 20),
          line("Plan de travail quartz", 4.2, "MTR", 390, 20),
          line("Pose et raccordements", 3, "DAY", 450, 20)}},
        {"devis", "accepté", fontaine, "Rénovation de l'accueil du cabinet", 15, {},
         {line("Cloison vitrée aluminium", 6.5, "MTR", 310, 20),
          line("Faux plafond acoustique", 28, "MTK", 42, 20),
          line("Peinture des murs", 54, "MTK", 19, 20)},
         "Travaux réalisables un samedi."},
        {"facture", "payée", tilleuls, "Remplacement de la chaudière gaz", 35, -5,
         {line("Chaudière gaz à condensation 25 kW", 1, "H87", 2890, 5.5),
          line("Dépose et mise en déchetterie de l'ancienne chaudière", 1, "LS", 250, 5.5),
          line("Raccordement, mise en service et réglages", 6, "HUR", 58, 5.5)},
         "",
         2},
        {"facture", "envoyée", parc, "Entretien annuel de la climatisation", 45, -15,
         {line("Contrat d'entretien, visite annuelle", 1, "LS", 690, 20),
          line("Remplacement des filtres", 12, "H87", 24.5, 20)}},
        {"facture", "envoyée", garnier, "Cuisine équipée sur mesure", 10, 20,
         {line("Meubles de cuisine sur mesure", 1, "LS", 6400, 20),
          line("Plan de travail quartz", 4.2, "MTR", 390, 20),
          line("Pose et raccordements", 3, "DAY", 450, 20)},
         "Paiement par virement à réception.",
         6},
        {"facture", "en_retard", petit, "Réfection de l'atelier : peinture des sols", 70, -40,
         {line("Préparation du support et ragréage", 210, "MTK", 12, 20),
          line("Peinture époxy deux composants", 210, "MTK", 28, 20, 10)}},
        {"facture", "envoyée", rousseau, "Réparation de fuite sous évier", 50, -20,
         {line("Déplacement", 1, "LS", 45, 10),
          line("Recherche de fuite et réparation", 1.5, "HUR", 55, 10),
          line("Siphon et flexibles", 1, "H87", 32.8, 10)}},
        {"facture", "brouillon", fontaine, "Installation de l'éclairage LED des bureaux", 1, {},
         {line("Dalles LED 60×60 4000 K", 18, "H87", 64, 20),
          line("Pose et câblage", 9, "HUR", 48, 20)}},
        {"facture", "annulée", petit, "Pose de portail coulissant", 80, -50,
         {line("Portail aluminium coulissant 4 m", 1, "H87", 3200, 20)},
         "Annulée : commande reportée par le client."},
        {"avoir", "envoyé", petit, "Geste commercial sur la réfection de l'atelier", 30, {},
         {line("Remise commerciale sur la peinture des sols", 1, "LS", 350, 20)}},
        {"avoir", "brouillon", parc, "Avoir sur filtres non posés", 3, {},
         {line("Filtres non remplacés", 2, "H87", 24.5, 20)}},
    };
    // clang-format on

    QStringList quoteIds;
    // The order of the list matters: it decides ids and numbers, and a quote must stand before the
    // invoice that refers to it, because its id is known only once it has been built.
    for (const Seed& s : seeds) {
        Json d = DevisDocument().toJson();
        const qint64 date = now - qint64(s.daysAgo) * kDay;
        d["id"] = toStd(nextId("doc"));
        d["numero"] = toStd(nextNumero(QString::fromLatin1(s.type)));
        d["type_doc"] = s.type;
        d["status"] = s.status;
        d["client_nom"] = s.client.nom;
        d["client_email"] = s.client.email;
        d["client_adresse"] = s.client.adresse;
        d["client_siret"] = s.client.siret;
        if (s.client.contactId)
            d["contact_id"] = s.client.contactId;
        d["date_unix"] = date;
        // No value gives a null due date, which differs from 0, a due date of now.
        d["echeance_unix"] = s.dueInDays ? Json(now + qint64(*s.dueInDays) * kDay) : Json();
        d["objet"] = s.objet;
        d["lignes"] = s.lignes;
        // The default rate follows the first line, so the boiler documents get 5.5; a document
        // without lines would get 20.
        d["taux_tva_defaut"] = s.lignes.empty() ? 20.0 : s.lignes.front()["taux_tva"].get<double>();
        d["notes"] = s.notes;
        // The position is 1-based and counts quotes only: 2 reads index 1, the boiler quote, and 6
        // reads index 5, the kitchen quote.
        if (s.originQuote > 0)
            d["devis_origine_id"] = toStd(quoteIds.value(s.originQuote - 1));
        d["created_at_unix"] = date;
        // Half a day after creation. The most recent sample is one day old, so no update time lies
        // in the future.
        d["updated_at_unix"] = date + kDay / 2;
        if (QLatin1String(s.type) == QLatin1String("devis"))
            quoteIds << JsonUtil::textOr(d, "id");
        store(d);
    }
}

// Runs after seed and draws from the same id counter, so template ids continue after those of the
// documents.
void DevisRecords::seedTemplates()
{
    const qint64 now = m_now();
    // Appends a template at the end of the list, whereas saveTemplate inserts at the front;
    // templates saved during the run therefore appear before these.
    const auto add = [&](const char* name, const char* type, const char* objet,
                         std::vector<Json> lignes, const char* notes, int validite, double taux) {
        Json t = DevisTemplate().toJson();
        t["id"] = toStd(nextId("tpl"));
        t["name"] = name;
        t["type_doc"] = type;
        t["objet"] = objet;
        t["lignes"] = lignes;
        t["notes"] = notes;
        t["validite_jours"] = validite;
        t["taux_tva_defaut"] = taux;
        // Both samples are dated 90 days back, older than any sample document.
        t["created_at_unix"] = now - 90 * kDay;
        t["updated_at_unix"] = now - 90 * kDay;
        m_templates.push_back(t);
    };
    // The last two arguments are the validity in days and the default VAT rate: 30 days and 10 %
    // here.
    add("Entretien chaudière annuel", "devis", "Entretien annuel de chaudière gaz",
        {line("Visite d'entretien et attestation", 1, "LS", 120, 10),
         line("Ramonage du conduit", 1, "H87", 65, 10)},
        "Intervention sous 15 jours.", 30, 10);
    add("Peinture d'une pièce", "devis", "Mise en peinture d'une pièce",
        {line("Protection et préparation des supports", 1, "LS", 180, 10),
         line("Peinture murs et plafond, deux couches", 40, "MTK", 22, 10)},
        "", 45, 10);
}
