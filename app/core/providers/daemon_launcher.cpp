/*
 * Finds the daemon executable and starts it as a detached process. candidates() works its paths
 * out from the two folders at each call, so setFolders() counts from the next launch() on.
 * launch() takes the first path that is a file, and returns false after logging when none is or
 * when the process cannot be created.
 */
#include "daemon_launcher.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
void log(const QString& text)
{
    // Its lines belong to the link's story.
    Log::line(u"DaemonProvider", text);
}
} // namespace

void DaemonLauncher::setFolders(const QString& programFolder, const QString& workingFolder)
{
    m_programFolder = programFolder;
    m_workingFolder = workingFolder;
}

QStringList DaemonLauncher::candidates() const
{
    const QDir program(m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                 : m_programFolder);
    const QDir working(m_workingFolder.isEmpty() ? QDir::currentPath() : m_workingFolder);
    // Order is priority: a daemon beside the program wins over a build tree. With /a/app as
    // working folder, the third path becomes /a/pelumar_daemon/target/release/pelumar_daemon.
    return {
        QDir::cleanPath(program.filePath(QStringLiteral("pelumar_daemon"))),
        QDir::cleanPath(
            working.filePath(QStringLiteral("pelumar_daemon/target/release/pelumar_daemon"))),
        QDir::cleanPath(
            working.filePath(QStringLiteral("../pelumar_daemon/target/release/pelumar_daemon"))),
    };
}

bool DaemonLauncher::launch() const
{
    const QStringList all = candidates();
    QString program;
    for (const QString& c : all) {
        if (QFileInfo(c).isFile()) {
            program = c;
            break;
        }
    }
    if (program.isEmpty()) {
        log(QStringLiteral("pelumar_daemon introuvable parmi : ") + all.join(QStringLiteral(", ")));
        return false;
    }
    log(QStringLiteral("Lancement daemon : ") + program);
    // An absolute program path, no shell, no arguments, its own folder as
    // working folder; it outlives the application.
    QProcess process;
    // A relative folder from setFolders() would otherwise give a relative program path.
    process.setProgram(QFileInfo(program).absoluteFilePath());
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // Success means that the process exists, not that it listens yet.
    if (!process.startDetached()) {
        log(QStringLiteral("Erreur lancement daemon : ") + process.errorString());
        return false;
    }
    log(QStringLiteral("Daemon lancé (detached) ✓"));
    return true;
}
