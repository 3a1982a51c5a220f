#include "sandbox_provider.h"

#include "daemon_provider.h"

SandboxProvider::SandboxProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    // TODO(link): register the sandbox receiver once the link exposes it:
    // m_daemon.onSandboxFileEvent = [](const Json& event) { ... };
}

void SandboxProvider::setUnseenCount(int count)
{
    if (count == m_unseenCount)
        return;
    m_unseenCount = count;
    Q_EMIT changed();
}
