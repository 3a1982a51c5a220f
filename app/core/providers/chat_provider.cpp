#include "chat_provider.h"

#include "daemon_provider.h"

ChatProvider::ChatProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    // TODO(link): register the push receiver once the link exposes it:
    // m_daemon.onPushEvent = [](const Json& event) { Log::line(u"ChatProvider", ...); };
}
