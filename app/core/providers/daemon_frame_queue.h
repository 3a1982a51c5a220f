#pragma once
// The link's incoming frames, in the order the socket gave them. A large
// frame is read (parsed, and its tree built unless a waiter keeps the
// document) on a worker thread, so that the GUI thread never spends its
// parse; the frames and the socket's events behind it wait for it, so that
// the link still sees everything in order. A small frame with nothing ahead
// of it is read and delivered at once.

#include "core/providers/daemon_frame.h"
#include "core/providers/pending_requests.h"

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <memory>

class DaemonFrameQueue : public QObject {
    Q_OBJECT

public:
    // Frames of this size or more are read off the GUI thread.
    static constexpr qsizetype kOffThreadBytes = 256 * 1024;

    using Deliver = std::function<void(DaemonFrame&& frame, const QByteArray& utf8)>;

    DaemonFrameQueue(std::shared_ptr<PendingRequests::DocumentIds> documentIds, Deliver deliver,
                     QObject* parent = nullptr);
    ~DaemonFrameQueue() override;

    void push(const QByteArray& utf8);
    // Runs `action` once every frame received before it was delivered.
    void afterFrames(std::function<void()> action);
    // Drops what is not delivered yet (frames and actions of a closed link).
    void clear();
    bool isEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        QByteArray utf8;
        std::shared_ptr<DaemonFrame> frame; // null while its worker reads it
        std::function<void()> action;       // instead of a frame
        quint64 serial = 0;
    };

    void readOffThread(const QByteArray& utf8, quint64 serial);
    void onRead(quint64 serial, std::shared_ptr<DaemonFrame> frame);
    void drain();

    std::shared_ptr<PendingRequests::DocumentIds> m_documentIds;
    Deliver m_deliver;
    std::deque<Entry> m_entries;
    quint64 m_nextSerial = 1;
    bool m_draining = false;
    QThreadPool m_workers; // last member: waits for its readers before the rest goes
};
