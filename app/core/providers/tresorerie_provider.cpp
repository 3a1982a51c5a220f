/*
 * Keeps the ledger's entries and totals as last read from the daemon, and sends it the additions,
 * updates and deletions. Changes are not applied locally: once the daemon accepts one, the whole
 * list is reloaded through m_list. Requests remember the account epoch they were sent under, and a
 * reply that arrives under another epoch is dropped, so one account's data or errors never show
 * under the next. Failures end up in the log, and for the current account also in m_error.
 */
#include "tresorerie_provider.h"

#include "core/json_document.h"
#include "core/models/wire_read.h"
#include "core/log.h"
#include "core/models/list_read.h"
#include "core/models/reply_shape.h"
#include "core/providers/daemon_provider.h"
#include "core/release_off_thread.h"
#include "core/request_error.h"

#include <QPointer>

// The list helper is given what it needs from this class: how to load, whether there is anything
// stored, how to empty it, and how to notify. Entries and totals are cleared together so that
// totals never outlive their entries.
TresorerieProvider::TresorerieProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon), m_list(this, daemon,
                                                {[this](quint64 epoch) { return _listOnce(epoch); },
                                                 [this] { return m_entries.isEmpty(); },
                                                 [this] {
                                                     m_entries.clear();
                                                     m_stats = TresorerieStats();
                                                 },
                                                 [this](bool) { Q_EMIT changed(); }})
{
    // The handle is kept so that dispose() can end this subscription alone.
    _toolSub =
        connect(&m_daemon, &DaemonProvider::toolDoneEvents, this, &TresorerieProvider::_onToolDone);
    refresh();
}

TresorerieProvider::~TresorerieProvider() = default;

void TresorerieProvider::dispose()
{
    m_list.dispose();
    disconnect(_toolSub);
}

// Filtered anew at each call, in the order of m_entries; the result is a separate list.
QList<TresorerieEntry> TresorerieProvider::entrees() const
{
    QList<TresorerieEntry> out;
    for (const TresorerieEntry& e : m_entries)
        if (e.isEntree())
            out.append(e);
    return out;
}

QList<TresorerieEntry> TresorerieProvider::sorties() const
{
    QList<TresorerieEntry> out;
    for (const TresorerieEntry& e : m_entries)
        if (e.isSortie())
            out.append(e);
    return out;
}

// Reloads when a finished tool may have changed the ledger. Tool names carry an underscore where
// request names carry a dot: "tresorerie_add" matches, "tresorerie.add" does not.
void TresorerieProvider::_onToolDone(const QString& tool)
{
    if (m_daemon.isConnected() && tool.startsWith(QLatin1String("tresorerie_")))
        refresh();
}

// Common end of a failed change. Under an outdated epoch the failure is only logged, and m_error
// keeps what concerns the current account.
void TresorerieProvider::_fail(const std::exception& failure, const QString& what, quint64 epoch)
{
    const QString message = RequestError::messageOf(failure);
    if (!m_list.isCurrent(epoch)) {
        Log::line(u"TresorerieProvider",
                  what + QStringLiteral(" d'un autre compte ignoré : ") + message);
        return;
    }
    Log::line(u"TresorerieProvider", QStringLiteral("Erreur %1 : %2").arg(what, message));
    m_error = message;
    Q_EMIT changed();
}

namespace {

// One reader for both forms of reply, the Json value and the parsed document's root. A reply of
// the wrong shape throws, and the callers' catch handles it.
template <class Value>
QList<TresorerieEntry> readEntries(const Value& reply)
{
    const auto& list = ReplyShape::list(ReplyShape::result(reply), "entries");
    return ListRead::all<TresorerieEntry>(list);
}

} // namespace

QList<TresorerieEntry> TresorerieProvider::entriesOfReply(const Json& reply)
{
    return readEntries(reply);
}

QList<TresorerieEntry> TresorerieProvider::entriesOfReply(const JsonUtil::Document& reply)
{
    return readEntries(reply.root());
}

// Clears the former error and notifies before asking. The end of the load sends no signal here;
// that is left to the notification callback given to m_list in the constructor.
QCoro::Task<> TresorerieProvider::_listOnce(quint64 epoch)
{
    QPointer<TresorerieProvider> self(this);
    m_error.reset();
    Q_EMIT changed();
    try {
        const JsonUtil::Document document = co_await m_daemon.sendMcpRequestDocument(
            QStringLiteral("tresorerie.list"), Json::object());
        if (!self || !m_list.isCurrent(epoch))
            co_return; // another account owns the ledger now
        const JsonElement result = ReplyShape::result(document.root());
        // The new entries are read in full before the exchange takes place, so an unreadable reply
        // throws with the old list and totals still in place. The old list goes to
        // releaseOffThread instead of being destroyed here.
        releaseOffThread(std::exchange(m_entries, entriesOfReply(document)));
        // Totals that cannot be read leave the new list with the old totals.
        m_stats = TresorerieStats::fromElement(result);
    } catch (const std::exception& e) {
        if (!self || !m_list.isCurrent(epoch))
            co_return;
        const QString message = RequestError::messageOf(e);
        Log::line(u"TresorerieProvider", QStringLiteral("Erreur refresh : ") + message);
        m_error = message;
    }
}

QCoro::Task<std::optional<TresorerieEntry>>
TresorerieProvider::_entryOperation(const QString& method, const Json& params)
{
    if (!m_daemon.isConnected())
        co_return std::nullopt;
    // Copied before the first suspension: the caller's values may be gone by then.
    const QString name = method;
    Json sent = params;
    QPointer<TresorerieProvider> self(this);
    // Taken before sending, to be compared once the reply is there: an account change in between
    // makes the two differ.
    const quint64 epoch = m_list.accountEpoch();
    std::optional<TresorerieEntry> entry;
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(name, std::move(sent));
        if (!self)
            co_return std::nullopt;
        // Read inside the try: a reply that is not a valid entry counts as a failure, and no
        // reload follows.
        entry = TresorerieEntry::fromJson(ReplyShape::result(reply));
    } catch (const std::exception& e) {
        if (self)
            _fail(e, name, epoch);
        co_return std::nullopt;
    }
    if (!m_list.isCurrent(epoch)) {
        Log::line(u"TresorerieProvider", name + QStringLiteral(" d'un autre compte ignoré"));
        co_return std::nullopt;
    }
    // The caller resumes only after the reload. From here on only the local entry is used, so the
    // provider need not be checked again.
    co_await m_list.reloadAfterChange();
    co_return entry;
}

QCoro::Task<std::optional<TresorerieEntry>> TresorerieProvider::addEntry(const Json& fields)
{
    return _entryOperation(QStringLiteral("tresorerie.add"), fields);
}

// Builds one object from the id and the fields: id "7" with {"label": "x"} sends {"id": "7",
// "label": "x"}. Fields that are not an object add nothing, and only the id is sent.
QCoro::Task<std::optional<TresorerieEntry>> TresorerieProvider::updateEntry(const QString& id,
                                                                            const Json& fields)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    // A key "id" in the fields replaces the first one, in its place.
    for (auto it = fields.begin(); fields.is_object() && it != fields.end(); ++it)
        params[it.key()] = it.value();
    return _entryOperation(QStringLiteral("tresorerie.update"), params);
}

// The content of the reply is not read: a request that ends without an exception counts as a
// deletion. False may also mean that the account changed meanwhile, although the daemon did
// answer.
QCoro::Task<bool> TresorerieProvider::deleteEntry(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return false;
    Json params = Json::object();
    params["id"] = toStd(id);
    QPointer<TresorerieProvider> self(this);
    const quint64 epoch = m_list.accountEpoch();
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("tresorerie.delete"), std::move(params));
    } catch (const std::exception& e) {
        if (self)
            _fail(e, QStringLiteral("tresorerie.delete"), epoch);
        co_return false;
    }
    if (!self || !m_list.isCurrent(epoch))
        co_return false;
    co_await m_list.reloadAfterChange();
    co_return true;
}

// Wraps each entry in a QVariant, since QML takes a QVariantList. The list is a copy and does not
// follow later reloads.
QVariantList TresorerieProvider::entriesForQml() const
{
    QVariantList out;
    out.reserve(m_entries.size());
    for (const TresorerieEntry& e : m_entries)
        out.append(QVariant::fromValue(e));
    return out;
}
