#include "session_keychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

#include <utility>

namespace {
const QString kService = QStringLiteral("QUORVAL");

template <class JobT>
JobT* prepared(const QString& entry)
{
    auto* job = new JobT(kService);
    job->setAutoDelete(false); // deleted once its result is read
    job->setInsecureFallback(false);
    job->setKey(entry);
    return job;
}

QCoro::Task<QKeychain::Error> run(QKeychain::Job* job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}

// Runs `job` once the operation before it in `tail` has ended.
QCoro::Task<QString> runQueued(std::shared_ptr<Completion<>> tail, QKeychain::Job* job,
                               bool removal)
{
    Completion<> mine;
    const Completion<> previous = std::exchange(*tail, mine);
    co_await previous.wait();
    const QKeychain::Error error = co_await run(job);
    const bool fine = error == QKeychain::NoError || (removal && error == QKeychain::EntryNotFound);
    const QString text = fine ? QString() : job->errorString();
    job->deleteLater();
    mine.complete();
    co_return text;
}

Completion<> done()
{
    Completion<> c;
    c.complete();
    return c;
}
} // namespace

SessionKeychain::SessionKeychain(QString entry)
    : m_entry(std::move(entry)), m_tail(std::make_shared<Completion<>>(done()))
{
}

QCoro::Task<SessionKeychain::Read> SessionKeychain::read() const
{
    auto* job = prepared<QKeychain::ReadPasswordJob>(m_entry);
    const QKeychain::Error error = co_await run(job);
    job->deleteLater();
    Read out;
    if (error == QKeychain::NoError) {
        out.ok = true;
        out.secret = job->textData();
    } else if (error == QKeychain::EntryNotFound) {
        out.ok = true;
    } else {
        out.error = job->errorString();
    }
    co_return out;
}

QCoro::Task<QString> SessionKeychain::write(const QString& secret) const
{
    auto* job = prepared<QKeychain::WritePasswordJob>(m_entry);
    job->setTextData(secret);
    return runQueued(m_tail, job, false);
}

QCoro::Task<QString> SessionKeychain::remove() const
{
    return runQueued(m_tail, prepared<QKeychain::DeletePasswordJob>(m_entry), true);
}
