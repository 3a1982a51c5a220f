// Start-up: the steps run in this order, each after the previous one.

#include "core/log.h"
#include "core/platform/preferences.h"
#include "core/providers/holder_registry.h"
#include "core/services/notification_service.h"
#include "core/services/onboarding_cache.h"
#include "ui/pelumar_app.h"

#include <QGuiApplication>
#include <QLocale>
#include <QtQml/QQmlExtensionPlugin>

#ifdef QUORVAL_TEST_HOOKS
#include "test_hook.h"
#endif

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

    // 5. Desktop notifications. Started, not awaited: it never fails, and a
    //    session bus that does not answer must not hold the window back.
    NotificationService::init();

    // 6. Preferences store and the onboarding flag.
    OnboardingCache::init(Preferences::instance());

    // 7. The account holder.
    // TODO(account): AuthProvider& auth = ...; its changed() re-runs the redirect.

    // 8. The holder registry (ChatProvider, and through it the daemon link),
    //    then the root.
    HolderRegistry::instance().build();

    // TODO(account): read isLoading and the user from AuthProvider, and pass
    // it as the notifier whose changed() re-runs the redirect.
    PelumarApp root([] { return RedirectState{false, false, OnboardingCache::hasSeen()}; }, nullptr,
                    [](bool focused) { NotificationService::appFocused = focused; });
    if (!root.start())
        return 1;
#ifdef QUORVAL_TEST_HOOKS
    TestHook testHook(*root.window());
#endif

    const int code = app.exec();
    HolderRegistry::instance().tearDown();
    return code;
}
