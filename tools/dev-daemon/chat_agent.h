#pragma once
// The development daemon's stand-in for the agents: "agent.chat" answers,
// after a short pause, with a reply of its own that says what it is and
// echoes the message, and on the way pushes the progress of one stand-in
// tool ("tool.use" running, then finished, and "tool.done"), so that the
// conversation shows a real exchange with a tool chip.

#include "core/json.h"

#include <QObject>
#include <QString>
#include <chrono>

class DaemonPeer;
class SessionStore;

class ChatAgent : public QObject {
public:
    // `step`: the pause before each of the three steps (tool running, tool
    // finished, reply).
    ChatAgent(DaemonPeer& peer, SessionStore& sessions,
              std::chrono::milliseconds step = std::chrono::milliseconds(700));

    // The reply to a message of the user (or to the daily briefing's prompt).
    static QString replyFor(const QString& message, int imageCount);

    static constexpr const char* kTool = "fs_list_directory";

private:
    void start(const Json& request);

    DaemonPeer& m_peer;
    SessionStore& m_sessions;
    std::chrono::milliseconds m_step;
};
