#include "list_refresh.h"

#include "core/log.h"
#include "core/providers/daemon_provider.h"

ListRefresh::ListRefresh(QObject* owner, DaemonProvider& daemon, Hooks hooks)
    : m_owner(owner), m_daemon(daemon), m_state(std::make_shared<State>()),
      m_account(owner, [this] { onAccountChanged(); })
{
    m_state->hooks = std::move(hooks);
    QObject::connect(&m_daemon, &DaemonProvider::changed, owner, [this] { onDaemonChanged(); });
}

ListRefresh::~ListRefresh()
{
    m_state->alive = false;
}

void ListRefresh::dispose()
{
    QObject::disconnect(&m_daemon, nullptr, m_owner, nullptr);
}

void ListRefresh::onDaemonChanged()
{
    if (m_daemon.isConnected() && m_state->hooks.isEmpty())
        refresh();
}

void ListRefresh::onAccountChanged()
{
    ++m_state->accountEpoch;
    if (m_state->running)
        m_state->again = true;
    m_state->hooks.clear();
    m_state->hooks.changed(m_state->running);
    // Loaded now only when the link already speaks for the new account;
    // otherwise its notification after the identification finds the list
    // empty.
    if (m_daemon.isConnected() && !m_account.uid().isEmpty() &&
        m_daemon.identifiedUid() == m_account.uid())
        reloadAfterChange();
}

QCoro::Task<> ListRefresh::run(bool again)
{
    if (!m_daemon.isConnected())
        co_return;
    // Only the shared state is used after the first suspension: the owner
    // may be gone when a reply comes back.
    const std::shared_ptr<State> state = m_state;
    DaemonProvider* daemon = &m_daemon;
    if (state->running) {
        state->again |= again;
        const Completion<> joined = state->done;
        co_await joined.wait();
        co_return;
    }
    state->running = true;
    state->done = Completion<>();
    Completion<> done = state->done;
    state->hooks.changed(true);
    do {
        state->again = false;
        const auto loadOnce = state->hooks.loadOnce;
        try {
            co_await loadOnce(state->accountEpoch);
        } catch (const std::exception& e) {
            Log::line(u"ListRefresh",
                      QStringLiteral("Chargement interrompu : ") + QString::fromUtf8(e.what()));
        }
    } while (state->alive && state->again && daemon->isConnected());
    state->running = false;
    if (state->alive)
        state->hooks.changed(false);
    done.complete();
}
