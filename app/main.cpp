#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/providers/holder_registry.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QUORVAL"));
    QGuiApplication::setOrganizationName(QStringLiteral("QUORVAL"));

    HolderRegistry::instance().build();

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Quorval/Main.qml")));

    const int code = app.exec();
    HolderRegistry::instance().tearDown();
    return code;
}
