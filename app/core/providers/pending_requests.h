#pragma once
// The daemon link's table of requests awaiting their reply: the request ids,
// the place where each reply lands (in the frame of the coroutine that waits
// for it), the deadlines on one timer (a timer each would cost a linear
// search per reply with thousands in flight), and the failing of everything
// when the link goes down. It knows nothing of the socket, so tests drive it
// on its own.

#include "core/json.h"
#include "core/json_element.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PendingRequests {
public:
    // Where one request's outcome lands: a local of the coroutine that waits
    // (`co_await slot.outcome()` throws the failure; the reply map is then in
    // `reply()`), so that a reply is moved straight into the frame it
    // resumes, with nothing allocated or shared for it. One waiter; it stays
    // in place (neither copied nor moved) while its request is pending.
    class ReplySlot {
    public:
        ReplySlot() = default;
        ReplySlot(const ReplySlot&) = delete;
        ReplySlot& operator=(const ReplySlot&) = delete;
        ~ReplySlot();

        struct Awaiter {
            ReplySlot* slot;
            bool await_ready() const noexcept { return slot->m_done; }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { slot->m_waiter = waiter; }
            void await_resume() const
            {
                if (slot->m_error)
                    std::rethrow_exception(slot->m_error);
            }
        };
        Awaiter outcome() { return Awaiter{this}; }
        Json& reply() { return m_reply; }

        // Asked before the request is added: the reply lands as its document
        // (`document()`, read straight by the caller) and no tree is built.
        void keepDocument() { m_keepsDocument = true; }
        bool keepsDocument() const { return m_keepsDocument; }
        JsonUtil::Document& document() { return m_document; }

    private:
        friend class PendingRequests;
        void finish();

        PendingRequests* m_table = nullptr; // while pending
        qint64 m_key = 0;
        QString m_method;                    // for the look-up and the time-out's text
        std::chrono::milliseconds m_timeout{}; // nominal, for the time-out's text
        bool m_done = false;
        bool m_keepsDocument = false;
        Json m_reply;
        JsonUtil::Document m_document;
        std::string m_documentId; // while in the table's document ids
        std::exception_ptr m_error;
        std::coroutine_handle<> m_waiter;
    };

    // The ids of the pending requests whose reply is kept as its document,
    // asked from any thread: a frame read off the GUI thread builds a tree
    // there only for the others.
    class DocumentIds {
    public:
        bool contains(std::string_view id) const;
        void insert(const std::string& id);
        void erase(const std::string& id);

    private:
        mutable std::mutex m_mutex;
        std::vector<std::string> m_ids; // a few at a time
    };

    // A reply as read: its document, and its tree when it was built already.
    struct ReadReply {
        JsonUtil::Document document;
        std::optional<Json> tree;
    };
    class Waiting;

    PendingRequests();
    ~PendingRequests();
    PendingRequests(const PendingRequests&) = delete;
    PendingRequests& operator=(const PendingRequests&) = delete;

    // Records a request of `method` whose outcome goes to `slot`, under a
    // fresh id, written over `id`: the method, "_" and the wall-clock time in
    // microseconds, never the same twice. After `timeout` (nominal; waited
    // for as a wait on the daemon's answer) the slot gets the time-out error and the entry goes.
    // Returns how many bytes of `id` the method's UTF-8 takes, for the
    // request's text.
    size_t add(const QString& method, std::chrono::milliseconds timeout, ReplySlot& slot,
               std::string& id);
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    // Removes the entry of `id` and gives its slot `reply` (moved from only
    // then), resuming the waiter; false when no such request is pending.
    bool complete(std::string_view id, Json&& reply);
    // The request waiting for `id` (false when none), looked up once for a
    // reply on its way: whether it keeps the document, then its `complete`.
    // Valid until the table next changes.
    Waiting waiting(std::string_view id);
    // The same for a reply as read: the slot takes the document or the tree
    // it asked for (the tree built now when it was not).
    void complete(Waiting found, ReadReply&& reply);
    const std::shared_ptr<DocumentIds>& documentIds() const { return m_documentIds; }
    // Fails every entry with `error` and empties the table.
    void failAll(const std::exception_ptr& error);
    size_t size() const { return m_entries.size(); }

    // "Timeout sur <method> après <S>s", S in whole nominal seconds.
    static QString timeoutMessage(const QString& method, std::chrono::milliseconds timeout);

private:
    // Keyed by the number that ends the id (never 0, unique in the table);
    // the method before it (kept by the slot) is checked on each look-up.
    // Open addressing in one array of a key and a pointer each: with
    // thousands in flight and replies in any order, a reply finds its entry
    // in one cache line, where a node table reads two or three scattered
    // nodes, and ten thousand entries take 512 KiB, which stays in the
    // cache. It keeps the size of its busiest moment (as a node table keeps
    // its buckets) until the link fails everything.
    class Entries {
    public:
        struct Slot {
            qint64 key = 0; // 0: free
            ReplySlot* slot = nullptr;
        };
        Slot* find(qint64 key);
        const Slot* find(qint64 key) const;
        void insert(qint64 key, ReplySlot* slot);
        void erase(Slot* slot);
        size_t size() const { return m_count; }
        // Empties the table; the slots it had, in no particular order.
        std::vector<ReplySlot*> takeAll();

    private:
        size_t home(qint64 key) const;
        size_t distance(size_t index) const; // from the home of the entry there
        void place(Slot&& incoming);
        void rehash(size_t capacity);

        std::vector<Slot> m_slots; // a power of two, at most half used; empty at first
        size_t m_count = 0;
    };

    // The deadlines of one (scaled) time-out, in the order the requests were
    // made, which is their deadlines' order. A reply leaves its deadline in
    // place (removing it would cost a search per reply); the deadlines of
    // entries gone are dropped when they reach the front, or all at once
    // when they outnumber the entries.
    struct Deadline {
        qint64 at; // steady ms
        qint64 key;
    };
    struct DeadlineQueue {
        qint64 timeoutMs;
        std::deque<Deadline> deadlines;
    };

public:
    class Waiting {
    public:
        Waiting() = default;
        explicit operator bool() const { return m_entry != nullptr; }
        bool keepsDocument() const { return m_entry->slot->keepsDocument(); }

    private:
        friend class PendingRequests;
        explicit Waiting(Entries::Slot* entry) : m_entry(entry) {}
        Entries::Slot* m_entry = nullptr;
    };

private:
    qint64 nextKey(); // the wall clock's microseconds, past the last key
    void forget(qint64 key); // a slot that goes while pending
    const Entries::Slot* find(std::string_view id) const;
    DeadlineQueue& queueFor(qint64 timeoutMs);
    void dropGoneDeadlines();
    void armTimer();
    void onDeadline();

    ReplySlot* take(Entries::Slot* found);

    Entries m_entries;
    std::shared_ptr<DocumentIds> m_documentIds = std::make_shared<DocumentIds>();
    std::vector<DeadlineQueue> m_queues; // one per time-out in use: a few
    size_t m_queued = 0;                 // deadlines in all queues
    QTimer m_timer;
    qint64 m_armedFor = 0; // the deadline the running timer fires for
    qint64 m_lastMicros = 0;
};
