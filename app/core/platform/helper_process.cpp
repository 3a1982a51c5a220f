/*
 * Runs a helper program as a coroutine and sorts the way it ended into one Result. Signals of the
 * process feed a bounded buffer and complete `ended`, on which the coroutine waits up to the
 * limit; after that it reads what is left and classifies the outcome.
 */
#include "helper_process.h"

#include "core/completion.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

QString HelperProcess::besideApplication(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QCoro::Task<HelperProcess::Result> HelperProcess::run(
    const QString& program, const QStringList& arguments, const QByteArray& input,
    qsizetype maxOutputBytes, std::chrono::milliseconds limit,
    const std::function<void(QProcess*)>& started)
{
    // Deleted later, not here: this may resume inside one of its signals.
    auto* process = new QProcess;
    Completion<> ended;
    QByteArray output;
    bool overflowed = false;
    const auto collect = [process, &output, &overflowed, maxOutputBytes] {
        if (overflowed)
            return;
        // Asks for one byte more than allowed: with a bound of 10, holding 10 bytes is accepted,
        // and an eleventh proves the overflow.
        output += process->read(maxOutputBytes + 1 - output.size());
        if (output.size() > maxOutputBytes) {
            overflowed = true;
            process->kill();
        }
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, collect);
    QObject::connect(process, &QProcess::finished, process, [ended]() mutable { ended.complete(); });
    // A process that failed to start emits no finished signal, so without this the wait would last
    // until the limit. A crash is followed by finished and needs nothing here.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [ended](QProcess::ProcessError error) mutable {
                         if (error == QProcess::FailedToStart)
                             ended.complete();
                     });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setReadChannel(QProcess::StandardOutput);
#ifdef Q_OS_LINUX
    // A helper never outlives an application that crashed.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    process->start(program, arguments);
    if (started)
        started(process);
    if (!input.isEmpty())
        process->write(input);
    // The channel closes only once the queued input has been written.
    process->closeWriteChannel();

    const bool answered = co_await ended.waitFor(limit);
    if (!answered) {
        process->kill();
        // Waits for the killed process to be reported as finished before its state is read.
        co_await ended.wait();
    }
    // Takes output still buffered, which may also set `overflowed`, so it comes before the
    // classification.
    collect();

    Result result;
    // The order matters: a process killed here also reports an abnormal exit, so time-out and
    // overflow are tested before the exit status.
    if (process->error() == QProcess::FailedToStart) {
        result.end = Result::End::FailedToStart;
        result.error = process->errorString();
    } else if (!answered) {
        result.end = Result::End::TimedOut;
    } else if (overflowed) {
        result.end = Result::End::TooMuchOutput;
    } else if (process->exitStatus() != QProcess::NormalExit) {
        result.end = Result::End::Crashed;
    } else {
        result.end = Result::End::Exited;
        result.exitCode = process->exitCode();
        result.output = std::move(output);
    }
    // The slots refer to locals of this coroutine, and the process outlives it until the deferred
    // deletion.
    process->disconnect();
    process->deleteLater();
    co_return result;
}
