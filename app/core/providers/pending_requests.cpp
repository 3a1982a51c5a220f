#include "pending_requests.h"

#include "core/clock.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

PendingRequests::PendingRequests()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { onDeadline(); });
}

QString PendingRequests::timeoutMessage(const QString& method, std::chrono::milliseconds timeout)
{
    return QStringLiteral("Timeout sur %1 après %2s")
        .arg(method)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

std::string PendingRequests::nextId(const QString& method)
{
    // Two requests in one microsecond must not share an id (the second would
    // replace the first's entry).
    qint64 micros = Clock::wallMicros();
    if (micros <= m_lastMicros)
        micros = m_lastMicros + 1;
    m_lastMicros = micros;
    std::string id;
    id.reserve(size_t(method.size()) + 21);
    appendUtf8(id, method);
    id += '_';
    id += std::to_string(micros);
    return id;
}

PendingRequests::Entry PendingRequests::add(const QString& method,
                                            std::chrono::milliseconds timeout)
{
    Entry entry{nextId(method), Completion<Json>()};
    const qint64 deadline = steadyMs() + Timing::scaled(timeout).count();
    auto [it, added] = m_entries.try_emplace(entry.id, Pending{entry.reply, {}, method, timeout});
    if (!added) { // replaced, as the protocol says (ids never repeat here)
        erase(it);
        it = m_entries.try_emplace(entry.id, Pending{entry.reply, {}, method, timeout}).first;
    }
    it->second.deadline = m_deadlines.emplace(deadline, &it->first);
    // Most requests share one time-out, so their deadlines come in order and
    // the timer already runs for an earlier one.
    if (!m_timer.isActive() || deadline < m_armedFor)
        armTimer();
    return entry;
}

bool PendingRequests::complete(std::string_view id, Json&& reply)
{
    auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    Completion<Json> slot = it->second.reply;
    erase(it);
    slot.complete(std::move(reply));
    return true;
}

void PendingRequests::failAll(const std::exception_ptr& error)
{
    // Emptied first: a waiter resumed below may add a request of its own.
    Entries entries = std::exchange(m_entries, {});
    m_deadlines.clear();
    m_timer.stop();
    for (auto& [id, entry] : entries)
        entry.reply.fail(error);
}

void PendingRequests::erase(Entries::iterator it)
{
    m_deadlines.erase(it->second.deadline);
    m_entries.erase(it);
}

void PendingRequests::armTimer()
{
    if (m_deadlines.empty()) {
        m_timer.stop();
        return;
    }
    const qint64 first = m_deadlines.begin()->first;
    if (m_timer.isActive() && m_armedFor <= first)
        return;
    const qint64 wait = std::max<qint64>(0, first - steadyMs());
    m_armedFor = first;
    m_timer.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void PendingRequests::onDeadline()
{
    const qint64 now = steadyMs();
    std::vector<std::pair<Completion<Json>, QString>> expired;
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= now) {
        auto it = m_entries.find(*m_deadlines.begin()->second);
        if (it == m_entries.end()) {
            m_deadlines.erase(m_deadlines.begin());
            continue;
        }
        expired.emplace_back(it->second.reply,
                             timeoutMessage(it->second.method, it->second.timeout));
        erase(it);
    }
    armTimer();
    for (auto& [reply, message] : expired)
        reply.fail(std::make_exception_ptr(RequestError::timeout(message)));
}
