#include "print_service.h"

#include "core/completion.h"
#include "core/log.h"
#include "core/text_cut.h"
#include "core/timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTemporaryFile>
#include <QWindow>
#include <utility>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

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
        static DesktopPrintService desktop;
        return desktop;
    }
    return *installed();
}

void PrintService::setInstance(std::unique_ptr<PrintService> service)
{
    installed() = std::move(service);
}

DesktopPrintService::DesktopPrintService(QString helper) : m_helper(std::move(helper)) {}

QCoro::Task<PrintService::Outcome> DesktopPrintService::print(const QByteArray& pdf,
                                                              const QString& jobName)
{
    const QByteArray bytes = pdf;
    const QString name = jobName;
    const QString helper =
        m_helper.isEmpty()
            ? QCoreApplication::applicationDirPath() + QStringLiteral("/quorval-print")
            : m_helper;
    if (!QFileInfo(helper).isExecutable()) {
        Log::line(u"PrintService", QStringLiteral("Module d'impression introuvable : ") + helper);
        co_return Outcome{Outcome::Kind::Failed,
                          QStringLiteral("Module d'impression introuvable")};
    }

    // Readable by this user only (QTemporaryFile's mode), removed when the
    // print ends.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorval-print-XXXXXX.pdf"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        co_return failed(QStringLiteral("Fichier temporaire impossible à écrire"));
    file.close();

    // The application's window, for the dialog to stay above it.
    const QWindow* above = QGuiApplication::focusWindow();
    const WId aboveId = above ? above->winId() : 0;

    // Before the process: it may still report output while it is deleted.
    QByteArray answer;
    bool tooLong = false;
    auto process = std::make_unique<QProcess>();
    process->setProgram(helper);
    process->setArguments({file.fileName(), name, QString::number(aboveId)});
    // Its diagnostics join ours; its standard input is not the application's.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
    // The dialog goes away with the application, even one that crashed.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
    const auto readAnswer = [&] {
        answer += process->readAllStandardOutput();
        if (answer.size() > kMaxAnswerBytes) {
            tooLong = true;
            answer.clear();
        }
    };
    QObject::connect(process.get(), &QProcess::readyReadStandardOutput, process.get(), readAnswer);
    // Queued, on the application object: the waiter resumes outside the
    // process's signal and may delete it.
    Completion<> ended;
    QObject::connect(process.get(), &QProcess::finished, QCoreApplication::instance(),
                     [ended]() mutable { ended.complete(); }, Qt::QueuedConnection);
    QObject::connect(
        process.get(), &QProcess::errorOccurred, QCoreApplication::instance(),
        [ended](QProcess::ProcessError error) mutable {
            if (error == QProcess::FailedToStart)
                ended.complete();
        },
        Qt::QueuedConnection);
    // An application that quits with the dialog open takes it along.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process.get(),
                     &QProcess::kill);
    process->start(QIODevice::ReadOnly);

    if (!co_await ended.waitFor(Timing::scaled(kAnswerAtMost))) {
        process->kill();
        process->waitForFinished();
        co_return failed(QStringLiteral("Le module d'impression ne répond plus"));
    }
    if (process->error() == QProcess::FailedToStart)
        co_return failed(QStringLiteral("Le module d'impression ne démarre pas (%1)")
                             .arg(process->errorString()));
    if (process->exitStatus() == QProcess::CrashExit)
        co_return failed(QStringLiteral("Le module d'impression s'est arrêté"));
    readAnswer();
    const std::optional<PrintAnswer> read =
        tooLong ? std::nullopt : PrintAnswer::read(process->exitCode(), answer);
    if (!read) {
        Log::line(u"PrintService",
                  QStringLiteral("Réponse illisible du module d'impression (code %1) : %2")
                      .arg(process->exitCode())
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
    co_return failed(TextCut::shorten(read->message, kMaxShownMessage, kMaxShownMessage));
}
