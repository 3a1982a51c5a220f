#pragma once
// The list of a holder that follows the daemon link and the signed-in
// account (the procedures, the scheduled tasks):
// - it loads when the link notifies while connected and the list is empty;
// - one list request is in flight at a time: a refresh asked for while one
//   runs joins it; a reload after a change (a save, a deletion) makes the
//   run go one more round, so that the list it ends with never predates the
//   change;
// - another account (or none) empties the list at once, and a reply asked
//   for before that is dropped (`isCurrent`); the new account's list loads
//   once the link has identified it.

#include "core/completion.h"
#include "core/providers/account_watch.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

class DaemonProvider;

class ListRefresh {
public:
    struct Hooks {
        // One list request, given the account epoch it was asked for; it
        // catches its own failures.
        std::function<QCoro::Task<>(quint64 epoch)> loadOnce;
        std::function<bool()> isEmpty;
        std::function<void()> clear;
        // The loading flag changed, or the list was cleared: notify.
        std::function<void(bool loading)> changed;
    };

    ListRefresh(QObject* owner, DaemonProvider& daemon, Hooks hooks);
    ~ListRefresh();
    ListRefresh(const ListRefresh&) = delete;
    ListRefresh& operator=(const ListRefresh&) = delete;

    // Both complete when the run they started or joined has ended; offline
    // they do nothing.
    QCoro::Task<> refresh() { return run(false); }
    QCoro::Task<> reloadAfterChange() { return run(true); }

    bool isLoading() const { return m_state->running; }
    // Whether a reply asked for at `epoch` still belongs to the account.
    bool isCurrent(quint64 epoch) const { return epoch == m_state->accountEpoch; }
    // The account's epoch now, for a request of the holder's own to carry.
    quint64 accountEpoch() const { return m_state->accountEpoch; }

    // Stops following the link.
    void dispose();

private:
    struct State {
        Hooks hooks;
        bool alive = true;
        bool running = false;
        bool again = false;
        quint64 accountEpoch = 0;
        Completion<> done;
    };

    QCoro::Task<> run(bool again);
    void onDaemonChanged();
    void onAccountChanged();

    QObject* m_owner;
    DaemonProvider& m_daemon;
    std::shared_ptr<State> m_state;
    AccountWatch m_account;
};
