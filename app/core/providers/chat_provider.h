#pragma once
// The conversation with the agents. (Minimal for now: it exists from the
// start of the run so that the daemon link's receiver of pushed events is
// registered before the first connection.)

#include <QObject>

class DaemonProvider;

class ChatProvider : public QObject {
    Q_OBJECT
public:
    explicit ChatProvider(DaemonProvider& daemon, QObject* parent = nullptr);

Q_SIGNALS:
    void changed();

private:
    DaemonProvider& m_daemon;
};
