#pragma once
// The one place where the kept session lives between runs: an entry of the
// desktop's keychain (Secret Service on Linux). Never a plain file: without a
// usable keychain the session is simply not kept.
//
// Each operation runs in the keychain helper program (KeyringHelper), so that
// the application never loads the keychain's libraries. A keychain may
// prompt the user or never answer: only the helper's own generous limit
// bounds an operation, so callers never make the account state wait for it.

#include "core/completion.h"
#include "core/platform/keyring_helper.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class SessionKeychain {
public:
    struct Read {
        bool ok = false;               // false: the keychain could not be used
        std::optional<QString> secret; // none: no entry
        QString error;                 // the keychain's own text when !ok
    };

    // `entry` names the entry inside the application's keychain service.
    explicit SessionKeychain(QString entry);
    // The helpers still running are killed: nothing outlives its owner.
    ~SessionKeychain();
    SessionKeychain(const SessionKeychain&) = delete;
    SessionKeychain& operator=(const SessionKeychain&) = delete;

    QString entry() const { return m_entry; }

    QCoro::Task<Read> read() const;
    // Writes and removals run one after the other in the order asked, so
    // that a sign-out's removal never overtakes the sign-in's write. Both
    // return the keychain's error text, empty on success.
    QCoro::Task<QString> write(const QString& secret) const;
    QCoro::Task<QString> remove() const;
    // Completes once every write and removal asked so far has ended.
    Completion<> idle() const { return *m_tail; }
    // Ends the reads under way (their helper is killed, their result is an
    // error): for a caller that stopped waiting for them.
    void stopReads() const { m_runs->killReads(); }

private:
    QString m_entry;
    std::shared_ptr<Completion<>> m_tail; // the last write or removal asked
    std::shared_ptr<KeyringHelper::Runs> m_runs;
};
