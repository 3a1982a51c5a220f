#include "core/build_config.h"
#include "core/log.h"
#include "core/platform/document_store.h"
#include "core/platform/identity_client.h"
#include "core/providers/auth_provider.h"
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

    // The cloud services, then the account holder before every other holder.
    IdentityClient identity({QString::fromUtf8(BuildConfig::cloudApiKey), QUrl(QString::fromUtf8(BuildConfig::identityUrl)),
                             QUrl(QString::fromUtf8(BuildConfig::identityTokenUrl))},
                            QStringLiteral("session:%1").arg(QString::fromUtf8(BuildConfig::cloudProjectId)));
    IdentityService::setInstance(&identity);
    DocumentStore documents({QUrl(QString::fromUtf8(BuildConfig::documentsUrl)),
                             QString::fromUtf8(BuildConfig::cloudProjectId)},
                            &identity);
    DocumentStore::setInstance(&documents);
    HolderRegistry::instance().setAuth(std::make_unique<AuthProvider>());
    identity.restoreSession(); // the account state follows once the keychain is read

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
