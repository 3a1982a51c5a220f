/*
 * Keeps procedures as JSON objects in one array and serves the four "memory.*" methods on it. The
 * constructor settles the clock, then fills the array with samples through add(). Requests reach
 * handle() through the handlers set by install(); it validates the parameters, looks entries up
 * with find() and returns a result or an error text. The array order is the order of the list
 * reply, with new entries at the front. Ids come from a counter that only grows, so a deleted id
 * is not given again.
 */
#include "procedure_store.h"

#include "support/daemon_peer.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString kUnknown = QStringLiteral("Procédure introuvable");
const QString kNoId = QStringLiteral("Paramètre \"id\" manquant");
// Counted in UTF-16 units, as QString does, and without the ellipsis that previewOf() adds.
constexpr qsizetype kPreviewLength = 140;

} // namespace

ProcedureStore::ProcedureStore(std::function<qint64()> now) : m_now(std::move(now))
{
    // The clock has to be set before the first add(), which calls it to date the sample; calling
    // an empty std::function throws.
    if (!m_now)
        m_now = [] { return QDateTime::currentSecsSinceEpoch(); };

    // The last argument is the age in seconds, here 25 minutes. The samples go from the most
    // recent to the oldest (40 days), which agrees with handle() putting new entries first.
    add("Processus de facturation client", "Facturation", {"facture", "client", "délai"},
        "## Étapes\n"
        "1. Créer la facture dès la fin du chantier, à partir du devis signé\n"
        "2. Vérifier les mentions obligatoires (SIRET, TVA, pénalités de retard)\n"
        "3. Envoyer la facture par e-mail avec le PDF en pièce jointe\n"
        "4. Relancer à J+30 si elle est impayée, puis à J+45 par téléphone\n\n"
        "## Règles\n"
        "- Délai de paiement : 30 jours\n"
        "- Escompte : 2 % si paiement comptant\n"
        "- Acompte de 30 % demandé pour tout chantier au-delà de 5 000 € HT\n",
        25 * 60);
    add("Relance des devis sans réponse", "Commercial", {"devis", "relance"},
        "## Quand relancer\n"
        "- Premier rappel 8 jours après l'envoi du devis\n"
        "- Second rappel à 15 jours, en proposant un rendez-vous sur place\n\n"
        "## Ton\n"
        "Courtois et bref : rappeler le projet, la date de validité du devis et "
        "proposer d'ajuster les options si le budget pose problème.\n",
        3 * 3600);
    add("Accueil d'un nouveau client", "Onboarding", {"client", "premier rendez-vous", "fiche"},
        "## À faire au premier contact\n"
        "1. Créer la fiche dans le CRM avec l'adresse du chantier\n"
        "2. Noter la source du contact (bouche-à-oreille, site, salon)\n"
        "3. Fixer une visite technique sous 7 jours\n"
        "4. Envoyer la plaquette et les références de chantiers similaires\n",
        2 * 86400);
    add("Commande de matériaux", "Logistique", {"fournisseur", "commande", "stock"},
        "## Procédure\n"
        "1. Vérifier le stock de l'atelier avant toute commande\n"
        "2. Demander deux prix au-delà de 1 000 € HT\n"
        "3. Commander chez Bois & Matériaux Rhône pour le bois massif\n"
        "4. Faire livrer sur chantier quand l'accès le permet, sinon à l'atelier\n\n"
        "> Contrôler chaque livraison à réception et signaler les écarts sous 48 h.\n",
        5 * 86400);
    add("Traitement d'une réclamation", "Support client", {"réclamation", "SAV", "garantie"},
        "## Étapes\n"
        "1. Accuser réception sous 24 h\n"
        "2. Prendre des photos et planifier un passage\n"
        "3. Distinguer ce qui relève de la garantie de parfait achèvement\n"
        "4. Confirmer par écrit la solution retenue et son délai\n",
        12 * 86400);
    add("Clôture mensuelle pour le comptable", "Administratif", {"comptabilité", "TVA"},
        "## Avant le 5 du mois\n"
        "- Exporter les factures et les avoirs du mois\n"
        "- Joindre les justificatifs d'achats du coffre\n"
        "- Pointer les encaissements de la trésorerie\n"
        "- Envoyer le tout au cabinet comptable\n",
        40 * 86400);
}

// Appends at the end, unlike "memory.save", so the samples keep the order in which the constructor
// lists them. The date is the current time less the given age, which keeps the samples recent
// whenever the daemon starts.
void ProcedureStore::add(const char* name, const char* category,
                         std::initializer_list<const char*> tags, const char* content,
                         qint64 ageSeconds)
{
    Json list = Json::array();
    for (const char* tag : tags)
        list.push_back(tag);
    m_procedures.push_back(Json{{"id", "proc_" + std::to_string(m_nextId++)},
                                {"name", name},
                                {"category", category},
                                {"tags", list},
                                {"content", content},
                                {"updated_at", m_now() - ageSeconds}});
}

// Works line by line: the leading Markdown marker is removed, blank lines are skipped, and the
// rest is joined with " · ". For example "## Règles", an empty line and "- Délai : 30 jours" give
// "Règles · Délai : 30 jours".
QString ProcedureStore::previewOf(const QString& content)
{
    // The anchor limits the removal to one marker at the start of the line, so dashes and figures
    // further on stay. Being static, the expression is built once.
    static const QRegularExpression markers(QStringLiteral("^\\s*(#+|>|[-*]|\\d+\\.)\\s*"));
    QStringList lines;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        const QString plain = QString(line).remove(markers).trimmed();
        if (!plain.isEmpty())
            lines << plain;
    }
    QString text = lines.join(QStringLiteral(" · "));
    if (text.size() > kPreviewLength)
        text = text.left(kPreviewLength).trimmed() + QStringLiteral("…");
    return text;
}

void ProcedureStore::install(DaemonPeer& peer)
{
    installStore(
        peer, {"memory.list", "memory.get", "memory.save", "memory.delete"},
        [this](const QString& method, const Json& params) { return handle(method, params); });
}

// The pointer leads into the array itself, so the caller can edit the entry in place. It is no
// longer valid once an entry is inserted or erased.
Json* ProcedureStore::find(const std::string& id)
{
    for (Json& procedure : m_procedures) {
        if (procedure["id"] == id)
            return &procedure;
    }
    return nullptr;
}

// The list and save branches come before the id check because a list has no id and a save may omit
// it. Get and delete share the lookup that follows.
ProcedureStore::Outcome ProcedureStore::handle(const QString& method, const Json& params)
{
    if (!params.is_object())
        return {Json::object(), QStringLiteral("Paramètres invalides")};
    if (method == QLatin1String("memory.list")) {
        Json list = Json::array();
        for (const Json& p : m_procedures) {
            // A copy, so that removing the content from the list entry leaves the stored procedure
            // whole.
            Json entry = p;
            entry.erase("content");
            entry["preview"] = toStd(previewOf(fromStd(p["content"].get<std::string>())));
            list.push_back(std::move(entry));
        }
        return {Json{{"procedures", list}}, {}};
    }
    if (method == QLatin1String("memory.save")) {
        const auto name = textParam(params, "name");
        const auto content = textParam(params, "content");
        const auto category = textParam(params, "category");
        const auto tags = params.find("tags");
        // Missing tags are accepted, and so is an empty array; a value that is not an array, or an
        // array with one entry that is not text, is refused.
        const bool tagsOk =
            tags == params.end() ||
            (tags->is_array() &&
             std::all_of(tags->begin(), tags->end(), [](const Json& t) { return t.is_string(); }));
        // The name must not be empty, whereas the content is only tested for presence.
        if (!name || name->empty() || !content || !tagsOk)
            return {Json::object(),
                    QStringLiteral("Paramètres invalides : name, content et tags attendus")};
        // These five fields are rebuilt in full on each save. An update that omits the category or
        // the tags therefore resets them to "Général" and an empty array instead of keeping the
        // old values.
        Json fields{{"name", *name},
                    {"category", category && !category->empty() ? *category : "Général"},
                    {"tags", tags == params.end() ? Json::array() : *tags},
                    {"content", *content},
                    {"updated_at", m_now()}};
        // The mere presence of "id" makes this an update. An id that is unknown or not usable as
        // text is an error and never creates a procedure.
        if (params.contains("id")) {
            const auto id = textParam(params, "id");
            Json* existing = id ? find(*id) : nullptr;
            if (!existing)
                return {Json::object(), kUnknown};
            // Overwriting key by key keeps the id and the place in the list; only the date shows
            // that the entry changed.
            for (auto& [key, value] : fields.items())
                (*existing)[key] = value;
            return {Json{{"id", *id}}, {}};
        }
        const std::string id = "proc_" + std::to_string(m_nextId++);
        Json procedure{{"id", id}};
        for (auto& [key, value] : fields.items())
            procedure[key] = value;
        // Inserted at the front so that the newest procedure is listed first.
        m_procedures.insert(m_procedures.begin(), std::move(procedure));
        return {Json{{"id", id}}, {}};
    }

    const QString id = JsonUtil::textOr(params, "id");
    if (id.isEmpty())
        return {Json::object(), kNoId};
    Json* procedure = find(toStd(id));
    if (!procedure)
        return {Json::object(), kUnknown};
    if (method == QLatin1String("memory.get"))
        return {*procedure, {}};
    if (method == QLatin1String("memory.delete")) {
        // find() gives a pointer, but erase() needs an iterator, hence the second search. The loop
        // must stop after the erase, which invalidates the iterator.
        for (auto it = m_procedures.begin(); it != m_procedures.end(); ++it) {
            if ((*it)["id"] == toStd(id)) {
                m_procedures.erase(it);
                break;
            }
        }
        return {Json::object(), {}};
    }
    return {Json::object(), QStringLiteral("Méthode inconnue")};
}
