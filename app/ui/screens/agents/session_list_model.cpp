/*
 * Turns the daemon's session maps into grouped rows for a list view. A changed signal from
 * DaemonProvider leads to reload(), which passes the sessions, the active id, the present time and
 * the zone to entriesFor() and hands the finished rows to the base class. entriesFor() and its
 * helpers are static and get time and zone as arguments, so their grouping does not depend on the
 * model's state. data() only reads the stored rows; labels and groups are worked out at reload and
 * not per request.
 */
#include "session_list_model.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/formats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const QString kToday = QStringLiteral("Aujourd'hui");
const QString kYesterday = QStringLiteral("Hier");
const QString kThisWeek = QStringLiteral("Cette semaine");
const QString kOlder = QStringLiteral("Plus ancien");

// A whole number of the session map; 0 when absent or of another kind. The
// daemon sends whole numbers; a decimal one is taken without its fraction.
qint64 wholeOr0(const Json& session, const char* key)
{
    const auto it = session.find(key);
    if (it == session.end())
        return 0;
    // Has to come before the is_number_integer() test, which is true for unsigned numbers as well.
    // A value above INT64_MAX would turn negative in a qint64 and is treated as absent.
    if (it->is_number_unsigned()) {
        const std::uint64_t n = it->get<std::uint64_t>();
        return n > std::uint64_t(INT64_MAX) ? 0 : qint64(n);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    if (it->is_number_float()) {
        const double x = it->get<double>();
        // The bound stays below 2^53, where a double still holds whole numbers exactly, and far
        // inside qint64, so the conversion is defined. Infinities and NaN give 0.
        return std::isfinite(x) && std::fabs(x) < 9e15 ? qint64(x) : 0;
    }
    return 0;
}

// A time that has a calendar date; others count as never.
bool hasDate(qint64 seconds)
{
    return seconds != 0 && Formats::isShowableUnix(seconds);
}

} // namespace

SessionListModel::SessionListModel(QObject* parent)
    : SessionListModel(HolderRegistry::instance().daemon(), parent)
{
}

SessionListModel::SessionListModel(DaemonProvider& daemon, QObject* parent)
    : IdListModel(parent), m_daemon(daemon)
{
    connect(&m_daemon, &DaemonProvider::changed, this, &SessionListModel::reload);
    // Fills the rows at once; otherwise the list would stay empty until the daemon's next change.
    reload();
}

QString SessionListModel::_group(qint64 updatedAt, const QDateTime& now, const QTimeZone& zone)
{
    if (!hasDate(updatedAt))
        return kOlder;
    const QDate day = QDateTime::fromSecsSinceEpoch(updatedAt, zone).date();
    // Both dates must be taken in the same zone: 23:30 UTC on the 14th is already the 15th at
    // UTC+2.
    const QDate today = now.toTimeZone(zone).date();
    // A day in the future, from a clock that runs ahead, counts as today.
    if (day >= today)
        return kToday;
    if (day >= today.addDays(-1))
        return kYesterday;
    // A span of days, not the calendar week. With today the 15th, the 14th is "Hier", the 8th to
    // the 13th are "Cette semaine", and the 7th is "Plus ancien". The tests run from newest to
    // oldest, each relying on the ones before it.
    if (day >= today.addDays(-7))
        return kThisWeek;
    return kOlder;
}

QString SessionListModel::_time(qint64 updatedAt, const QTimeZone& zone)
{
    if (!hasDate(updatedAt))
        return {};
    return Formats::hourMinute(QDateTime::fromSecsSinceEpoch(updatedAt, zone).time());
}

QString SessionListModel::detailLine(const QString& timeLabel, qint64 messageCount)
{
    QStringList parts;
    if (!timeLabel.isEmpty())
        parts << timeLabel;
    // A count of 0, which also stands for a missing or unusable one, is left out rather than shown
    // as "0 msg".
    if (messageCount > 0)
        parts << QString::number(messageCount) + QStringLiteral(" msg");
    return parts.join(QStringLiteral(" · "));
}

std::vector<SessionListModel::Entry> SessionListModel::entriesFor(const std::vector<Json>& sessions,
                                                                  const QString& activeId,
                                                                  const QDateTime& now,
                                                                  const QTimeZone& zone)
{
    std::vector<Entry> rows;
    int skipped = 0;
    for (const Json& session : sessions) {
        const auto id = session.find("id");
        // The id identifies the row in the model, so a map without one cannot be shown. The others
        // still are, and the skipped ones are logged once as a total.
        if (id == session.end() || !id->is_string()) {
            ++skipped;
            continue;
        }
        Entry e;
        e.id = fromStd(id->get<std::string>());
        const auto title = session.find("title");
        // The default title covers a missing or non-text title; an empty text is kept as it is.
        e.title = title != session.end() && title->is_string() ? fromStd(title->get<std::string>())
                                                               : QStringLiteral("Conversation");
        e.updatedAt = wholeOr0(session, "updated_at");
        e.messageCount = wholeOr0(session, "message_count");
        e.active = e.id == activeId;
        rows.push_back(std::move(e));
    }
    if (skipped > 0)
        Log::line(u"SessionListModel",
                  QStringLiteral("%1 session(s) sans identifiant ignorée(s)").arg(skipped));

    // Newest first; equal times keep the daemon's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Entry& a, const Entry& b) {
        // A time without a date sorts as 0. Compared raw, an absurdly large number would come
        // before real dates.
        return (hasDate(a.updatedAt) ? a.updatedAt : 0) > (hasDate(b.updatedAt) ? b.updatedAt : 0);
    });
    // The groups in their fixed order; within each, the sorted order.
    const QString order[] = {kToday, kYesterday, kThisWeek, kOlder};
    for (Entry& e : rows) {
        e.group = _group(e.updatedAt, now, zone);
        e.timeLabel = _time(e.updatedAt, zone);
        e.detail = detailLine(e.timeLabel, e.messageCount);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Entry& a, const Entry& b) {
        // The sort key is the group's position in `order`, 0 to 3. _group() returns only these
        // four texts, so the search always finds one; a new group must be added to `order` too.
        // The sort has to be stable, or the newest-first order within a group would be lost.
        return std::find(std::begin(order), std::end(order), a.group) <
               std::find(std::begin(order), std::end(order), b.group);
    });
    return rows;
}

void SessionListModel::setTimeZone(const QTimeZone& zone)
{
    m_zone = zone;
    reload();
}

void SessionListModel::reload()
{
    std::vector<Entry> rows =
        entriesFor(m_daemon.sessions(), m_daemon.activeSessionId(), Clock::now(), m_zone);
    // The ids are collected before the call because the callback moves `rows` away.
    QStringList ids;
    for (const Entry& e : rows)
        ids << e.id;
    // m_rows is replaced only inside the callback, which leaves the moment of the swap to the base
    // class. Assigning it directly would change the data behind the views' backs.
    replaceRows(ids, [&] { m_rows = std::move(rows); });
}

QVariant SessionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Entry& e = m_rows[size_t(index.row())];
    switch (role) {
    case SessionIdRole:
        return e.id;
    case TitleRole:
        return e.title;
    case TimeLabelRole:
        return e.timeLabel;
    case DetailRole:
        return e.detail;
    case GroupRole:
        return e.group;
    case ActiveRole:
        return e.active;
    case DeletableRole:
        // The session with the id "default" is the one the view is told not to offer for deletion.
        return e.id != QLatin1String("default");
    default:
        return {};
    }
}

// These names are what QML delegates use; a role missing here cannot be reached by name.
QHash<int, QByteArray> SessionListModel::roleNames() const
{
    return {{SessionIdRole, "sessionId"}, {TitleRole, "title"}, {TimeLabelRole, "timeLabel"},
            {DetailRole, "detail"},       {GroupRole, "group"}, {ActiveRole, "active"},
            {DeletableRole, "deletable"}};
}
