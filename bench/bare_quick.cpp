// The floor of the start-up benchmark: a bare Qt Quick program, a 1280 x 800
// window with one text, reporting its first frame as the application does.
// "quit" on standard input, or its end, ends it.

#include "ui/first_frame_report.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QSocketNotifier>

#include <unistd.h>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1280; height: 800; visible: true
    Text { anchors.centerIn: parent; text: "Bonjour"; font.pixelSize: 24 }
}
)");
    auto* window = engine.rootObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    FirstFrameReport::attach(*window, [] { return QByteArray("/bare"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0 || buffer[0] == 'q')
            app.quit();
    });
    return app.exec();
}
