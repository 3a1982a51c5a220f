/*
 * Keeps frames and actions in arrival order while large frames are read on worker threads. Each
 * waits at its place in the deque, and drain() delivers from the front until it meets a frame
 * still being read. Workers never touch the deque: they post their result back to onRead(), which
 * matches it by serial and drains again.
 */
#include "daemon_frame_queue.h"

#include <utility>

DaemonFrameQueue::DaemonFrameQueue(std::shared_ptr<PendingRequests::DocumentIds> documentIds,
                                   Deliver deliver, QObject* parent)
    : QObject(parent), m_documentIds(std::move(documentIds)), m_deliver(std::move(deliver))
{
    // Two frames read at once are plenty: a third waits its turn.
    m_workers.setMaxThreadCount(2);
}

DaemonFrameQueue::~DaemonFrameQueue()
{
    // Running readers hold `this`. Results they have posted but which have not run yet go with
    // this object.
    m_workers.waitForDone();
}

void DaemonFrameQueue::push(const QByteArray& utf8)
{
    const bool large = utf8.size() >= kOffThreadBytes;
    // drain() pops an entry before delivering it, so a push made during the last delivery finds an
    // empty deque; m_draining keeps that frame from overtaking the delivery.
    if (m_entries.empty() && !large && !m_draining) {
        m_deliver(DaemonFrame::read(utf8), utf8);
        return;
    }
    Entry entry;
    entry.utf8 = utf8;
    entry.serial = m_nextSerial++;
    if (!large)
        entry.frame = std::make_shared<DaemonFrame>(DaemonFrame::read(utf8));
    m_entries.push_back(std::move(entry));
    if (large)
        readOffThread(utf8, m_entries.back().serial);
    else
        drain();
}

void DaemonFrameQueue::afterFrames(std::function<void()> action)
{
    if (m_entries.empty() && !m_draining) {
        action();
        return;
    }
    Entry entry;
    entry.action = std::move(action);
    entry.serial = m_nextSerial++;
    m_entries.push_back(std::move(entry));
    drain();
}

void DaemonFrameQueue::clear()
{
    // Readers still running deliver to no entry: their frame is dropped.
    m_entries.clear();
}

void DaemonFrameQueue::readOffThread(const QByteArray& utf8, quint64 serial)
{
    m_workers.start([this, utf8, serial, ids = m_documentIds] {
        auto frame = std::make_shared<DaemonFrame>(DaemonFrame::read(utf8));
        // The tree too, here, unless the waiter reads the document itself.
        if (frame->kind != DaemonFrame::Kind::Malformed && !frame->id.empty() &&
            !ids->contains(frame->id))
            frame->buildTreeOrRefuse();
        QMetaObject::invokeMethod(
            this, [this, serial, frame] { onRead(serial, frame); }, Qt::QueuedConnection);
    });
}

void DaemonFrameQueue::onRead(quint64 serial, std::shared_ptr<DaemonFrame> frame)
{
    // Two readers may finish in either order, and clear() may have removed the entry, so position
    // tells nothing.
    for (Entry& entry : m_entries) {
        if (entry.serial == serial) {
            entry.frame = std::move(frame);
            drain();
            return;
        }
    }
}

void DaemonFrameQueue::drain()
{
    if (m_draining)
        return; // a delivery below pushed or resumed something: its loop goes on
    m_draining = true;
    while (!m_entries.empty() && (m_entries.front().frame || m_entries.front().action)) {
        // Moved out first, since the call below may push or clear entries.
        Entry entry = std::move(m_entries.front());
        m_entries.pop_front();
        if (entry.action)
            entry.action();
        else
            m_deliver(std::move(*entry.frame), entry.utf8);
    }
    m_draining = false;
}
