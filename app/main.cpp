// Start-up: the steps run in this order, each after the previous one.

#include "core/build_config.h"
#include "core/log.h"
#include "core/platform/document_store.h"
#include "core/platform/identity_client.h"
#include "core/platform/malloc_tuning.h"
#include "core/platform/platform_theme_choice.h"
#include "core/platform/preferences.h"
#include "core/providers/auth_provider.h"
#include "core/providers/holder_registry.h"
#include "core/services/notification_service.h"
#include "core/services/onboarding_cache.h"
#include "core/timing.h"
#include "ui/pelumar_app.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>

#include <memory>

#ifdef QUORVAL_TEST_HOOKS
#include "test_hook.h"
#else
#include "ui/first_frame_report.h"
#include "ui/router.h"
#endif

Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

QString setting(const char* value)
{
    return QString::fromUtf8(value);
}

// What makes the cloud options unusable; empty when they are fine. The
// application starts either way: the identity layer then fails each call
// with its own error, which the login screen shows.
QString cloudOptionsProblem(const IdentityEndpoints& endpoints, const QUrl& documents)
{
    if (endpoints.apiKey.isEmpty())
        return QStringLiteral("clé d'API du projet absente");
    if (!endpoints.accountsUrl.isValid() || !endpoints.tokenUrl.isValid() || !documents.isValid())
        return QStringLiteral("adresse de service invalide");
    if (setting(BuildConfig::cloudProjectId).isEmpty())
        return QStringLiteral("identifiant du projet absent");
    return {};
}

// Runs the event loop until `done` or until `limit` has passed.
void waitAtMost(const Completion<>& done, std::chrono::milliseconds limit)
{
    if (done.isDone())
        return;
    QEventLoop loop;
    [](Completion<> done, std::chrono::milliseconds limit, QEventLoop* loop) -> QCoro::Task<> {
        co_await done.waitFor(limit);
        loop->quit();
    }(done, limit, &loop);
    loop.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    MallocTuning::forThisProcess();
    // 1. The UI engine. A QGuiApplication: no widget library is loaded (the
    //    desktop's print dialog is a widget, shown by the print helper). Its
    //    platform theme, unless the user chose one, is one that shows the
    //    desktop's file dialogs (it must be named before it is made).
    PlatformThemeChoice::Arguments arguments = PlatformThemeChoice::forThisProcess(argc, argv);
    QGuiApplication app(arguments.argc(), arguments.argv());
    QGuiApplication::setApplicationName(QStringLiteral("QUORVAL"));
    QGuiApplication::setOrganizationName(QStringLiteral("QUORVAL"));

    // 2. The window is placed and shown by PelumarApp::start() below, once
    //    the holders it shows exist.

    // 3. Locale data: Qt carries every locale's data. The toolkit's own labels
    //    and pickers stay in US English; French texts are the application's.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // 4. The cloud services: the identity layer and the document store.
    const IdentityEndpoints endpoints{setting(BuildConfig::cloudApiKey),
                                      QUrl(setting(BuildConfig::identityUrl)),
                                      QUrl(setting(BuildConfig::identityTokenUrl))};
    const QUrl documentsUrl(setting(BuildConfig::documentsUrl));
    if (const QString problem = cloudOptionsProblem(endpoints, documentsUrl); !problem.isEmpty())
        Log::line(u"main", QStringLiteral("Firebase init : %1").arg(problem));
    IdentityClient identity(endpoints,
                            QStringLiteral("session:%1").arg(setting(BuildConfig::cloudProjectId)));
    IdentityService::setInstance(&identity);
    DocumentStore documents({documentsUrl, setting(BuildConfig::cloudProjectId)}, &identity);
    DocumentStore::setInstance(&documents);

    // 5. Desktop notifications: set up once the first frame is shown (below).

    // 6. Preferences store and the onboarding flag.
    OnboardingCache::init(Preferences::instance());

    // 7. The account holder; it follows the account state from now on, which
    //    is known once the session kept by an earlier run has been read
    //    (started after the first frame, below).
    HolderRegistry::instance().setAuth(std::make_unique<AuthProvider>());
    AuthProvider& auth = HolderRegistry::instance().auth();

    // 8. The holder registry (ChatProvider, and through it the daemon link),
    //    then the root, whose redirect follows the account holder.
    HolderRegistry::instance().build();
    PelumarApp root(
        [&auth] {
            return RedirectState{auth.isLoading(), auth.user().has_value(),
                                 OnboardingCache::hasSeen()};
        },
        &auth, [](bool focused) { NotificationService::appFocused = focused; });
    if (!root.start())
        return 1;
    // The kept session is read, and the desktop notifications set up, once
    // the first frame is shown: the keychain helper's run and the
    // notification service's set-up (the session bus) are not needed for it.
    root.afterFirstFrame([&identity] {
        identity.restoreSession();
        // Started, not awaited: it never fails, and a session bus that does
        // not answer must not hold the screens back.
        NotificationService::init();
    });
#ifdef QUORVAL_TEST_HOOKS
    TestHook testHook(*root.window());
#else
    // The start-up benchmark times the shipped program by this line.
    if (qEnvironmentVariableIsSet("QUORVAL_REPORT_FIRST_FRAME"))
        FirstFrameReport::attach(*root.window(),
                                 [] { return Router::instance().location().toUtf8(); });
#endif

    const int code = app.exec();
    HolderRegistry::instance().tearDown();
    // A sign-out just before quitting must reach the keychain, or the next
    // start would restore the session; a keychain that does not answer
    // does not hold the exit for long.
    waitAtMost(identity.keychainIdle(), Timing::forReadiness(IdentityClient::kKeychainExitWait));
    return code;
}
