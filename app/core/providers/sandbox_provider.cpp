#include "sandbox_provider.h"

#include "daemon_provider.h"

SandboxProvider::SandboxProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    // File events are applied once the holder lists the files; until then
    // the receiver only takes them, so the link no longer drops them.
    m_daemon.onSandboxFileEvent = [](const Json&) {};
}

void SandboxProvider::setUnseenCount(int count)
{
    if (count == m_unseenCount)
        return;
    m_unseenCount = count;
    Q_EMIT changed();
}
