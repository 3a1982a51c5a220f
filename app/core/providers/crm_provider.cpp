/*
 * Holds the contacts, searches and sorts them for a filtered model, and manages a daily reminder
 * task in the daemon's scheduler. A "crm.list" reply becomes contacts, then lowered search keys,
 * then an order, then the rows given to m_filteredModel. Keys and order refer to contacts by
 * index, so _setContacts renews them with each new list. Create, update, delete and interaction
 * calls go through _change, which reloads the list after a success. The reminder's task id and
 * time are stored per account in Preferences, and the Async methods wrap the coroutines for QML.
 */
#include "crm_provider.h"

#include "core/json_document.h"
#include "core/json_variant.h"
#include "core/log.h"
#include "core/lower_case.h"
#include "core/models/list_read.h"
#include "core/models/reply_shape.h"
#include "core/models/wire_read.h"
#include "core/parallel_chunks.h"
#include "core/platform/identity_service.h"
#include "core/platform/preferences.h"
#include "core/providers/daemon_provider.h"
#include "core/release_off_thread.h"
#include "core/request_error.h"

#include <QPointer>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Contacts a thread lowers for the search at a time.
constexpr size_t kKeysChunk = 512;

// A flood of unreadable contacts is counted, not written out one by one.
constexpr int kSkippedContactsLogged = 5;

QString failureText(const std::exception& e)
{
    return RequestError::messageOf(e);
}

void logLine(const QString& text)
{
    Log::line(u"CrmProvider", text);
}

// Built outside the co_await expression: GCC 12 cannot compile a braced
// JSON initialiser there.
Json idParams(const char* key, const QString& id)
{
    Json params = Json::object();
    params[key] = toStd(id);
    return params;
}

// An empty list gives [] and not null, because the value starts as an array. In an update this is
// how all tags are removed.
Json tagsJson(const QStringList& tags)
{
    Json out = Json::array();
    for (const QString& t : tags)
        out.push_back(toStd(t));
    return out;
}

// The length is tested besides the parse, since the text is later pasted into the schedule as it
// stands: "08:30" passes, "8:30" has only four characters, and "24:00" is no valid time.
bool isReminderTime(const QString& time)
{
    return time.size() == 5 && QTime::fromString(time, QStringLiteral("HH:mm")).isValid();
}

// The record for QML, or null.
QCoro::Task<QVariant> contactForQml(QCoro::Task<std::optional<CrmContact>> task)
{
    const std::optional<CrmContact> contact = co_await std::move(task);
    co_return contact ? QVariant::fromValue(*contact) : QVariant::fromValue(nullptr);
}

// The task is taken by value, so the wrapper's frame keeps the running operation alive until it
// has its answer.
QCoro::Task<QVariant> boolForQml(QCoro::Task<bool> task)
{
    co_return QVariant(co_await std::move(task));
}

// Lets a form refused before any request answer QML in the same way as a request that failed: a
// task that yields false.
QCoro::Task<QVariant> falseForQml()
{
    co_return QVariant(false);
}

// A missing id or an element that is no object comes back from simdjson as an error code, so the
// label falls to "?" without throwing while a bad record is being logged.
QString contactIdForLog(const JsonElement& element)
{
    JsonElement id;
    if (element["id"].get(id) == simdjson::SUCCESS)
        if (const auto text = JsonUtil::textOf(id))
            return Log::excerpt(JsonUtil::qstring(*text), 60);
    return QStringLiteral("?");
}

// The string test guards get<std::string>(), which throws on another type.
QString contactIdForLog(const Json& element)
{
    if (element.is_object()) {
        const auto id = element.find("id");
        if (id != element.end() && id->is_string())
            return Log::excerpt(QString::fromStdString(id->get<std::string>()), 60);
    }
    return QStringLiteral("?");
}

} // namespace

// enableReminder sends this text as the "prompt" of the scheduled task. It names the tool
// crm_list_followups and the seven-day window, so a change to either has to be made here as well.
const QString CrmProvider::kReminderPrompt = QStringLiteral(
    "Utilise l'outil crm_list_followups pour lister les contacts à relancer dans les 7 prochains "
    "jours. Pour chaque contact trouvé, indique son nom, son entreprise et la date de relance "
    "prévue. Si aucun contact n'est à relancer, dis-le brièvement.");

CrmProvider::CrmProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon), m_filteredModel(this),
      m_account(this, [this] { _onAccountChanged(); }),
      m_list(this, daemon,
             {[this](quint64 epoch) { return _listOnce(epoch); },
              [this] { return m_contacts.isEmpty(); }, [this] { _clearContacts(); },
              [this](bool) { Q_EMIT changed(); }})
{
    // The stored reminder is read once the event loop runs, after construction has finished,
    // whereas the first load of the contacts is started right away.
    QTimer::singleShot(0, this, &CrmProvider::_loadReminderPrefs);
    refresh();
}

CrmProvider::~CrmProvider() = default;

void CrmProvider::dispose()
{
    m_list.dispose();
}

// --- the list ---

namespace {

// The first four UTF-16 units of `text`, the first in the high bits, zeros
// past its end: two texts whose values differ are in the order of the texts.
quint64 leadingUnits(QStringView text)
{
    quint64 units = 0;
    for (qsizetype i = 0; i < 4; ++i)
        units = (units << 16) | (i < text.size() ? text[i].unicode() : 0u);
    return units;
}

// CrmContact::displayName() lowered, appended to `out` with no text built
// for it: lowering keeps what is blank blank, so trimming after it trims the
// same characters.
void appendLoweredDisplayName(QString& out, const CrmContact& c)
{
    const qsizetype start = out.size();
    LowerCase::appendTo(out, c.firstName());
    out.append(QLatin1Char(' '));
    LowerCase::appendTo(out, c.lastName());
    qsizetype end = out.size();
    while (end > start && out.at(end - 1).isSpace())
        --end;
    qsizetype begin = start;
    while (begin < end && out.at(begin).isSpace())
        ++begin;
    // The tail is cut first: `begin` and `end` were measured on the untrimmed text, and removing
    // the head first would shift the position of the end.
    out.truncate(end);
    out.remove(start, begin - start);
    if (begin == end)
        LowerCase::appendTo(out, c.company());
}

// Shared by both JSON types so that they skip the same records. At most kSkippedContactsLogged
// records are described one by one, while the total line and `skipped` use the full count.
template <class Value>
QList<CrmContact> readContacts(const Value& reply, int* skipped)
{
    const auto& list = ReplyShape::list(ReplyShape::result(reply), "contacts");
    ListRead::Skipped<Value> bad;
    QList<CrmContact> contacts =
        ListRead::readable<CrmContact>(list, bad, size_t(kSkippedContactsLogged));
    for (const auto& record : bad.first)
        logLine(QStringLiteral("Contact illisible ignoré (%1) : %2")
                    .arg(contactIdForLog(record.element), QString::fromStdString(record.failure)));
    if (bad.count > 0)
        logLine(QStringLiteral("%1 contact(s) illisible(s) ignoré(s) sur %2")
                    .arg(bad.count)
                    .arg(WireRead::sizeOf(list)));
    if (skipped)
        *skipped = bad.count;
    return contacts;
}

} // namespace

QList<CrmContact> CrmProvider::contactsOfReply(const Json& reply, int* skipped)
{
    return readContacts(reply, skipped);
}

QList<CrmContact> CrmProvider::contactsOfReply(const JsonUtil::Document& reply, int* skipped)
{
    return readContacts(reply.root(), skipped);
}

// The loader behind m_list. A failure is only logged, and the contacts already held stay in place,
// because nothing is replaced before a reply has been read.
QCoro::Task<> CrmProvider::_listOnce(quint64 epoch)
{
    QPointer<CrmProvider> self(this);
    try {
        const JsonUtil::Document reply =
            co_await m_daemon.sendMcpRequestDocument(QStringLiteral("crm.list"), Json::object());
        // `self` comes first: after the wait m_list may only be read if the object still exists.
        if (!self || !m_list.isCurrent(epoch))
            co_return; // another account owns the list now
        applyListReply(reply);
    } catch (const std::exception& e) {
        if (self)
            logLine(QStringLiteral("Erreur refresh : ") + failureText(e));
    }
}

// The reply is read completely before _setContacts is called, so an exception from the reading
// leaves contacts, keys and model as they were.
void CrmProvider::applyListReply(const Json& reply)
{
    _setContacts(contactsOfReply(reply));
    // ListRefresh notifies at the end of the load; outside a load, say it here.
    if (!m_list.isLoading())
        Q_EMIT changed();
}

void CrmProvider::applyListReply(const JsonUtil::Document& reply)
{
    _setContacts(contactsOfReply(reply));
    // ListRefresh notifies at the end of the load; outside a load, say it here.
    if (!m_list.isLoading())
        Q_EMIT changed();
}

// Builds the single text searched for a contact: display name, company, email and tags, each ended
// by a zero character. A search for "ana roy" matches across the space of the name, but the zeros
// keep ordinary typed text from matching across two fields.
CrmProvider::SearchKeys CrmProvider::_searchKeysOf(const CrmContact& c)
{
    qsizetype length = c.firstName().size() + c.lastName().size() + 2 * c.company().size() +
                       c.email().size() + 4;
    for (const QString& t : c.tags())
        length += t.size() + 1;
    // One text a contact, each part lowered as it is appended.
    SearchKeys k;
    k.lowered.reserve(length);
    appendLoweredDisplayName(k.lowered, c);
    // Marks the end of the display name inside the combined text, so it has to be taken before the
    // first zero is appended.
    k.nameLength = k.lowered.size();
    k.lowered.append(QChar(0));
    LowerCase::appendTo(k.lowered, c.company());
    k.lowered.append(QChar(0));
    LowerCase::appendTo(k.lowered, c.email());
    k.lowered.append(QChar(0));
    for (const QString& t : c.tags()) {
        LowerCase::appendTo(k.lowered, t);
        k.lowered.append(QChar(0));
    }
    return k;
}

// The one place where the contacts are replaced. Order of the steps matters: the cached order is
// invalidated, the keys are built for the new list, and only then is the model refreshed, since
// filtering reads both by contact index.
void CrmProvider::_setContacts(QList<CrmContact> contacts)
{
    m_contacts = std::move(contacts);
    // Comparing sizes would not reveal a new list of the same length, so the key is emptied to
    // force a new sort.
    m_orderKey.clear();
    std::vector<SearchKeys> keys(size_t(m_contacts.size()));
    // Each index writes only its own slot of a vector that already has its final size, so the
    // chunks need no lock. `keys` is moved away right after, which relies on the whole run being
    // over when the call returns.
    ParallelChunks::run(keys.size(), kKeysChunk, [this, &keys](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            keys[i] = _searchKeysOf(m_contacts.at(qsizetype(i)));
    });
    releaseOffThread(std::exchange(m_keys, std::move(keys)));
    _updateFilteredModel();
}

void CrmProvider::_clearContacts()
{
    _setContacts({});
}

// Returns contact indices in the chosen order and caches them, so typing in the search field
// filters again without sorting again. The reference points to the cached member and is only good
// until the next sort.
const std::vector<int>& CrmProvider::_sortedOrder() const
{
    // An unknown sort key is treated as "name"; without this mapping it would be cached under its
    // own text.
    const QString key = m_sortOrder == QLatin1String("last_contact") ||
                                m_sortOrder == QLatin1String("followup")
                            ? m_sortOrder
                            : QStringLiteral("name");
    if (m_orderKey == key && m_order.size() == size_t(m_contacts.size()))
        return m_order;
    m_order.resize(size_t(m_contacts.size()));
    std::iota(m_order.begin(), m_order.end(), 0);
    if (key == QLatin1String("last_contact")) {
        // Most recent first. A contact without a date counts as 0 and so comes after those with a
        // later date; the stable sort leaves equal dates in the order of the reply.
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
            return m_contacts.at(a).lastContactUnix().value_or(0) >
                   m_contacts.at(b).lastContactUnix().value_or(0);
        });
    } else if (key == QLatin1String("followup")) {
        // Earliest follow-up first, contacts without one at the end. Two contacts without a date
        // compare as equal both ways, as a sort comparison requires, and keep their order.
        std::stable_sort(m_order.begin(), m_order.end(), [this](int a, int b) {
            const std::optional<qint64> fa = m_contacts.at(a).nextFollowupUnix();
            const std::optional<qint64> fb = m_contacts.at(b).nextFollowupUnix();
            if (fa && fb)
                return *fa < *fb;
            return fa.has_value() && !fb.has_value();
        });
    } else {
        // Code unit by code unit: an accented first letter sorts after "z".
        // The first four units, packed, settle most comparisons without
        // reading the texts; equal ones leave it to the texts.
        std::vector<quint64> leading(m_keys.size());
        // The keys are lowered already, so case plays no part. "élodie" starts with 0x00E9 and
        // "zoe" with 0x007A, which puts "zoe" first.
        for (size_t i = 0; i < leading.size(); ++i)
            leading[i] = leadingUnits(m_keys[i].name());
        std::stable_sort(m_order.begin(), m_order.end(), [this, &leading](int a, int b) {
            if (leading[size_t(a)] != leading[size_t(b)])
                return leading[size_t(a)] < leading[size_t(b)];
            return m_keys[size_t(a)].name() < m_keys[size_t(b)].name();
        });
    }
    m_orderKey = key;
    return m_order;
}

// Walks the sorted indices and keeps those that pass, so the result needs no sort of its own.
// Status and text must both match; an empty search lets each text through.
std::vector<int> CrmProvider::_filteredRows() const
{
    const std::vector<int>& order = _sortedOrder();
    std::vector<int> rows;
    rows.reserve(order.size());
    // Lowered once, outside the loop, with the same LowerCase functions that built the keys; a
    // different lowering could miss matches.
    const QString query = LowerCase::of(m_searchQuery);
    for (const int i : order) {
        const CrmContact& c = m_contacts.at(i);
        if (m_filterStatus && c.status() != *m_filterStatus)
            continue;
        if (!query.isEmpty()) {
            // The phone as stored; the other texts lower-cased.
            if (!m_keys[size_t(i)].lowered.contains(query) && !c.phone().contains(m_searchQuery))
                continue;
        }
        rows.push_back(i);
    }
    return rows;
}

QList<CrmContact> CrmProvider::filtered() const
{
    const std::vector<int> rows = _filteredRows();
    QList<CrmContact> out;
    out.reserve(qsizetype(rows.size()));
    for (const int i : rows)
        out.append(m_contacts.at(i));
    return out;
}

// Must follow each change of contacts, search, status or sort order, because the model is given
// computed rows and not the criteria.
void CrmProvider::_updateFilteredModel()
{
    m_filteredModel.setRows(m_contacts, _filteredRows());
}

// The text is stored as typed: the phone comparison uses it unchanged, and _filteredRows derives
// the lowered form.
void CrmProvider::setSearch(const QString& text)
{
    m_searchQuery = text;
    _updateFilteredModel();
    Q_EMIT changed();
}

void CrmProvider::setFilterStatus(const std::optional<QString>& status)
{
    m_filterStatus = status;
    _updateFilteredModel();
    Q_EMIT changed();
}

void CrmProvider::setSortOrder(const QString& key)
{
    m_sortOrder = key;
    _updateFilteredModel();
    Q_EMIT changed();
}

// QML's entry to setFilterStatus: null and the empty string both mean no filter, so an empty
// status cannot be selected from there.
void CrmProvider::setStatusFilter(const QVariant& status)
{
    const QString text = status.isNull() ? QString() : status.toString();
    setFilterStatus(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

QVariantList CrmProvider::contactsForQml() const
{
    QVariantList out;
    out.reserve(m_contacts.size());
    for (const CrmContact& c : m_contacts)
        out.append(QVariant::fromValue(c));
    return out;
}

// QML receives null when there is no filter; a default QVariant would arrive as undefined instead.
QVariant CrmProvider::filterStatusForQml() const
{
    return m_filterStatus ? QVariant(*m_filterStatus) : QVariant::fromValue(nullptr);
}

// --- one contact and the changes ---

QCoro::Task<std::optional<CrmContact>> CrmProvider::getContact(const QString& id)
{
    const ContactLookup found = co_await lookupContact(id);
    co_return found.contact;
}

// Three outcomes: a contact, a failure text, or neither when the reply has a null or absent
// "result". After the wait only locals and free functions are used, so no QPointer is needed.
QCoro::Task<CrmProvider::ContactLookup> CrmProvider::lookupContact(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return ContactLookup{std::nullopt, QStringLiteral("Daemon non connecté")};
    const Json params = idParams("id", id);
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("crm.get"), params);
        const auto result = reply.find("result");
        if (result == reply.end() || result->is_null())
            co_return ContactLookup{};
        co_return ContactLookup{CrmContact::fromJson(*result), std::nullopt};
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Erreur get : ") + failureText(e));
        co_return ContactLookup{std::nullopt, failureText(e)};
    }
}

// Common path of the contact changes. The references are copied before the first wait because
// callers such as createContact pass a local object and return the task at once; QCoro tasks start
// running immediately, so the copies are made while that object still exists.
QCoro::Task<bool> CrmProvider::_change(const QString& methodName, const Json& paramsGiven,
                                       const char* stepName)
{
    const QString method = methodName;
    const Json params = paramsGiven;
    const QString step = QString::fromLatin1(stepName);
    if (!m_daemon.isConnected()) {
        logLine(QStringLiteral("Erreur %1 : Daemon non connecté").arg(step));
        co_return false;
    }
    QPointer<CrmProvider> self(this);
    try {
        co_await m_daemon.sendMcpRequest(method, params);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Erreur %1 : %2").arg(step, failureText(e)));
        co_return false;
    }
    // The change has succeeded by now, so true is returned even if the provider has gone, and the
    // result says nothing about how the reload went.
    if (self)
        co_await m_list.reloadAfterChange();
    co_return true;
}

// A plain function and not a coroutine: `c` is read entirely before the task is returned, so it
// need not outlive the call.
QCoro::Task<bool> CrmProvider::createContact(const NewContact& c)
{
    Json params = Json::object();
    params["first_name"] = toStd(c.firstName);
    params["last_name"] = toStd(c.lastName);
    params["company"] = toStd(c.company);
    params["email"] = toStd(c.email);
    params["phone"] = toStd(c.phone);
    params["status"] = toStd(c.status);
    params["type_relation"] = toStd(c.typeRelation);
    params["categorie"] = toStd(c.categorie);
    params["tags"] = tagsJson(c.tags);
    params["notes"] = toStd(c.notes);
    // Anything but an object is replaced by {}, so the daemon receives an object in either case.
    params["extra"] = c.extra.is_object() ? c.extra : Json::object();
    if (c.nextFollowupUnix)
        params["next_followup_unix"] = *c.nextFollowupUnix;
    return _change(QStringLiteral("crm.create"), params, "create");
}

// Sends only the fields that are set. An unset `tags` leaves the key out, while a set but empty
// one sends [].
QCoro::Task<bool> CrmProvider::updateContact(const QString& id, const ContactChanges& c)
{
    Json params = idParams("id", id);
    const auto text = [&params](const char* key, const std::optional<QString>& value) {
        if (value)
            params[key] = toStd(*value);
    };
    text("first_name", c.firstName);
    text("last_name", c.lastName);
    text("company", c.company);
    text("email", c.email);
    text("phone", c.phone);
    text("status", c.status);
    text("type_relation", c.typeRelation);
    text("categorie", c.categorie);
    if (c.tags)
        params["tags"] = tagsJson(*c.tags);
    text("notes", c.notes);
    if (c.extra)
        params["extra"] = *c.extra;
    // Clearing wins when both are given: an explicit null is sent and the new date is ignored.
    // With neither, the key is left out.
    if (c.clearFollowup)
        params["next_followup_unix"] = nullptr;
    else if (c.nextFollowupUnix)
        params["next_followup_unix"] = *c.nextFollowupUnix;
    return _change(QStringLiteral("crm.update"), params, "update");
}

QCoro::Task<bool> CrmProvider::deleteContact(const QString& id)
{
    return _change(QStringLiteral("crm.delete"), idParams("id", id), "delete");
}

QCoro::Task<bool> CrmProvider::addInteraction(const QString& contactId, const QString& content,
                                              const QString& kind)
{
    Json params = idParams("contact_id", contactId);
    params["kind"] = toStd(kind);
    params["content"] = toStd(content);
    return _change(QStringLiteral("crm.add_interaction"), params, "add_interaction");
}

// Throws instead of returning false, so the caller gets the reason, and does not reload the list.
QCoro::Task<> CrmProvider::createContactRaw(const Json& paramsGiven)
{
    const Json params = paramsGiven;
    if (!m_daemon.isConnected())
        throw RequestError::general(QStringLiteral("Daemon non connecté"));
    co_await m_daemon.sendMcpRequest(QStringLiteral("crm.create"), params);
}

// Turns loosely typed fields into ContactChanges. The first value of a wrong type ends the reading
// with none and, if `why` is given, a reason naming the field; unknown keys are passed over
// without a message.
std::optional<CrmProvider::ContactChanges> CrmProvider::changesOfMap(const Json& fields,
                                                                     QString* why)
{
    ContactChanges c;
    if (!fields.is_object()) {
        if (why)
            *why = QStringLiteral("champs attendus en objet");
        return std::nullopt;
    }
    const auto bad = [why](const std::string& key) {
        if (why)
            *why = QStringLiteral("champ \"%1\" de type inattendu").arg(QString::fromStdString(key));
        return std::nullopt;
    };
    // Pairs each wire name with the member it fills, so the loop below checks and stores the text
    // fields in one place. Supporting another text field takes one more row.
    const std::pair<const char*, std::optional<QString> ContactChanges::*> texts[] = {
        {"first_name", &ContactChanges::firstName},
        {"last_name", &ContactChanges::lastName},
        {"company", &ContactChanges::company},
        {"email", &ContactChanges::email},
        {"phone", &ContactChanges::phone},
        {"status", &ContactChanges::status},
        {"type_relation", &ContactChanges::typeRelation},
        {"categorie", &ContactChanges::categorie},
        {"notes", &ContactChanges::notes},
    };
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        bool known = false;
        for (const auto& [name, member] : texts) {
            if (key != name)
                continue;
            known = true;
            if (!v.is_string())
                return bad(key);
            c.*member = QString::fromStdString(v.get<std::string>());
        }
        if (known)
            continue;
        if (key == "tags") {
            if (!v.is_array())
                return bad(key);
            c.tags = ReplyShape::elementsAsText(v);
        } else if (key == "extra") {
            if (!v.is_object())
                return bad(key);
            c.extra = v;
        } else if (key == "next_followup_unix") {
            // Null is a request and not an absence: it asks for the date to be removed, whereas a
            // missing key leaves both follow-up fields alone.
            if (v.is_null()) {
                c.clearFollowup = true;
                continue;
            }
            // QML numbers arrive as doubles: a whole value is an integer.
            if (!v.is_number())
                return bad(key);
            // 1700000000.0 is accepted and 1.5 refused. NaN fails the first comparison, since it
            // differs from itself, and infinity fails the second; the bound is tested before the
            // cast to qint64.
            const double d = v.get<double>();
            if (d != std::trunc(d) || std::abs(d) > double(WireRead::kMaxUnixSeconds))
                return bad(key);
            c.nextFollowupUnix = qint64(d);
        }
    }
    return c;
}

// --- the reminder ---

QString CrmProvider::_prefKey(const char* base, const QString& uid)
{
    return QString::fromLatin1(base) + QLatin1Char('_') +
           (uid.isEmpty() ? QStringLiteral("guest") : uid);
}

void CrmProvider::_onAccountChanged()
{
    // A sign-out keeps the reminder as it is; the next account reads its own.
    if (!m_account.uid().isEmpty())
        _loadReminderPrefs();
}

// Both values are read into locals first, so an exception leaves the current reminder whole
// instead of half replaced.
void CrmProvider::_loadReminderPrefs()
{
    const QString uid = m_account.uid();
    std::optional<QString> taskId;
    QString time;
    try {
        const Preferences& prefs = Preferences::instance();
        taskId = prefs.getString(_prefKey(kReminderTaskIdKey, uid));
        time = prefs.getString(_prefKey(kReminderTimeKey, uid))
                   .value_or(QString::fromLatin1(kDefaultReminderTime));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Erreur chargement prefs rappel : ") + QString::fromUtf8(e.what()));
        return;
    }
    // A stored time that no longer has the right form falls back to the default, while the task id
    // is kept: the reminder still counts as active.
    if (!isReminderTime(time)) {
        logLine(QStringLiteral("Heure de rappel illisible ignorée : ") + Log::excerpt(time, 40));
        time = QString::fromLatin1(kDefaultReminderTime);
    }
    // An empty stored id means no reminder; disableReminder would otherwise try to delete a task
    // without an id.
    if (taskId && taskId->isEmpty())
        taskId.reset();
    m_reminderTaskId = taskId;
    m_reminderTime = time;
    Q_EMIT changed();
}

// The account is a parameter because callers save after a wait, when m_account may already name
// someone else. Without a task id the stored one is removed, but the time is still written.
bool CrmProvider::_saveReminderPrefs(const QString& uid, const std::optional<QString>& taskId,
                                     const QString& time)
{
    try {
        Preferences& prefs = Preferences::instance();
        if (taskId)
            prefs.setString(_prefKey(kReminderTaskIdKey, uid), *taskId);
        else
            prefs.remove(_prefKey(kReminderTaskIdKey, uid));
        prefs.setString(_prefKey(kReminderTimeKey, uid), time);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Erreur sauvegarde prefs rappel : ") + QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// True only when a readable list lacks the id. A failed request or an element that is no object
// gives false, so doubt is never taken for a deletion.
QCoro::Task<bool> CrmProvider::_taskIsGone(const QString& idGiven)
{
    const std::string id = toStd(idGiven);
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("scheduler.list"), Json::object());
        for (const Json& task : ReplyShape::list(ReplyShape::result(reply), "tasks")) {
            if (!task.is_object())
                co_return false;
            const auto it = task.find("id");
            if (it != task.end() && it->is_string() && it->get<std::string>() == id)
                co_return false;
        }
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

// C++ does not allow co_await in a catch block, so the check of the task list comes after it.
// `failure` must stay alive until the task ends, and it can hold a text even when the result is
// true, if the delete failed but the task turned out to be gone.
QCoro::Task<bool> CrmProvider::_deleteTask(const QString& idGiven, QString* failure)
{
    const QString id = idGiven;
    const Json params = idParams("id", id);
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("scheduler.delete"), params);
        co_return true;
    } catch (const std::exception& e) {
        *failure = failureText(e);
    }
    // A task the daemon no longer knows (deleted from the scheduled tasks'
    // screen, say) counts as deleted.
    if (!m_daemon.isConnected())
        co_return false;
    co_return co_await _taskIsGone(id);
}

// Creates the new task before deleting the old one, so a failed creation leaves the previous
// reminder running.
QCoro::Task<bool> CrmProvider::enableReminder(const QString& timeGiven)
{
    const QString time = timeGiven;
    if (!m_daemon.isConnected())
        co_return false;
    if (!isReminderTime(time)) {
        logLine(QStringLiteral("Erreur enableReminder : heure invalide ") + Log::excerpt(time, 40));
        co_return false;
    }
    QPointer<CrmProvider> self(this);
    // Account and old task id are noted before the first wait: what follows belongs to the account
    // that asked, even if another one signs in meanwhile.
    const QString uid = m_account.uid();
    const std::optional<QString> oldId = m_reminderTaskId;

    Json params = Json::object();
    params["name"] = kReminderName;
    // "08:30" becomes "daily@08:30".
    params["schedule"] = toStd(QStringLiteral("daily@") + time);
    params["prompt"] = toStd(kReminderPrompt);
    QString newId;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("scheduler.create"), params);
        // The condition yields a copy in either case, and the reference keeps that temporary alive
        // to the end of the block. A missing "result" is read as null and ends in the empty-id
        // failure below.
        const Json& result = reply.contains("result") ? reply.at("result") : Json();
        if (!result.is_null() && !result.is_object())
            throw ReplyShape::Error(std::string("\"result\" is ") + result.type_name() +
                                    ", expected object");
        newId = result.is_null() ? QString() : ReplyShape::text(result, "id");
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Erreur enableReminder : ") + failureText(e));
        co_return false;
    }
    if (newId.isEmpty()) {
        logLine(QStringLiteral("Erreur enableReminder : réponse sans id de tâche"));
        co_return false;
    }
    if (!self)
        co_return true;

    // The new task runs from now on: keep it before anything else.
    _saveReminderPrefs(uid, newId, time);
    // The stored preferences were written for `uid` in any case; the state on screen changes only
    // if that account is still the current one.
    if (m_account.uid() == uid) {
        m_reminderTaskId = newId;
        m_reminderTime = time;
        Q_EMIT changed();
    }
    // A failure here is logged and the result stays true, because the new reminder is already in
    // place.
    if (oldId && *oldId != newId && m_daemon.isConnected()) {
        QString failure;
        if (!co_await _deleteTask(*oldId, &failure))
            logLine(QStringLiteral("Erreur suppression de l'ancien rappel %1 : %2")
                        .arg(Log::excerpt(*oldId, 60), failure));
    }
    co_return true;
}

// Having no reminder counts as success. The stored id is forgotten only after the daemon's task is
// deleted or known to be gone; otherwise a running task would be left without a trace here.
QCoro::Task<bool> CrmProvider::disableReminder()
{
    if (!m_reminderTaskId)
        co_return true;
    const QString id = *m_reminderTaskId;
    const QString uid = m_account.uid();
    if (!m_daemon.isConnected()) {
        logLine(QStringLiteral("Erreur disableReminder : Daemon non connecté"));
        co_return false;
    }
    QPointer<CrmProvider> self(this);
    QString failure;
    if (!co_await _deleteTask(id, &failure)) {
        logLine(QStringLiteral("Erreur disableReminder : ") + failure);
        co_return false;
    }
    if (!self)
        co_return true;
    if (m_account.uid() != uid || m_reminderTaskId != id) {
        // Meanwhile another account or another task took the reminder's
        // place: only that account's stored id goes.
        if (m_account.uid() != uid)
            _saveReminderPrefs(uid, std::nullopt, m_reminderTime);
        co_return true;
    }
    m_reminderTaskId.reset();
    // The chosen time stays stored without a task id, so the next load of the preferences brings
    // it back.
    _saveReminderPrefs(uid, std::nullopt, m_reminderTime);
    Q_EMIT changed();
    co_return true;
}

// --- the QML forms ---

QCoro::QmlTask CrmProvider::refreshAsync()
{
    // The task is passed as an argument and not captured: a coroutine's parameters live in its
    // frame, while captures would vanish with the temporary lambda at the end of this statement.
    return [](QCoro::Task<> task) -> QCoro::Task<QVariant> {
        co_await std::move(task);
        co_return QVariant();
    }(refresh());
}

QCoro::QmlTask CrmProvider::getContactAsync(const QString& id)
{
    return contactForQml(getContact(id));
}

QCoro::QmlTask CrmProvider::createContactAsync(const QVariantMap& fields)
{
    QString why;
    // The fields pass through the same checks as an update, so a wrong type is refused before
    // anything is sent.
    const std::optional<ContactChanges> c = changesOfMap(JsonVariant::fromVariant(fields), &why);
    if (!c) {
        logLine(QStringLiteral("Erreur create : ") + why);
        return falseForQml();
    }
    NewContact n;
    n.firstName = c->firstName.value_or(QString());
    n.lastName = c->lastName.value_or(QString());
    n.company = c->company.value_or(QString());
    n.email = c->email.value_or(QString());
    n.phone = c->phone.value_or(QString());
    // Status, relation type and category keep the defaults of NewContact when QML leaves them out;
    // the other texts become empty.
    n.status = c->status.value_or(n.status);
    n.typeRelation = c->typeRelation.value_or(n.typeRelation);
    n.categorie = c->categorie.value_or(n.categorie);
    n.tags = c->tags.value_or(QStringList());
    n.notes = c->notes.value_or(QString());
    n.extra = c->extra.value_or(Json::object());
    n.nextFollowupUnix = c->clearFollowup ? std::nullopt : c->nextFollowupUnix;
    return boolForQml(createContact(n));
}

QCoro::QmlTask CrmProvider::updateContactAsync(const QString& id, const QVariantMap& fields,
                                               bool clearFollowup)
{
    QString why;
    std::optional<ContactChanges> c = changesOfMap(JsonVariant::fromVariant(fields), &why);
    if (!c) {
        logLine(QStringLiteral("Erreur update : ") + why);
        return falseForQml();
    }
    // Either source can ask for the removal: a null date among the fields or the separate
    // argument. updateContact then ignores any date given along with it.
    c->clearFollowup = c->clearFollowup || clearFollowup;
    return boolForQml(updateContact(id, *c));
}

QCoro::QmlTask CrmProvider::deleteContactAsync(const QString& id)
{
    return boolForQml(deleteContact(id));
}

QCoro::QmlTask CrmProvider::addInteractionAsync(const QString& contactId, const QString& content,
                                                const QString& kind)
{
    return boolForQml(addInteraction(contactId, content, kind));
}

// Yields an empty string on success and the failure text otherwise. createContactRaw is a
// coroutine, so even its offline exception is held in the task and rethrown at the co_await,
// inside this try.
QCoro::QmlTask CrmProvider::createContactRawAsync(const QVariantMap& params)
{
    return [](QCoro::Task<> task) -> QCoro::Task<QVariant> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            co_return QVariant(failureText(e));
        }
        co_return QVariant(QString());
    }(createContactRaw(JsonVariant::fromVariant(params)));
}

QCoro::QmlTask CrmProvider::enableReminderAsync(const QString& time)
{
    return boolForQml(enableReminder(time));
}

QCoro::QmlTask CrmProvider::disableReminderAsync()
{
    return boolForQml(disableReminder());
}
