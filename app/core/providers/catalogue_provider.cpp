/*
 * Fetches the priced items from the daemon, checks and sorts them, and sends the user's changes.
 * Adding, updating and deleting go through _change, which awaits a full loadItems after an "ok",
 * so the list is replaced by what the daemon reports and not edited in place. Operations may
 * overlap: m_running counts them between _begin and _end, which must be called in pairs. After a
 * wait, a QPointer tells whether the holder still exists, and a load also compares the account
 * epoch and the uid before it changes the list or the error.
 */
#include "catalogue_provider.h"

#include "core/log.h"
#include "core/models/wire_read.h"
#include "core/platform/identity_service.h"
#include "core/providers/daemon_provider.h"
#include "core/request_error.h"

#include <QPointer>
#include <algorithm>

namespace {

const QString kNotConnected = QStringLiteral("Daemon non connecté");
const QString kBadFormat = QStringLiteral("Format de réponse invalide");
const QString kUnknownError = QStringLiteral("Erreur inconnue");

// The values double as positions in kKeys and in the seen array of fromJson, so the order here and
// in kKeys must stay the same. KeyCount comes last because it sizes both arrays.
enum Key {
    Id,
    TypePrestation,
    Nom,
    Description,
    PrixUnitaireHt,
    TvaTaux,
    Unite,
    CreatedAtUnix,
    UpdatedAtUnix,
    KeyCount
};
constexpr std::string_view kKeys[KeyCount] = {"id",          "type_prestation",  "nom",
                                              "description", "prix_unitaire_ht", "tva_taux",
                                              "unite",       "created_at_unix",  "updated_at_unix"};
// The keys an item cannot do without.
constexpr Key kRequired[] = {Id, Nom, PrixUnitaireHt, TvaTaux, Unite, CreatedAtUnix, UpdatedAtUnix};

// A whole JSON number: 12.0 is not one.
void requireInteger(const Json& value, std::string_view key)
{
    if (!value.is_number_integer())
        WireRead::fail(key, "entier", value);
}

bool isOk(const Json& reply)
{
    // Only the exact text "ok" passes. A reply that is no object, or has no "status", gives end()
    // and counts as a refusal. The kind is tested before get_ref, which throws on anything but a
    // string.
    const auto it = reply.find("status");
    return it != reply.end() && it->is_string() && it->get_ref<const std::string&>() == "ok";
}

// "error"."message" of a reply that did not fail the request, if it is text.
QString replyErrorMessage(const Json& reply)
{
    // A refusal carrying {"error": {"message": "Nom vide"}} gives "Nom vide"; one without "error",
    // or with an empty message, gives kUnknownError, so the caller gets a text to show in both
    // cases.
    const auto error = reply.find("error");
    if (error != reply.end() && error->is_object()) {
        const QString message = JsonUtil::textOr(*error, "message");
        if (!message.isEmpty())
            return message;
    }
    return kUnknownError;
}

Json itemParams(const CatalogueDraft& draft, bool descriptionAsEmpty)
{
    Json item = Json::object();
    item["type_prestation"] = toStd(draft.typePrestation);
    item["nom"] = toStd(draft.nom);
    // Without a description an addition sends null and an update sends "", which is how an update
    // clears the old text. A description that is present but empty goes out as "" in both cases.
    if (draft.description)
        item["description"] = toStd(*draft.description);
    else if (descriptionAsEmpty)
        item["description"] = "";
    else
        item["description"] = nullptr;
    item["prix_unitaire_ht"] = draft.prixUnitaireHt;
    item["tva_taux"] = draft.tvaTaux;
    item["unite"] = toStd(draft.unite);
    return item;
}

Json idParams(const QString& id)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    return params;
}

} // namespace

// --- the item ---

CatalogueItem CatalogueItem::fromJson(const Json& object)
{
    CatalogueItem item;
    bool seen[KeyCount] = {};
    const auto read = [&item, &seen](int index, std::string_view key, const Json& v) {
        seen[index] = true;
        switch (index) {
        case Id:
            item.m_id = WireRead::text(v, key);
            break;
        case TypePrestation:
            item.m_typePrestation = WireRead::text(v, key);
            break;
        case Nom:
            item.m_nom = WireRead::text(v, key);
            break;
        case Description:
            item.m_description = WireRead::text(v, key);
            break;
        case PrixUnitaireHt:
            item.m_prixUnitaireHt = WireRead::number(v, key);
            break;
        case TvaTaux:
            item.m_tvaTaux = WireRead::number(v, key);
            break;
        case Unite:
            item.m_unite = WireRead::text(v, key);
            break;
        case CreatedAtUnix:
        case UpdatedAtUnix:
            requireInteger(v, key);
            break;
        }
    };
    WireRead::forEachMember(object, "(article)", kKeys, KeyCount, read);
    // A missing key never reaches the reader above, so absence can only be found once all members
    // have been read. The two keys left out of kRequired keep their defaults when absent:
    // "service" for the type and no value for the description.
    for (const Key key : kRequired) {
        if (!seen[key])
            WireRead::fail(kKeys[key], "membre requis", Json());
    }
    return item;
}

// --- the holder ---

CatalogueProvider::CatalogueProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    // Taken before the signal is connected, so that a first token event for the same account
    // counts as a renewal and not as a change of account.
    m_uid = currentUid();
    if (IdentityService* identity = IdentityService::instance()) {
        connect(identity, &IdentityService::idTokenChanged, this,
                &CatalogueProvider::_onIdTokenChanged);
    }
    if (m_daemon.isConnected())
        loadItems();
    connect(&m_daemon, &DaemonProvider::toolDoneEvents, this, &CatalogueProvider::_onToolDone);
}

CatalogueProvider::~CatalogueProvider() = default;

std::optional<CatalogueItem> CatalogueProvider::item(const QString& id) const
{
    // The result is a copy, so it stays valid when a reload replaces m_items. Should an id occur
    // twice, the first in name order wins.
    for (const CatalogueItem& i : m_items) {
        if (i.id() == id)
            return i;
    }
    return std::nullopt;
}

bool CatalogueProvider::isCatalogueTool(const QString& tool)
{
    return tool == QLatin1String("catalogue_add_item") ||
           tool == QLatin1String("catalogue_update_item") ||
           tool == QLatin1String("catalogue_delete_item");
}

void CatalogueProvider::sortByName(QList<CatalogueItem>& items)
{
    // Each name is lower-cased once here, not at every comparison. "Zinc", "étude" and "Bois" come
    // out as Bois, Zinc, étude, because "é" has a higher code value than "z"; names equal apart
    // from case keep the daemon's order.
    QList<std::pair<QString, CatalogueItem>> keyed;
    keyed.reserve(items.size());
    for (CatalogueItem& i : items)
        keyed.append({i.nom().toLower(), std::move(i)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    items.clear();
    for (auto& [key, i] : keyed)
        items.append(std::move(i));
}

QString CatalogueProvider::currentUid()
{
    IdentityService* identity = IdentityService::instance();
    return identity ? identity->currentUid() : QString();
}

void CatalogueProvider::_onIdTokenChanged()
{
    const QString uid = currentUid();
    if (uid != m_uid) {
        // Whatever is on its way belongs to the account that left.
        m_uid = uid;
        // The uid alone would not do: if account A leaves, B comes and A returns while a load is
        // running, the uid matches again but the epoch has grown by two, so the old reply is
        // dropped.
        ++m_accountEpoch;
        m_items.clear();
        Q_EMIT changed();
    }
    if (!uid.isEmpty() && m_daemon.isConnected())
        loadItems();
}

void CatalogueProvider::_onToolDone(const QString& tool)
{
    if (isCatalogueTool(tool))
        loadItems();
}

void CatalogueProvider::_begin()
{
    // A counter and not a flag, because operations nest: a successful change holds 1, its reload
    // raises it to 2, and isLoading turns false only when both have ended. The error is cleared
    // here, so a failure must be stored after this call.
    ++m_running;
    m_error.reset();
    Q_EMIT changed();
}

void CatalogueProvider::_end()
{
    --m_running;
    Q_EMIT changed();
}

QCoro::Task<> CatalogueProvider::loadItems()
{
    if (!m_daemon.isConnected())
        co_return;
    QPointer<CatalogueProvider> self(this);
    const quint64 epoch = m_accountEpoch;
    const QString uid = currentUid();
    _begin();

    std::optional<QList<CatalogueItem>> loaded;
    // Stands for a reply that arrives but is not "ok" or has no "result" array; an exception
    // replaces it with its own text.
    QString failure = kBadFormat;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("catalogue.list"), Json::object());
        const auto result = reply.find("result");
        if (isOk(reply) && result != reply.end() && result->is_array()) {
            QList<CatalogueItem> items;
            items.reserve(qsizetype(result->size()));
            // The list is built apart from m_items. One item that does not read throws out of the
            // loop, so the whole reply is refused and the shown list stays as it was.
            for (const Json& element : *result)
                items.append(CatalogueItem::fromJson(element));
            sortByName(items);
            loaded = std::move(items);
        }
    } catch (const std::exception& e) {
        failure = RequestError::textOf(e);
    }
    if (!self)
        co_return;
    // The link may fail the request while the account is leaving, before
    // the token event reaches this holder: the uid tells.
    if (epoch == m_accountEpoch && uid == currentUid()) {
        if (loaded)
            m_items = std::move(*loaded);
        else {
            m_error = failure;
            Log::line(u"CatalogueProvider",
                      QStringLiteral("Chargement impossible : ") + Log::excerpt(failure));
        }
    }
    // Runs for a dropped reply too; otherwise m_running would stay above zero and isLoading would
    // remain true.
    _end();
}

QCoro::Task<bool> CatalogueProvider::_change(const QString& methodName, const Json& request)
{
    // Copied before the first suspension: the caller's values may be gone by then.
    const QString method = methodName;
    const Json params = request;
    // Offline, the operation ends before _begin, so m_running is untouched and the error is set
    // and announced by hand.
    if (!m_daemon.isConnected()) {
        m_error = kNotConnected;
        Q_EMIT changed();
        co_return false;
    }
    QPointer<CatalogueProvider> self(this);
    _begin();
    std::optional<QString> failure;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(method, params);
        if (!isOk(reply))
            failure = replyErrorMessage(reply);
    } catch (const std::exception& e) {
        failure = RequestError::textOf(e);
    }
    if (!self)
        co_return !failure;
    // The caller gets true only after the reload has ended. A reload that fails leaves its text in
    // m_error, yet the result stays true, since the change itself was accepted.
    if (!failure)
        co_await loadItems();
    else {
        m_error = failure;
        Log::line(u"CatalogueProvider",
                  QStringLiteral("%1 refusé : %2").arg(method, Log::excerpt(*failure)));
    }
    // The reload has suspended as well, so the holder is checked again before _end. The result is
    // read from a local of the coroutine, which outlives the holder.
    if (!self)
        co_return !failure;
    _end();
    co_return !failure;
}

QCoro::Task<bool> CatalogueProvider::addItem(const CatalogueDraft& draft)
{
    // This function is no coroutine, so params dies when it returns. That works because a QCoro
    // task starts at once and _change copies its arguments before it first suspends; updateItem
    // and deleteItem rely on the same order.
    Json params = Json::object();
    params["item"] = itemParams(draft, false);
    return _change(QStringLiteral("catalogue.add"), params);
}

QCoro::Task<bool> CatalogueProvider::updateItem(const QString& id, const CatalogueDraft& draft)
{
    Json params = idParams(id);
    params["item"] = itemParams(draft, true);
    return _change(QStringLiteral("catalogue.update"), params);
}

QCoro::Task<bool> CatalogueProvider::deleteItem(const QString& id)
{
    return _change(QStringLiteral("catalogue.delete"), idParams(id));
}
