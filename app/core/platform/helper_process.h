#pragma once
// One run of a helper program of ours (the print and keychain helpers,
// built beside the application): started with an argument list (no shell),
// its standard input written and closed, its standard output read up to a
// bound, awaited without blocking the event loop. Its diagnostics join the
// application's standard error; on Linux it is sent SIGTERM if the
// application dies first. A helper still running past `limit`, or writing
// more than `maxOutputBytes`, is killed.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QProcess;

namespace HelperProcess {

struct Result {
    enum class End { Exited, Crashed, FailedToStart, TimedOut, TooMuchOutput };
    End end = End::FailedToStart;
    int exitCode = -1;
    QByteArray output; // Exited: all it wrote on its standard output
    QString error;     // FailedToStart: the system's reason
};

// The helper program `name` beside the running executable.
QString besideApplication(const QString& name);

// `started`, when given, is handed the process once it is started (to end
// it early); the process is deleted later, once the run has ended.
QCoro::Task<Result> run(const QString& program, const QStringList& arguments,
                        const QByteArray& input, qsizetype maxOutputBytes,
                        std::chrono::milliseconds limit,
                        const std::function<void(QProcess*)>& started = {});

} // namespace HelperProcess
