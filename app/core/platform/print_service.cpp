/*
 * Prints a PDF through a separate helper program: the bytes go to a temporary file, the helper
 * gets its path, the job name and a window id, and its exit code and output are read back as an
 * Outcome. Trouble with the file, the helper or its answer becomes a Failed outcome with a log
 * line, not an exception thrown from here. The service in use is process-wide and can be replaced
 * through setInstance().
 */
#include "print_service.h"

#include "core/platform/helper_process.h"
#include "core/log.h"
#include "core/text_cut.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QWindow>
#include <utility>

namespace {

std::unique_ptr<PrintService>& installed()
{
    static std::unique_ptr<PrintService> service;
    return service;
}

PrintService::Outcome failed(const QString& message)
{
    Log::line(u"PrintService", message);
    return {PrintService::Outcome::Kind::Failed, message};
}

// What the screen shows of the helper's reason: one sentence, not a page.
constexpr qsizetype kMaxShownMessage = 300;

} // namespace

PrintService& PrintService::instance()
{
    if (!installed()) {
        // Kept apart from installed(), so setInstance(nullptr) brings this default back.
        static DesktopPrintService desktop;
        return desktop;
    }
    return *installed();
}

void PrintService::setInstance(std::unique_ptr<PrintService> service)
{
    // Destroys the service installed before, so no reference to it may be kept across this call.
    installed() = std::move(service);
}

DesktopPrintService::DesktopPrintService(QString helper) : m_helper(std::move(helper)) {}

QCoro::Task<PrintService::Outcome> DesktopPrintService::print(const QByteArray& pdf,
                                                              const QString& jobName)
{
    // Copies held in the coroutine's frame: the caller's arguments may be gone once it suspends,
    // and the name is still read after the await.
    const QByteArray bytes = pdf;
    const QString name = jobName;
    const QString helper =
        m_helper.isEmpty()
            ? HelperProcess::besideApplication(QStringLiteral("quorval-print"))
            : m_helper;
    if (!QFileInfo(helper).isExecutable()) {
        Log::line(u"PrintService", QStringLiteral("Module d'impression introuvable : ") + helper);
        co_return Outcome{Outcome::Kind::Failed,
                          QStringLiteral("Module d'impression introuvable")};
    }

    // Readable by this user only (QTemporaryFile's mode), removed when the
    // print ends.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorval-print-XXXXXX.pdf"));
    // A short write counts as a failure, and the flush brings out buffered write errors here,
    // before the helper is started on a truncated file.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        co_return failed(QStringLiteral("Fichier temporaire impossible à écrire"));
    // Closing leaves the file on disk; it is the object's destruction that removes it, so it must
    // stay in scope past the await.
    file.close();

    // The application's window, for the dialog to stay above it.
    const QWindow* above = QGuiApplication::focusWindow();
    // 0 stands for no focused window.
    const WId aboveId = above ? above->winId() : 0;

    const QStringList arguments{file.fileName(), name, QString::number(aboveId)};
    // An application that quits with the dialog open takes it along.
    const auto killAtQuit = [](QProcess* process) {
        // With the process as context, the connection ends when the process object does.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process,
                         &QProcess::kill);
    };
    const HelperProcess::Result run = co_await HelperProcess::run(
        helper, arguments, QByteArray(), kMaxAnswerBytes, Timing::forReadiness(kAnswerAtMost),
        killAtQuit);
    using End = HelperProcess::Result::End;
    switch (run.end) {
    case End::TimedOut:
        co_return failed(QStringLiteral("Le module d'impression ne répond plus"));
    case End::FailedToStart:
        co_return failed(
            QStringLiteral("Le module d'impression ne démarre pas (%1)").arg(run.error));
    case End::Crashed:
        co_return failed(QStringLiteral("Le module d'impression s'est arrêté"));
    // An answer over the size limit is not parsed: it joins the unreadable answers below.
    case End::TooMuchOutput:
    case End::Exited:
        break;
    }
    const QByteArray& answer = run.output;
    const std::optional<PrintAnswer> read =
        run.end == End::TooMuchOutput ? std::nullopt : PrintAnswer::read(run.exitCode, answer);
    if (!read) {
        // Newlines are escaped so that the answer stays on one log line.
        Log::line(u"PrintService",
                  QStringLiteral("Réponse illisible du module d'impression (code %1) : %2")
                      .arg(run.exitCode)
                      .arg(Log::excerpt(
                      QString::fromUtf8(answer).replace(QLatin1Char('\n'), QStringLiteral("\\n")))));
        co_return Outcome{Outcome::Kind::Failed,
                          QStringLiteral("Réponse illisible du module d'impression")};
    }
    switch (read->kind) {
    case Outcome::Kind::Printed:
        Log::line(u"PrintService", QStringLiteral("Envoyé à l'impression : %1").arg(name));
        co_return *read;
    case Outcome::Kind::Cancelled:
        co_return *read;
    case Outcome::Kind::Failed:
        break;
    }
    // A failure reported by the helper itself; the log gets the same shortened text as the screen.
    co_return failed(TextCut::shorten(read->message, kMaxShownMessage, kMaxShownMessage));
}
