#include "chat_provider.h"

#include "daemon_provider.h"

#include "core/log.h"

ChatProvider::ChatProvider(DaemonProvider& daemon, QObject* parent)
    : QObject(parent), m_daemon(daemon)
{
    // The conversation's handling of pushed events comes with the chat
    // itself; until then each event is noted.
    m_daemon.onPushEvent = [](const Json& event) {
        Log::line(u"ChatProvider",
                  QStringLiteral("Événement reçu : ") + JsonUtil::textOr(event, "event_type"));
    };
}
