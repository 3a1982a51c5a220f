#pragma once
// The start of a local daemon executable when the daemon address is local
// and nothing answers: the first candidate that exists is started detached
// (it outlives the application, which never stops it), without arguments,
// in its own folder.

#include <QString>
#include <QStringList>

class DaemonLauncher {
public:
    // The two host names that mean "this machine" for the daemon address;
    // only they enable the start of a local daemon.
    static bool isLocalHost(const QString& host)
    {
        return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
    }

    // Where the executable is looked for: the running program's folder and
    // the working folder (empty: the real ones; tests point them elsewhere).
    void setFolders(const QString& programFolder, const QString& workingFolder);
    QStringList candidates() const;

    // True once the process has been created; logs each step.
    bool launch() const;

private:
    QString m_programFolder;
    QString m_workingFolder;
};
