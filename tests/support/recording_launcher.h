#pragma once
// A URL launcher for tests: records what it is asked to open and answers as
// told, so that no browser starts. InstalledLauncher makes one the launcher
// of the run for its lifetime.

#include "core/platform/url_launcher.h"

#include <QStringList>
#include <memory>

class RecordingLauncher : public UrlLauncher {
public:
    struct State {
        QStringList asked; // "external <url>" / "inApp <url>"
        bool externalOpens = true;
        bool inAppOpens = false;
    };
    explicit RecordingLauncher(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    QCoro::Task<bool> launch(const QUrl& url, Mode mode) override
    {
        const bool external = mode == Mode::externalApplication;
        m_state->asked << (external ? QStringLiteral("external ") : QStringLiteral("inApp ")) +
                              url.toString();
        co_return external ? m_state->externalOpens : m_state->inAppOpens;
    }

private:
    std::shared_ptr<State> m_state;
};

struct InstalledLauncher {
    std::shared_ptr<RecordingLauncher::State> state = std::make_shared<RecordingLauncher::State>();
    InstalledLauncher() { UrlLauncher::setInstance(std::make_unique<RecordingLauncher>(state)); }
    ~InstalledLauncher() { UrlLauncher::setInstance(nullptr); }
};
