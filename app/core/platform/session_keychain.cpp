#include "session_keychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("QUORVAL");

template <class JobT>
JobT* prepared(const QString& entry)
{
    auto* job = new JobT(kService);
    job->setAutoDelete(false); // deleted by the caller once its result is read
    job->setInsecureFallback(false);
    job->setKey(entry);
    return job;
}

template <class JobT>
QCoro::Task<QKeychain::Error> run(JobT* job)
{
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job->error();
}
} // namespace

SessionKeychain::SessionKeychain(QString entry) : m_entry(std::move(entry)) {}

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
    const QKeychain::Error error = co_await run(job);
    job->deleteLater();
    co_return error == QKeychain::NoError ? QString() : job->errorString();
}

QCoro::Task<QString> SessionKeychain::remove() const
{
    auto* job = prepared<QKeychain::DeletePasswordJob>(m_entry);
    const QKeychain::Error error = co_await run(job);
    job->deleteLater();
    co_return error == QKeychain::NoError || error == QKeychain::EntryNotFound ? QString()
                                                                               : job->errorString();
}
