#include "list_refresh.h"

#include "core/log.h"

ListRefresh::ListRefresh(Hooks hooks) : m_state(std::make_shared<State>())
{
    m_state->hooks = std::move(hooks);
}

ListRefresh::~ListRefresh()
{
    m_state->alive = false;
}

void ListRefresh::requestAnotherRound()
{
    if (m_state->running)
        m_state->again = true;
}

QCoro::Task<> ListRefresh::run(bool again)
{
    // Only the shared state is used after the first suspension: the owner
    // may be gone when a reply comes back.
    const std::shared_ptr<State> state = m_state;
    if (state->running) {
        state->again |= again;
        const Completion<> joined = state->done;
        co_await joined.wait();
        co_return;
    }
    state->running = true;
    state->done = Completion<>();
    Completion<> done = state->done;
    state->hooks.runningChanged(true);
    do {
        state->again = false;
        const auto loadOnce = state->hooks.loadOnce;
        try {
            co_await loadOnce();
        } catch (const std::exception& e) {
            Log::line(u"ListRefresh", QStringLiteral("Chargement interrompu : ") + QString::fromUtf8(e.what()));
        }
    } while (state->alive && state->again && state->hooks.mayGoOn());
    state->running = false;
    if (state->alive)
        state->hooks.runningChanged(false);
    done.complete();
}
