// Start-up: the steps run in this order, each after the previous one.

#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/providers/holder_registry.h"
#include "ui/pelumar_app.h"

#include <QGuiApplication>
#include <QLocale>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

int main(int argc, char* argv[])
{
    // 1. The UI engine.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("QUORVAL"));
    QGuiApplication::setOrganizationName(QStringLiteral("QUORVAL"));

    // 2. The window is placed and shown by PelumarApp::start() below, once
    //    the holders it shows exist.

    // 3. Locale data: Qt carries every locale's data. The toolkit's own labels
    //    and pickers stay in US English; French texts are the application's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // 4. Cloud initialisation through the identity layer.
    // TODO(account): initialise the identity layer; log "Firebase init : <error>" on failure.

    // 5. Desktop notifications.
    // TODO(services): NotificationService::init();

    // 6. Preferences store and the onboarding flag.
    Preferences& preferences = Preferences::instance();
    Q_UNUSED(preferences);
    // TODO(services): OnboardingCache::init(preferences);

    // 7. The account holder.
    // TODO(account): AuthProvider& auth = ...; its changed() re-runs the redirect.

    // 8. The holder registry (ChatProvider, and through it the daemon link),
    //    then the root.
    HolderRegistry::instance().build();

    PelumarApp root(
        [] { return RedirectState{false, false, false}; }, nullptr,
        [](bool focused) { Q_UNUSED(focused); /* TODO(services): NotificationService::appFocused */ });
    if (!root.start())
        return 1;

    const int code = app.exec();
    HolderRegistry::instance().tearDown();
    return code;
}
