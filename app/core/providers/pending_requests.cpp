#include "pending_requests.h"

#include "core/clock.h"
#include "core/json_document.h"
#include "core/request_error.h"
#include "core/timing.h"

#include <QAnyStringView>
#include <QUtf8StringView>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

namespace {
// Deadlines of entries gone that the queues may hold beyond twice the
// entries, before they are all dropped at once.
constexpr size_t kGoneDeadlinesSlack = 1024;

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The number that ends a request id, written as the ids write it (no sign,
// no leading zero), and the length of the method before its "_"; 0 when
// `id` is no request id.
qint64 keyOf(std::string_view id, size_t& methodLength)
{
    const size_t underscore = id.rfind('_');
    if (underscore == std::string_view::npos)
        return 0;
    const std::string_view digits = id.substr(underscore + 1);
    if (digits.empty() || digits.front() < '1' || digits.front() > '9')
        return 0;
    qint64 key = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, key);
    if (error != std::errc() || stop != end)
        return 0;
    methodLength = underscore;
    return key;
}

// Whether an id's method (UTF-8) is `method`: methods are ASCII names, read
// a byte to a character; anything else goes through Qt's comparison.
bool sameMethod(std::string_view utf8, const QString& method)
{
    if (utf8.size() == size_t(method.size())) {
        const QChar* wide = method.constData();
        size_t i = 0;
        for (; i < utf8.size() && uchar(utf8[i]) < 0x80; ++i)
            if (uchar(utf8[i]) != wide[i].unicode())
                return false;
        if (i == utf8.size())
            return true;
    }
    return QAnyStringView::equal(QUtf8StringView(utf8.data(), qsizetype(utf8.size())), method);
}
} // namespace

// ---------------------------------------------------------------------------
// A request's slot

PendingRequests::ReplySlot::~ReplySlot()
{
    if (m_table) {
        if (!m_documentId.empty())
            m_table->m_documentIds->erase(m_documentId);
        m_table->forget(m_key);
    }
}

void PendingRequests::ReplySlot::finish()
{
    if (m_table && !m_documentId.empty())
        m_table->m_documentIds->erase(std::exchange(m_documentId, std::string()));
    m_table = nullptr;
    m_done = true;
    if (m_waiter)
        std::exchange(m_waiter, nullptr).resume();
}

// ---------------------------------------------------------------------------
// The table

PendingRequests::PendingRequests()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { onDeadline(); });
}

PendingRequests::~PendingRequests()
{
    // Their waiters are not resumed (the link fails them all before it goes).
    for (ReplySlot* slot : m_entries.takeAll())
        slot->m_table = nullptr;
}

void PendingRequests::forget(qint64 key)
{
    if (Entries::Slot* slot = m_entries.find(key))
        m_entries.erase(slot);
}

QString PendingRequests::timeoutMessage(const QString& method, std::chrono::milliseconds timeout)
{
    return QStringLiteral("Timeout sur %1 après %2s")
        .arg(method)
        .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

qint64 PendingRequests::nextKey()
{
    // Two requests in one microsecond must not share an id (the second would
    // replace the first's entry).
    qint64 micros = Clock::wallMicros();
    if (micros <= m_lastMicros)
        micros = m_lastMicros + 1;
    m_lastMicros = micros;
    return micros;
}

const PendingRequests::Entries::Slot* PendingRequests::find(std::string_view id) const
{
    size_t methodLength = 0;
    const qint64 key = keyOf(id, methodLength);
    const Entries::Slot* slot = key ? m_entries.find(key) : nullptr;
    if (!slot || !sameMethod(id.substr(0, methodLength), slot->slot->m_method))
        return nullptr;
    return slot;
}

size_t PendingRequests::add(const QString& method, std::chrono::milliseconds timeout,
                            ReplySlot& slot, std::string& id)
{
    const qint64 key = nextKey();
    // Written over the caller's buffer, which keeps its room from one
    // request to the next: an id is past a short string's.
    id.clear();
    appendUtf8(id, method);
    const size_t methodBytes = id.size();
    id += '_';
    char digits[std::numeric_limits<qint64>::digits10 + 1];
    id.append(digits, std::to_chars(std::begin(digits), std::end(digits), key).ptr);
    const qint64 timeoutMs = Timing::forReadiness(timeout).count();
    const qint64 deadline = steadyMs() + timeoutMs;
    // The keys grow with every request: never one already in the table.
    slot.m_method = method;
    slot.m_timeout = timeout;
    m_entries.insert(key, &slot);
    slot.m_table = this;
    slot.m_key = key;
    if (slot.m_keepsDocument) {
        slot.m_documentId = id;
        m_documentIds->insert(id);
    }
    queueFor(timeoutMs).deadlines.push_back({deadline, key});
    ++m_queued;
    // Most requests share one time-out, so their deadlines come in order and
    // the timer already runs for an earlier one.
    if (!m_timer.isActive() || deadline < m_armedFor)
        armTimer();
    return methodBytes;
}

PendingRequests::Waiting PendingRequests::waiting(std::string_view id)
{
    return Waiting(const_cast<Entries::Slot*>(find(id)));
}

PendingRequests::ReplySlot* PendingRequests::take(Entries::Slot* found)
{
    ReplySlot* slot = found->slot;
    m_entries.erase(found);
    if (m_queued > 2 * m_entries.size() + kGoneDeadlinesSlack)
        dropGoneDeadlines();
    return slot;
}

bool PendingRequests::complete(std::string_view id, Json&& reply)
{
    const Waiting found = waiting(id);
    if (!found)
        return false;
    complete(found, ReadReply{JsonUtil::Document(), std::move(reply)});
    return true;
}

void PendingRequests::complete(Waiting found, ReadReply&& reply)
{
    ReplySlot* slot = take(found.m_entry);
    if (slot->m_keepsDocument && !reply.document.isEmpty())
        slot->m_document = std::move(reply.document);
    else if (slot->m_keepsDocument)
        slot->m_document = JsonUtil::Document::parse(JsonUtil::dumpUtf8(*reply.tree));
    else if (reply.tree)
        slot->m_reply = std::move(*reply.tree);
    else
        slot->m_reply = JsonUtil::toJson(reply.document.root());
    slot->finish();
}

bool PendingRequests::DocumentIds::contains(std::string_view id) const
{
    const std::lock_guard lock(m_mutex);
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void PendingRequests::DocumentIds::insert(const std::string& id)
{
    const std::lock_guard lock(m_mutex);
    m_ids.push_back(id);
}

void PendingRequests::DocumentIds::erase(const std::string& id)
{
    const std::lock_guard lock(m_mutex);
    std::erase(m_ids, id);
}

void PendingRequests::failAll(const std::exception_ptr& error)
{
    // Emptied first: a waiter resumed below may add a request of its own.
    std::vector<ReplySlot*> entries = m_entries.takeAll();
    m_queues.clear();
    m_queued = 0;
    m_timer.stop();
    for (ReplySlot* slot : entries) {
        if (!slot->m_documentId.empty())
            m_documentIds->erase(std::exchange(slot->m_documentId, std::string()));
        slot->m_table = nullptr;
    }
    for (ReplySlot* slot : entries) {
        slot->m_error = error;
        slot->finish();
    }
}

PendingRequests::DeadlineQueue& PendingRequests::queueFor(qint64 timeoutMs)
{
    for (DeadlineQueue& queue : m_queues)
        if (queue.timeoutMs == timeoutMs)
            return queue;
    return m_queues.emplace_back(DeadlineQueue{timeoutMs, {}});
}

void PendingRequests::dropGoneDeadlines()
{
    m_queued = 0;
    for (DeadlineQueue& queue : m_queues) {
        std::erase_if(queue.deadlines,
                      [this](const Deadline& d) { return !m_entries.find(d.key); });
        m_queued += queue.deadlines.size();
    }
    std::erase_if(m_queues, [](const DeadlineQueue& q) { return q.deadlines.empty(); });
}

void PendingRequests::armTimer()
{
    bool any = false;
    qint64 first = std::numeric_limits<qint64>::max();
    for (DeadlineQueue& queue : m_queues) {
        auto& deadlines = queue.deadlines;
        while (!deadlines.empty() && !m_entries.find(deadlines.front().key)) {
            deadlines.pop_front();
            --m_queued;
        }
        if (!deadlines.empty()) {
            any = true;
            first = std::min(first, deadlines.front().at);
        }
    }
    if (!any) {
        m_timer.stop();
        return;
    }
    if (m_timer.isActive() && m_armedFor <= first)
        return;
    const qint64 wait = std::max<qint64>(0, first - steadyMs());
    m_armedFor = first;
    m_timer.start(int(std::min<qint64>(wait, std::numeric_limits<int>::max())));
}

void PendingRequests::onDeadline()
{
    const qint64 now = steadyMs();
    struct Expired {
        qint64 at;
        ReplySlot* slot;
        QString message;
    };
    std::vector<Expired> expired;
    for (DeadlineQueue& queue : m_queues) {
        auto& deadlines = queue.deadlines;
        while (!deadlines.empty()) {
            const Deadline d = deadlines.front();
            if (Entries::Slot* slot = m_entries.find(d.key)) {
                if (d.at > now)
                    break;
                ReplySlot* gone = slot->slot;
                if (!gone->m_documentId.empty())
                    m_documentIds->erase(std::exchange(gone->m_documentId, std::string()));
                gone->m_table = nullptr;
                expired.push_back({d.at, gone, timeoutMessage(gone->m_method, gone->m_timeout)});
                m_entries.erase(slot);
            }
            deadlines.pop_front();
            --m_queued;
        }
    }
    std::erase_if(m_queues, [](const DeadlineQueue& q) { return q.deadlines.empty(); });
    armTimer();
    // Failed in the order of their deadlines, whatever their time-outs.
    std::stable_sort(expired.begin(), expired.end(),
                     [](const Expired& a, const Expired& b) { return a.at < b.at; });
    for (Expired& e : expired) {
        e.slot->m_error = std::make_exception_ptr(RequestError::timeout(e.message));
        e.slot->finish();
    }
}

// ---------------------------------------------------------------------------
// The entries' table

size_t PendingRequests::Entries::home(qint64 key) const
{
    // The keys are microseconds: those of a burst follow one another and
    // take neighbouring slots (written in order, not at random), those made
    // apart differ in their low bits anyway.
    return size_t(key) & (m_slots.size() - 1);
}

size_t PendingRequests::Entries::distance(size_t index) const
{
    return (index - home(m_slots[index].key)) & (m_slots.size() - 1);
}

// Robin Hood order: along a run, no entry sits farther from its home slot
// than the one after it would, so that a look-up for an id that is not
// there stops at the first entry nearer to its home than the look-up is
// (a late or made-up reply does not scan a burst's whole run).

const PendingRequests::Entries::Slot* PendingRequests::Entries::find(qint64 key) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = home(key), probed = 0;; i = (i + 1) & mask, ++probed) {
        if (m_slots[i].key == key)
            return &m_slots[i];
        if (m_slots[i].key == 0 || distance(i) < probed)
            return nullptr;
    }
}

PendingRequests::Entries::Slot* PendingRequests::Entries::find(qint64 key)
{
    return const_cast<Slot*>(std::as_const(*this).find(key));
}

void PendingRequests::Entries::insert(qint64 key, ReplySlot* slot)
{
    if (2 * (m_count + 1) > m_slots.size())
        rehash(std::max<size_t>(16, 2 * m_slots.size()));
    place(Slot{key, slot});
    ++m_count;
}

void PendingRequests::Entries::place(Slot&& incoming)
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = home(incoming.key), probed = 0;; i = (i + 1) & mask, ++probed) {
        if (m_slots[i].key == 0) {
            m_slots[i] = std::move(incoming);
            return;
        }
        const size_t theirs = distance(i);
        if (theirs < probed) { // the nearer one moves on
            std::swap(m_slots[i], incoming);
            probed = theirs;
        }
    }
}

void PendingRequests::Entries::erase(Slot* slot)
{
    // The entries after it that are not at home move back one slot.
    const size_t mask = m_slots.size() - 1;
    size_t hole = size_t(slot - m_slots.data());
    for (size_t next = (hole + 1) & mask; m_slots[next].key != 0 && distance(next) > 0;
         next = (next + 1) & mask) {
        m_slots[hole] = std::move(m_slots[next]);
        hole = next;
    }
    m_slots[hole] = Slot();
    --m_count;
}

std::vector<PendingRequests::ReplySlot*> PendingRequests::Entries::takeAll()
{
    std::vector<ReplySlot*> all;
    all.reserve(m_count);
    for (Slot& slot : m_slots)
        if (slot.key != 0)
            all.push_back(slot.slot);
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
    return all;
}

void PendingRequests::Entries::rehash(size_t capacity)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(capacity));
    for (Slot& slot : old)
        if (slot.key != 0)
            place(std::move(slot));
}
