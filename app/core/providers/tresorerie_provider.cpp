#include "tresorerie_provider.h"

#include "core/log.h"
#include "core/providers/daemon_provider.h"
#include "core/models/reply_shape.h"
#include "core/request_error.h"

#include <QPointer>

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

void TresorerieProvider::_onToolDone(const QString& tool)
{
    if (m_daemon.isConnected() && tool.startsWith(QLatin1String("tresorerie_")))
        refresh();
}

void TresorerieProvider::_fail(const QString& message)
{
    m_error = message;
    Q_EMIT changed();
}

QList<TresorerieEntry> TresorerieProvider::entriesOfReply(const Json& reply)
{
    const Json& list = ReplyShape::list(ReplyShape::result(reply), "entries");
    QList<TresorerieEntry> entries;
    entries.reserve(qsizetype(list.size()));
    for (const Json& element : list)
        entries.append(TresorerieEntry::fromJson(element));
    return entries;
}

QCoro::Task<> TresorerieProvider::_listOnce(quint64 epoch)
{
    QPointer<TresorerieProvider> self(this);
    m_error.reset();
    Q_EMIT changed();
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("tresorerie.list"), Json::object());
        if (!self || !m_list.isCurrent(epoch))
            co_return; // another account owns the ledger now
        const Json& result = ReplyShape::result(reply);
        if (!result.is_object())
            throw ReplyShape::Error("\"result\" : objet attendu");
        m_entries = entriesOfReply(reply);
        // Totals that cannot be read leave the new list with the old totals.
        m_stats = TresorerieStats::fromJson(result);
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        const QString message = RequestError::messageOf(e);
        Log::line(u"TresorerieProvider", QStringLiteral("Erreur refresh : ") + message);
        m_error = message;
    }
}

QCoro::Task<std::optional<TresorerieEntry>> TresorerieProvider::addEntry(const Json& fields)
{
    if (!m_daemon.isConnected())
        co_return std::nullopt;
    // Copied before the first suspension: the caller's map may be gone by then.
    Json params = fields;
    QPointer<TresorerieProvider> self(this);
    std::optional<TresorerieEntry> entry;
    try {
        const Json reply =
            co_await m_daemon.sendMcpRequest(QStringLiteral("tresorerie.add"), std::move(params));
        entry = TresorerieEntry::fromJson(ReplyShape::result(reply));
    } catch (const std::exception& e) {
        if (self) {
            const QString message = RequestError::messageOf(e);
            Log::line(u"TresorerieProvider", QStringLiteral("Erreur ajout : ") + message);
            _fail(message);
        }
        co_return std::nullopt;
    }
    if (!self)
        co_return entry;
    co_await m_list.reloadAfterChange();
    co_return entry;
}

QVariantList TresorerieProvider::entriesForQml() const
{
    QVariantList out;
    out.reserve(m_entries.size());
    for (const TresorerieEntry& e : m_entries)
        out.append(QVariant::fromValue(e));
    return out;
}
