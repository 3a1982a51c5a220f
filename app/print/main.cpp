// quorval-print <PDF file> <job name> <window id>: the application's print
// dialog, in a program of its own so that the application loads no widget
// library. Says what came of it in its exit code and one line on stdout.

#include "print_job.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Read before the application object, which is given no argument: a
    // job name such as "-style" must stay a job name.
    const QStringList args = [&] {
        QStringList all;
        for (int i = 1; i < argc; ++i)
            all << QString::fromLocal8Bit(argv[i]);
        return all;
    }();
    int qtArgc = 1;
    QApplication app(qtArgc, argv);

    const PrintAnswer answer =
        args.size() == 3
            ? PrintJob::run(args[0], args[1], WId(args[2].toULongLong()))
            : PrintAnswer{PrintAnswer::Kind::Failed,
                          QStringLiteral("Usage : quorval-print <PDF> <nom> <fenêtre>")};
    const QByteArray line = answer.line();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return answer.exitCode();
}
