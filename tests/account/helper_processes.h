#pragma once
// The keychain helpers that this test process is running, read from /proc:
// their process id and the argument list they were given.

#include "core/platform/keyring_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

namespace HelperProcesses {

struct Helper {
    qint64 pid = 0;
    QStringList arguments; // the program first
};

inline QList<Helper> running()
{
    QList<Helper> out;
    const QString self = QString::number(QCoreApplication::applicationPid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        bool numeric = false;
        const qint64 id = pid.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2 || fields[0] == "Z" || fields[1] != self.toLatin1())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray& part : cmdline.readAll().split('\0'))
            if (!part.isEmpty())
                arguments << QString::fromUtf8(part);
        if (!arguments.isEmpty() && arguments.first() == KeyringHelper::program())
            out.append({id, arguments});
    }
    return out;
}

} // namespace HelperProcesses
