#pragma once
// The assistant's sandbox of generated files. (Minimal for now: the count of
// new files that the shell's "Fichiers" tab shows, and the link's receiver of
// sandbox file events.)

#include <QObject>

class DaemonProvider;

class SandboxProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unseenCount READ unseenCount NOTIFY changed)
public:
    explicit SandboxProvider(DaemonProvider& daemon, QObject* parent = nullptr);

    int unseenCount() const { return m_unseenCount; }
    // Until the holder lists the files itself.
    void setUnseenCount(int count);

Q_SIGNALS:
    void changed();

private:
    DaemonProvider& m_daemon;
    int m_unseenCount = 0;
};
