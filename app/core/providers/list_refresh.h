#pragma once
// One list request of a holder in flight at a time. A refresh asked for
// while one runs joins it instead of sending another; a reload asked for
// after a change (a save, a deletion, another account signed in) makes the
// run in progress go one more round, so that the list it ends with never
// predates the change. Waiters resume when the run they joined has ended.

#include "core/completion.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class ListRefresh {
public:
    struct Hooks {
        std::function<QCoro::Task<>()> loadOnce; // one list request; catches its own failures
        std::function<void(bool running)> runningChanged;
        std::function<bool()> mayGoOn; // may another round start (the link still up)?
    };

    explicit ListRefresh(Hooks hooks);
    ~ListRefresh();
    ListRefresh(const ListRefresh&) = delete;
    ListRefresh& operator=(const ListRefresh&) = delete;

    // Starts a run, or joins the one under way; `again` asks that run for
    // one more round after the one in flight.
    QCoro::Task<> run(bool again);
    bool isRunning() const { return m_state->running; }
    // The run under way (if any) goes one more round.
    void requestAnotherRound();

private:
    struct State {
        Hooks hooks;
        bool alive = true;
        bool running = false;
        bool again = false;
        Completion<> done;
    };
    std::shared_ptr<State> m_state;
};
