/*
 * Reads, writes and removes one keychain entry through a helper program. Writes and removals form
 * a queue whose last member is held in m_tail, while reads start without joining it and may
 * overtake them. The queue and the set of runs are shared pointers, so they stay valid for an
 * operation that outlasts the object.
 */
#include "session_keychain.h"

#include "keyring/keyring_protocol.h"

#include <utility>

namespace {
using Kind = KeyringHelper::Answer::Kind;

// Runs `operation` once the one before it in `tail` has ended.
QCoro::Task<QString> runQueued(const std::shared_ptr<Completion<>>& tailOf,
                               const std::shared_ptr<KeyringHelper::Runs>& runsOf,
                               QLatin1StringView operationOf, const QString& entryOf,
                               const QByteArray& inputOf)
{
    // Copied before the first suspension: the arguments may be temporaries.
    const std::shared_ptr<Completion<>> tail = tailOf;
    const std::shared_ptr<KeyringHelper::Runs> runs = runsOf;
    const QString entry = entryOf;
    const QByteArray input = inputOf;
    const QLatin1StringView operation = operationOf;
    Completion<> mine;
    // Taking the old tail and leaving its own happens before suspending, so the queue follows the
    // order of calls: a write finds a finished tail and starts, a removal asked next finds the
    // write's and waits.
    const Completion<> previous = std::exchange(*tail, mine);
    co_await previous.wait();
    const KeyringHelper::Answer answer = co_await KeyringHelper::run(runs, operation, entry, input);
    mine.complete();
    // A removal of an entry that is not there has done its work.
    co_return answer.kind == Kind::Failed ? answer.text : QString();
}

// A completed tail to start with: the first operation has nothing to wait for, and idle() ends at
// once.
Completion<> done()
{
    Completion<> c;
    c.complete();
    return c;
}
} // namespace

SessionKeychain::SessionKeychain(QString entry)
    : m_entry(std::move(entry)), m_tail(std::make_shared<Completion<>>(done())),
      m_runs(std::make_shared<KeyringHelper::Runs>())
{
}

SessionKeychain::~SessionKeychain()
{
    m_runs->killAll();
}

QCoro::Task<SessionKeychain::Read> SessionKeychain::read() const
{
    const KeyringHelper::Answer answer =
        co_await KeyringHelper::run(m_runs, KeyringProtocol::kRead, m_entry);
    Read out;
    switch (answer.kind) {
    case Kind::Found:
        out.ok = true;
        out.secret = answer.text;
        break;
    // Absent is a success without a secret, so the caller can tell it from a keychain that failed.
    case Kind::Absent:
        out.ok = true;
        break;
    case Kind::Done: // not an answer to a read
        out.error = QStringLiteral("the keychain helper's answer is unreadable");
        break;
    case Kind::Failed:
        out.error = answer.text;
        break;
    }
    co_return out;
}

QCoro::Task<QString> SessionKeychain::write(const QString& secret) const
{
    // The UTF-8 bytes die when this returns, perhaps before a queued write has run; runQueued
    // works on its own copy.
    return runQueued(m_tail, m_runs, KeyringProtocol::kWrite, m_entry, secret.toUtf8());
}

QCoro::Task<QString> SessionKeychain::remove() const
{
    return runQueued(m_tail, m_runs, KeyringProtocol::kRemove, m_entry, {});
}
