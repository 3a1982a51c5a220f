/*
 * Keeps the account's procedures in m_all as the daemon last listed them and answers searches from
 * that copy without asking again. Loading is driven by m_list: it calls _listOnce with an epoch,
 * and the callbacks handed to it in the constructor clear m_all and emit changed. Saving and
 * deleting send one request, then wait for a reload, so m_all is not edited by hand. Code that
 * resumes after a wait checks a QPointer before it touches a member, since the provider may have
 * been destroyed meanwhile.
 */
#include "procedures_provider.h"

#include "core/log.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>
#include <algorithm>

namespace {

Json idParams(const QString& id)
{
    Json params = Json::object();
    params["id"] = toStd(id);
    return params;
}

Json saveParams(const ProcedureDraft& draft)
{
    Json params = Json::object();
    // An absent id and an empty one are treated alike: the key is left out, which makes the draft
    // a new procedure.
    if (draft.id && !draft.id->isEmpty())
        params["id"] = toStd(*draft.id);
    params["name"] = toStd(draft.name);
    params["content"] = toStd(draft.content);
    params["category"] = toStd(draft.category);
    Json tags = Json::array();
    for (const QString& tag : draft.tags)
        tags.push_back(toStd(tag));
    params["tags"] = std::move(tags);
    return params;
}

} // namespace

// The callbacks reach m_all through this. m_list is declared after m_all in the class, so the list
// is built before m_list and destroyed after it; keep that order.
ProceduresProvider::ProceduresProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon),
      m_list(this, daemon,
             {[this](quint64 epoch) { return _listOnce(epoch); },
              [this] { return m_all.isEmpty(); }, [this] { m_all.clear(); },
              [this](bool) { Q_EMIT changed(); }})
{
    refresh();
}

ProceduresProvider::~ProceduresProvider() = default;

bool ProceduresProvider::matches(const BusinessProcedure& p, const QString& search)
{
    const QString q = search.toLower();
    if (p.name().toLower().contains(q) || p.category().toLower().contains(q) ||
        p.preview().toLower().contains(q))
        return true;
    return std::any_of(p.tags().begin(), p.tags().end(),
                       [&](const QString& tag) { return tag.toLower().contains(q); });
}

QList<BusinessProcedure> ProceduresProvider::procedures() const
{
    // Trimming serves this test alone. The search "devis " is passed on with its space and misses
    // a name that is exactly "Devis".
    if (m_searchQuery.trimmed().isEmpty())
        return m_all;
    QList<BusinessProcedure> shown;
    for (const BusinessProcedure& p : m_all) {
        if (matches(p, m_searchQuery))
            shown << p;
    }
    return shown;
}

QStringList ProceduresProvider::categories() const
{
    QStringList out;
    for (const BusinessProcedure& p : m_all) {
        if (!out.contains(p.category()))
            out << p.category();
    }
    // Capitals therefore sort before small letters and accented ones after both: "Zinc", "achat",
    // "Équipe".
    std::sort(out.begin(), out.end()); // QString's operator< compares code values
    return out;
}

void ProceduresProvider::setSearch(const QString& text)
{
    m_searchQuery = text;
    Q_EMIT changed();
}

void ProceduresProvider::_log(const char* step, const std::exception& e)
{
    Log::line(u"ProceduresProvider",
              QStringLiteral("Erreur %1 : %2").arg(QLatin1String(step), RequestError::textOf(e)));
}

QCoro::Task<> ProceduresProvider::_listOnce(quint64 epoch)
{
    QPointer<ProceduresProvider> self(this);
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("memory.list"), Json::object());
        // self is tested first because m_list is a member of the object that may be gone. A reply
        // for an outdated epoch is dropped without a log line.
        if (!self || !m_list.isCurrent(epoch))
            co_return;
        // Filled apart from m_all, so an element that throws midway leaves the previous list
        // whole.
        QList<BusinessProcedure> all;
        for (const Json& element : ReplyShape::list(ReplyShape::result(reply), "procedures"))
            all << BusinessProcedure::fromJson(element);
        m_all = std::move(all);
    } catch (const std::exception& e) {
        if (self)
            _log("refresh", e);
    }
}

QCoro::Task<std::optional<BusinessProcedure>> ProceduresProvider::getFullContent(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return std::nullopt;
    const Json params = idParams(id);
    try {
        const Json reply = co_await m_daemon.sendMcpRequest(QStringLiteral("memory.get"), params);
        const auto result = reply.find("result");
        if (result == reply.end() || result->is_null())
            co_return std::nullopt;
        co_return BusinessProcedure::fromJson(*result);
    } catch (const std::exception& e) {
        // _log is static and nothing after the wait reads a member, so this method needs no
        // QPointer.
        _log("get", e);
    }
    co_return std::nullopt;
}

QCoro::Task<bool> ProceduresProvider::saveProcedure(const ProcedureDraft& draft)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<ProceduresProvider> self(this);
    // Built before the first wait: draft is a reference and may no longer be valid once the
    // coroutine resumes.
    const Json params = saveParams(draft);
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("memory.save"), params);
    } catch (const std::exception& e) {
        _log("save", e);
        co_return false;
    }
    // The daemon has already stored the procedure, so the result stays true even when the provider
    // is gone and no reload follows.
    if (self)
        co_await m_list.reloadAfterChange();
    co_return true;
}

QCoro::Task<bool> ProceduresProvider::deleteProcedure(const QString& id)
{
    if (!m_daemon.isConnected())
        co_return false;
    QPointer<ProceduresProvider> self(this);
    const Json params = idParams(id);
    try {
        co_await m_daemon.sendMcpRequest(QStringLiteral("memory.delete"), params);
    } catch (const std::exception& e) {
        _log("delete", e);
        co_return false;
    }
    if (self)
        co_await m_list.reloadAfterChange();
    co_return true;
}
