// Renders the onboarding pages, the legal notice, the login screen, the
// component kit, the sandbox screen, the procedures and scheduler screens, the
// catalogue, the quote from a photograph, the document list, the document editor,
// the agents screen, the treasury, the settings page, the administration screen and the CRM
// screen
// on the development daemon's samples, in light and in dark, into PNG files for a person to look
// at (run by scripts/screenshots.sh under Xvfb, where the scene graph draws as on a desktop).
//   look_screenshots <output folder>
//   look_screenshots <output.png> <page.qml>   (any page, for a quick look)

#include "agents_shots.h"
#include "crm_shots.h"
#include "crm_views_shots.h"
#include "home_shots.h"
#include "core/platform/identity_service.h"
#include "core/platform/preferences.h"
#include "core/providers/auth_provider.h"
#include "core/providers/daemon_provider.h"
#include "core/providers/holder_registry.h"
#include "core/providers/procedures_provider.h"
#include "core/providers/scheduler_provider.h"
#include "core/providers/theme_provider.h"
#include "core/timing.h"
#include "devis_shots.h"
#include "procedure_store.h"
#include "quote_shots.h"
#include "sandbox_shots.h"
#include "settings_shots.h"
#include "support/daemon_test_peer.h"
#include "support/fake_identity.h"
#include "support/qml_find.h"
#include "task_store.h"
#include "tresorerie_shots.h"
#include "vault_shots.h"
#include "ui/router.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <cstdio>

// The QML module is linked in statically. Without this reference the linker may drop its plugin,
// and `import Quorval` would then fail in each page below.
Q_IMPORT_QML_PLUGIN(QuorvalPlugin)

namespace {

// Nobody is signed in, and every sign-in is refused, so that the login
// screen can be shown with the account holder's error text.
class RefusingIdentity : public IdentityService {
public:
    // An empty uid stands for nobody signed in.
    QString currentUid() const override { return {}; }
    QCoro::Task<QString> idToken(bool) override
    {
        // The co_return below is not reached, but it makes this function a coroutine. The
        // exception is then stored in the task and reaches the caller when it awaits, as a real
        // refusal would, instead of escaping from the call itself.
        throw IdentityError(QStringLiteral("no-current-user"), QStringLiteral("Nobody is signed in"));
        co_return QString();
    }
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(const QString&, const QString&) override
    {
        // Thrown inside the coroutine as in idToken, so the refusal arrives through the awaited
        // task.
        throw IdentityError(QStringLiteral("invalid-credential"), QStringLiteral("refused for the picture"));
        co_return IdentityUser{};
    }
};

// Searches the whole object tree below root once, without waiting and whether or not the item is
// visible. It returns null for an unknown name, and the callers here use the result unchecked, so
// the names must match the page's objectNames.
QQuickItem* child(QQuickItem* root, const char* name)
{
    return root->findChild<QQuickItem*>(QString::fromLatin1(name));
}

// Writes the text properties directly, with no key events. The sign-up pictures press the mode
// button first, then fill all three fields.
void fillLoginForm(QQuickItem* root, const QString& email, const QString& password, const QString& confirmation)
{
    child(root, "emailField")->setProperty("text", email);
    child(root, "passwordField")->setProperty("text", password);
    child(root, "confirmationField")->setProperty("text", confirmation);
}

// Every component of the kit on one page.
const QByteArray kKitGallery = R"(
import QtQuick
import QtQuick.Layouts
import Quorval
Rectangle {
    color: Theme.surface
    ColumnLayout {
        x: 32; y: 24; width: parent.width - 64
        spacing: 18
        Text { text: "Composants"; font: Typography.headlineSmall; color: Theme.onSurface }
        RowLayout {
            spacing: 12
            FilledButton { text: "Enregistrer"; iconName: "check" }
            TonalButton { text: "Dupliquer" }
            OutlinedButton { text: "Annuler" }
            TextButton { text: "Passer" }
            FilledButton { text: "Désactivé"; enabled: false }
            IconButton { iconName: "close"; text: "Fermer" }
            IconButton { iconName: "add"; text: "Ajouter"; kind: "filled" }
            IconButton { iconName: "settings"; text: "Réglages"; kind: "tonal" }
            IconButton { iconName: "info"; text: "Info"; kind: "outlined" }
        }
        RowLayout {
            spacing: 12
            Chip { text: "Devis"; checkable: true; checked: true }
            Chip { text: "Factures"; checkable: true }
            Chip { text: "Ajouter un client"; iconName: "add" }
            SegmentedButton { model: ["Clair", "Système", "Sombre"]; currentIndex: 2 }
            Switch { checked: true }
            Switch { }
            Checkbox { checked: true }
            Checkbox { text: "Se souvenir de moi" }
        }
        RowLayout {
            spacing: 16
            OutlinedTextField { label: "E-mail"; text: "marie@exemple.fr"; supportingText: "Votre adresse de connexion" }
            OutlinedTextField { label: "Mot de passe"; errorText: "Mot de passe trop court"; leadingIconName: "visibility" }
            OutlinedTextField { label: "Société" }
            OutlinedTextField { label: "Montant TTC"; prefixText: "€ "; text: "89.90"; Layout.preferredWidth: 200 }
        }
        RowLayout {
            spacing: 16
            Card { kind: "filled"; Layout.preferredWidth: 260
                ColumnLayout { width: parent.width
                    Text { text: "Carte remplie"; font: Typography.titleMedium; color: Theme.onSurface }
                    Label { Layout.fillWidth: true; text: "Sur surfaceContainerHighest."; color: Theme.onSurfaceVariant } } }
            Card { kind: "elevated"; Layout.preferredWidth: 260
                ColumnLayout { width: parent.width
                    Text { text: "Carte en relief"; font: Typography.titleMedium; color: Theme.onSurface }
                    Label { Layout.fillWidth: true; text: "Sur surfaceContainerLow, avec une ombre."; color: Theme.onSurfaceVariant } } }
            Card { kind: "outlined"; Layout.preferredWidth: 260
                ColumnLayout { width: parent.width
                    Text { text: "Carte à contour"; font: Typography.titleMedium; color: Theme.onSurface }
                    Label { Layout.fillWidth: true; text: "Bordée d'outlineVariant."; color: Theme.onSurfaceVariant } } }
        }
        RowLayout {
            spacing: 24
            LinearProgress { value: 0.6; Layout.preferredWidth: 240 }
            CircularProgress { indeterminate: false; value: 0.7 }
            ListTile { text: "Thème sombre"; subtitle: "Suit votre choix"; iconName: "settings"; Layout.preferredWidth: 360
                trailing: Component { Switch { checked: true } } }
            FloatingActionButton { small: true; iconName: "auto_fix_high" }
            FloatingActionButton { iconName: "edit" }
            FloatingActionButton { iconName: "upload"; text: "Ajouter" }
        }
        NavigationBar {
            Layout.fillWidth: true
            currentIndex: 0
            NavigationBarItem { index: 0; text: "Accueil"; iconName: "home"; badge: "3"; badgeVisible: true }
            NavigationBarItem { index: 1; text: "Agent"; iconName: "smart_toy" }
            NavigationBarItem { index: 2; text: "Fichiers"; iconName: "folder"; badgeVisible: true }
            NavigationBarItem { index: 3; text: "Réglages"; iconName: "settings" }
        }
    }
    SnackBar { id: snack }
    Component.onCompleted: snack.show("Devis enregistré", "Annuler", 60000)
}
)";

// Builds the page from QML text in a window of its own, lets prepare bring it to the wanted state,
// then saves what the window draws. It runs to the end before returning, so prepare may hold
// references to the caller's locals. A null prepare takes the page as it opens.
bool capture(QQmlEngine& engine, const QByteArray& qml, const QString& file,
             const std::function<void(QQuickItem*)>& prepare, QSize size = {1280, 800})
{
    QQuickWindow window;
    window.resize(size);
    QQmlComponent component(&engine);
    // The text has no file, so this address serves as its base: relative paths in the page resolve
    // against qrc:/screenshots/, even when the text was read from a file on disk.
    component.setData(qml, QUrl(QStringLiteral("qrc:/screenshots/Shot.qml")));
    // Creation is split in two so that the page has its parent and its size before completeCreate
    // runs the Component.onCompleted handlers. With a plain create they would run on a page
    // without a window.
    QObject* object = component.beginCreate(engine.rootContext());
    auto* root = qobject_cast<QQuickItem*>(object);
    // Null when the text does not compile, and also when its root object is not an Item. In the
    // second case there is an object to delete; in the first, deleting null does nothing.
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        delete object;
        return false;
    }
    // This sets the visual parent only, not the owner, which is why root is deleted by hand below.
    root->setParentItem(window.contentItem());
    root->setSize(size);
    component.completeCreate();
    window.show();
    // A window that is not exposed does not draw, so there would be nothing to grab.
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    if (prepare)
        prepare(root);
    // This wait is in real time. With the scale of 0.01 set in main, 400 ms leave room for what
    // would be 40 s of scaled animation.
    QTest::qWait(400); // animations run at 1 % of their length here
    // The image format follows from the file's extension. Saving fails when the folder does not
    // exist, which is why main creates it first.
    const bool ok = window.grabWindow().save(file);
    std::fprintf(stderr, "[screenshots] %s %s\n", ok ? "wrote" : "could not write", qPrintable(file));
    // The page goes while its window and component are still alive, as both are destroyed on
    // return.
    delete root;
    return ok;
}

// Builds the text of a page that shows one screen inside the shell. The router supplies the file
// that belongs to the screen's name. Both strings go between quotes unescaped, so they must hold
// no quote or backslash.
QByteArray inShell(const char* screen)
{
    return QByteArrayLiteral("import Quorval\nAppShell { screen: \"") + screen +
           QByteArrayLiteral("\"; screenFile: \"") + Router::screenFileOf(QString::fromLatin1(screen)).toUtf8() +
           QByteArrayLiteral("\" }");
}

// Calls a function of the screen shown in the shell with an item of it (or
// a text) as its argument.
void callScreen(QQuickItem* root, const char* screen, const char* function,
                const QVariant& argument)
{
    // The lookup is immediate, so the screen must exist as soon as the page is created.
    QQuickItem* shown = QmlFind::item(root, QString::fromLatin1(screen));
    QVariant item = argument;
    // "item:procedureCard_proc_1" loses its five-character prefix and becomes the item named
    // procedureCard_proc_1, while "proc_2" is handed over as plain text. The type is checked first
    // so that other values are not turned into strings.
    if (argument.typeId() == QMetaType::QString &&
        argument.toString().startsWith(QLatin1String("item:")))
        item = QVariant::fromValue<QObject*>(QmlFind::item(root, argument.toString().mid(5)));
    // Untyped parameters of a QML function are QVariants to the meta-object, so the argument has
    // to be wrapped as one for the call to match.
    QMetaObject::invokeMethod(shown, function, Q_ARG(QVariant, item));
}

// Calls a function of the screen shown in the shell with the given arguments.
void callScreenWith(QQuickItem* root, const char* screen, const char* function,
                    const QVariantList& arguments)
{
    // Unlike callScreen, the arguments pass through as they are, with no "item:" lookup, and a
    // missing screen makes the call do nothing.
    QQuickItem* shown = QmlFind::item(root, QString::fromLatin1(screen));
    if (!shown)
        return;
    // The meta-object matches a function by its number of arguments, so each count needs its own
    // call. The default case hands over the first two, which makes two the most this helper can
    // pass.
    switch (arguments.size()) {
    case 0:
        QMetaObject::invokeMethod(shown, function);
        break;
    case 1:
        QMetaObject::invokeMethod(shown, function, Q_ARG(QVariant, arguments[0]));
        break;
    default:
        QMetaObject::invokeMethod(shown, function, Q_ARG(QVariant, arguments[0]),
                                  Q_ARG(QVariant, arguments[1]));
    }
}

// Gives the keyboard focus to the shown field of that name (so that its hint shows).
void focusField(QQuickItem* root, const char* name)
{
    // The field may sit in a dialog that is still opening, so it is waited for across the whole
    // window, with Qt's default limit of five seconds.
    QTest::qWaitFor([&] {
        return QmlFind::item(root->window()->contentItem(), QString::fromLatin1(name),
                             QmlFind::Visibility::VisibleOnly) != nullptr;
    });
    // Looked up again because the wait keeps no pointer. forceActiveFocus also gives focus to the
    // enclosing focus scopes; setting focus alone would not be enough inside a dialog, which is a
    // scope of its own.
    if (QQuickItem* field = QmlFind::item(root->window()->contentItem(), QString::fromLatin1(name),
                                          QmlFind::Visibility::VisibleOnly))
        field->forceActiveFocus();
}

// The procedures and the scheduled tasks, on the development daemon's
// samples served in-process, for a signed-in account.
bool captureWorkspace(const QString& out)
{
    // Drops the holders left by earlier pictures, so that the ones used below are built against
    // this peer and this account.
    HolderRegistry::instance().tearDown();
    DaemonTestPeer peer;
    // Both stores are installed before any holder is asked for, so the first list requests already
    // find their handlers.
    ProcedureStore procedures;
    procedures.install(peer);
    TaskStore tasks;
    tasks.install(peer);
    QTimer pinger;
    pinger.callOnTimeout([&peer] { peer.sendPing(); });
    // A fixed 20 ms, where connectLinkTo derives its interval from the heartbeat period.
    pinger.start(20);
    Preferences& prefs = Preferences::instance();
    prefs.setString(QStringLiteral("daemon_host"), peer.host());
    prefs.setInt(QStringLiteral("daemon_port"), peer.port());
    prefs.setBool(QStringLiteral("daemon_use_tls"), false);
    // Signed in before it is installed, and installed before the registry is used again, so the
    // new holders meet a signed-in account from the start.
    FakeIdentity account;
    account.reportOwnRefreshes = false;
    account.signIn(QStringLiteral("demo"));
    account.install();

    HolderRegistry& registry = HolderRegistry::instance();
    // No connect call is made here, unlike in connectLinkTo; the wait relies on the holders
    // opening the link themselves.
    QTest::qWaitFor([&] { return registry.daemon().isConnected(); }, 5000);
    // The pictures below address cards such as procedureCard_proc_1 and taskCard_task_2 without
    // waiting for them, so both lists must be filled before the first page is built.
    QTest::qWaitFor(
        [&] { return registry.procedures().totalCount() > 0 && registry.scheduler().count() > 0; },
        5000);

    bool ok = true;
    {
        // The engine has a scope of its own so that it is destroyed before the registry is torn
        // down: no binding is left that could read a holder already gone. It is also created after
        // the first tearDown, so its singletons hand out the new holders.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-%2.png").arg(out, suffix), nullptr);
            // The sheet is opened by calling the screen's function with the card itself as its
            // argument.
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-sheet-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              callScreen(root, "proceduresScreen", "_showDetailSheet",
                                         QStringLiteral("item:procedureCard_proc_1"));
                          });
            // This function takes the procedure's id as text, while the scheduler's edit function
            // below takes the task's card.
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              callScreen(root, "proceduresScreen", "_showEditDialog",
                                         QStringLiteral("proc_2"));
                          });
            ok &= capture(engine, inShell("SchedulerScreen"),
                          QStringLiteral("%1/scheduler-%2.png").arg(out, suffix), nullptr);
            ok &= capture(engine, inShell("SchedulerScreen"),
                          QStringLiteral("%1/scheduler-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              callScreen(root, "schedulerScreen", "_showEditDialog",
                                         QStringLiteral("item:taskCard_task_2"));
                          });
            // A new procedure: its content field focused, so its hint shows.
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-create-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              // The empty list selects the call without arguments. The dialog it
                              // opens holds the field that focusField then waits for.
                              callScreenWith(root, "proceduresScreen", "_showCreateDialog", {});
                              focusField(root, "contentFieldInput");
                          });
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-delete-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              // Two arguments, the id and the title. The dialog is left
                              // unconfirmed, so proc_1 is still there for the dark pass.
                              callScreenWith(root, "proceduresScreen", "_confirmDelete",
                                             {QStringLiteral("proc_1"),
                                              QStringLiteral("Processus de facturation client")});
                          });
            // A new task on an interval, its list of intervals open.
            ok &= capture(engine, inShell("SchedulerScreen"),
                          QStringLiteral("%1/scheduler-create-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              // The order matters: the dialog must be open for the segment to be
                              // found, and the segment is clicked before the interval picker is
                              // looked for.
                              callScreenWith(root, "schedulerScreen", "_showCreateDialog", {});
                              if (QQuickItem* segment = waitForShown(root, QStringLiteral("segment2")))
                                  QMetaObject::invokeMethod(segment, "clicked");
                              // A popup is a QObject but not an Item, so the search by item name
                              // cannot return it. It is reached through the picker's popup
                              // property and opened by name.
                              if (QQuickItem* picker = waitForShown(root, QStringLiteral("intervalPicker")))
                                  if (QObject* popup = picker->property("popup").value<QObject*>())
                                      QMetaObject::invokeMethod(popup, "open");
                          });
            ok &= capture(engine, inShell("SchedulerScreen"),
                          QStringLiteral("%1/scheduler-delete-dialog-%2.png").arg(out, suffix),
                          [](QQuickItem* root) {
                              callScreen(root, "schedulerScreen", "_confirmDelete",
                                         QStringLiteral("item:taskCard_task_2"));
                          });
        }

        // No procedure and no task.
        const auto emptyList = [&peer](const char* method, const char* key) {
            // Replaces the method's handler with one that answers an empty list: for "memory.list"
            // and "procedures" the reply carries {"procedures": []}. The key is captured as a bare
            // pointer, so it must be a string literal.
            peer.setHandler(QString::fromLatin1(method), [key](const Json& request) {
                return std::optional<Json>(
                    DaemonTestPeer::okReply(request, Json{{key, Json::array()}}));
            });
        };
        emptyList("memory.list", "procedures");
        emptyList("scheduler.list", "tasks");
        // New handlers do not change what the holders already keep, so both lists have to be asked
        // for again.
        registry.procedures().refreshInBackground();
        registry.scheduler().refreshInBackground();
        // The mirror of the wait above: both counts must have dropped to zero, or the old cards
        // would still be in the pictures.
        QTest::qWaitFor(
            [&] { return registry.procedures().totalCount() == 0 && registry.scheduler().count() == 0; },
            5000);
        // A second pass over the themes, run after the first has finished both, because the sample
        // handlers are not put back.
        for (const bool dark : {false, true}) {
            registry.theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
            QTest::qWait(50);
            const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
            ok &= capture(engine, inShell("ProceduresScreen"),
                          QStringLiteral("%1/procedures-empty-%2.png").arg(out, suffix),
                          [](QQuickItem* root) { waitForShown(root, QStringLiteral("emptyState")); });
            ok &= capture(engine, inShell("SchedulerScreen"),
                          QStringLiteral("%1/scheduler-empty-%2.png").arg(out, suffix),
                          [](QQuickItem* root) { waitForShown(root, QStringLiteral("emptyState")); });
        }
    }
    // The holders go while the peer and the account they use are still alive, since those locals
    // are destroyed on return.
    registry.tearDown();
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before any window, engine or timer is made.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("build/screenshots");
    // A throwaway folder for the preferences, removed when main returns, so that the daemon
    // address and theme set by the pictures do not touch the user's own. The path is set before
    // anything reads a preference.
    QTemporaryDir prefs;
    Preferences::setFilePath(prefs.filePath(QStringLiteral("preferences.ini")));
    // Set before the engine and the holders exist, so that no duration is read at full length.
    Timing::setScale(0.01);
    RefusingIdentity identity;
    // The service is given the address of a local, so the registry's holders must be gone before
    // main returns. Each return below that follows the use of a holder tears the registry down
    // first.
    IdentityService::setInstance(&identity);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // With a second argument, the first names the picture itself and not a folder. No folder is
    // created in this mode, so the one it names must exist.
    if (argc > 2) {
        QFile page(QString::fromLocal8Bit(argv[2]));
        if (!page.open(QIODevice::ReadOnly))
            return 1;
        // The quick look is taken in light only, in a window of 900 by 500 instead of the default
        // 1280 by 800.
        HolderRegistry::instance().theme().setMode(ThemeProvider::Light);
        const bool done = capture(engine, page.readAll(), out, nullptr, {900, 500});
        HolderRegistry::instance().tearDown();
        return done ? 0 : 1;
    }
    // Creates missing parent folders too, and succeeds when the folder is already there.
    QDir().mkpath(out);
    bool ok = true;
    // QUORVAL_SHOTS=home renders the home dashboard's pictures alone.
    const bool homeOnly = qEnvironmentVariable("QUORVAL_SHOTS") == QLatin1String("home");
    // QUORVAL_SHOTS=crm-views: the contact page, the board and the charts alone.
    if (qEnvironmentVariable("QUORVAL_SHOTS") == QLatin1String("crm-views")) {
        QQmlEngine crmViewsEngine;
        crmViewsEngine.addImportPath(QStringLiteral("qrc:/"));
        // Adapts capture to a callback without a size, so the pictures keep the default 1280 by
        // 800. The engine is bound by reference, which holds because the call ends before the
        // engine's scope does.
        const bool done = captureCrmViewScreens(out, [&crmViewsEngine](const QByteArray& qml, const QString& file,
                                                                       const std::function<void(QQuickItem*)>& prepare) {
            return capture(crmViewsEngine, qml, file, prepare);
        });
        HolderRegistry::instance().tearDown();
        return done ? 0 : 1;
    }
    for (const bool dark : {false, true}) {
        if (homeOnly)
            break;
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The pager counts from 0 and the files from 1: page 2 in the dark pass becomes
        // onboarding-3-dark.png.
        for (int page = 0; page < 4; ++page) {
            ok &= capture(engine, "import Quorval\nOnboardingScreen {}",
                          QStringLiteral("%1/onboarding-%2-%3.png").arg(out).arg(page + 1).arg(suffix),
                          [page](QQuickItem* root) {
                              // Sets the pager's index directly instead of clicking through, so
                              // each picture starts from a fresh page and does not depend on the
                              // one before.
                              root->findChild<QQuickItem*>(QStringLiteral("pager"))->setProperty("currentIndex", page);
                          });
        }
        // The router outlives the pages, so it is reset in each pass. The legal notice is pushed
        // over the login page, which leaves a page beneath it to go back to.
        Router::instance().reset();
        Router::instance().go(QStringLiteral("/login"));
        Router::instance().push(QStringLiteral("/legal"));
        ok &= capture(engine, "import Quorval\nLegalScreen {}",
                      QStringLiteral("%1/legal-%2.png").arg(out, suffix), nullptr);
        ok &= capture(engine, "import Quorval\nLegalScreen {}",
                      QStringLiteral("%1/legal-end-%2.png").arg(out, suffix), [](QQuickItem* root) {
                          auto* list = root->findChild<QQuickItem*>(QStringLiteral("legalList"));
                          // The last scroll position is the content's height less the visible
                          // height: 3000 of content in a view of 700 gives 2300.
                          list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
                      });
        // Needs no prepare step: the page opens its own snack bar from Component.onCompleted.
        ok &= capture(engine, kKitGallery,
                      QStringLiteral("%1/kit-%2.png").arg(out, suffix), nullptr);

        // Sign-up with the fields' messages, then with the terms left unticked.
        Router::instance().reset();
        ok &= capture(engine, "import Quorval\nLoginScreen {}",
                      QStringLiteral("%1/login-signup-errors-%2.png").arg(out, suffix), [](QQuickItem* root) {
                          // The page opens in sign-in mode, so the mode is switched before the
                          // fields are filled and sent.
                          QMetaObject::invokeMethod(child(root, "modeButton"), "clicked");
                          // Each field is wrong in its own way: the address has no @, the password
                          // has five characters, and the confirmation has four and so differs from
                          // it.
                          fillLoginForm(root, QStringLiteral("marie.exemple.fr"), QStringLiteral("12345"),
                                        QStringLiteral("1234"));
                          QMetaObject::invokeMethod(child(root, "submitButton"), "clicked");
                      });
        ok &= capture(engine, "import Quorval\nLoginScreen {}",
                      QStringLiteral("%1/login-signup-terms-%2.png").arg(out, suffix), [](QQuickItem* root) {
                          QMetaObject::invokeMethod(child(root, "modeButton"), "clicked");
                          // The address is well formed and the two passwords agree, so that only
                          // the terms stand in the way. The page is a new one, which is why the
                          // mode is switched again.
                          fillLoginForm(root, QStringLiteral("marie@exemple.fr"), QStringLiteral("secret1"),
                                        QStringLiteral("secret1"));
                          QMetaObject::invokeMethod(child(root, "submitButton"), "clicked");
                      });
    }

    // Sign-in after a refused attempt: the holder's error text stays shown
    // (done last, since it stays until the next attempt).
    AuthProvider& auth = HolderRegistry::instance().auth();
    // Lets any loading already under way finish first, so that the wait after signIn is about this
    // attempt alone.
    QTest::qWaitFor([&] { return !auth.isLoading(); });
    auth.signIn(QStringLiteral("marie@exemple.fr"), QStringLiteral("faux"));
    // The wait ends at once if isLoading is already false, so it depends on signIn raising the
    // flag before it returns. RefusingIdentity then makes the attempt fail, whatever the password.
    QTest::qWaitFor([&] { return !auth.isLoading(); });
    for (const bool dark : {false, true}) {
        HolderRegistry::instance().theme().setMode(dark ? ThemeProvider::Dark : ThemeProvider::Light);
        QTest::qWait(50);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        ok &= capture(engine, "import Quorval\nLoginScreen {}",
                      QStringLiteral("%1/login-signin-%2.png").arg(out, suffix), [](QQuickItem* root) {
                          child(root, "emailField")->setProperty("text", QStringLiteral("marie@exemple.fr"));
                      });
    }
    // The home pictures bring their own engine and window size, so this adapter captures nothing
    // and passes both on.
    ok &= captureHomeScreens(out, [](QQmlEngine& homeEngine, const QByteArray& qml, const QString& file,
                                     const std::function<void(QQuickItem*)>& prepare, QSize size) {
        return capture(homeEngine, qml, file, prepare, size);
    });
    if (homeOnly) {
        HolderRegistry::instance().tearDown();
        return ok ? 0 : 1;
    }
    // The engine goes in twice: as an argument for the file picker, which is built on it, and
    // inside the callback for the pages. This runs before captureWorkspace, which tears down the
    // registry that this engine's pages have used so far.
    ok &= captureSandboxScreens(engine, out, [&engine](const QByteArray& qml, const QString& file,
                                                       const std::function<void(QQuickItem*)>& prepare) {
        return capture(engine, qml, file, prepare);
    });
    // Takes only the folder, as it makes its own peer, account and engine, and leaves the registry
    // torn down.
    ok &= captureWorkspace(out);
    ok &= captureQuoteScreens(out, [&engine](const QByteArray& qml, const QString& file,
                                             const std::function<void(QQuickItem*)>& prepare) {
        return capture(engine, qml, file, prepare);
    });
    {
        // An engine of its own: the holders its singletons hand out are the
        // registry's new ones, not those torn down before.
        QQmlEngine documentsEngine;
        // Import paths belong to one engine, so each new engine needs this one before it can find
        // the Quorval module.
        documentsEngine.addImportPath(QStringLiteral("qrc:/"));
        ok &= captureDocumentScreens(
            out, [&documentsEngine](const QByteArray& qml, const QString& file,
                                    const std::function<void(QQuickItem*)>& prepare) {
                return capture(documentsEngine, qml, file, prepare);
            });
    }
    {
        QQmlEngine agentsEngine;
        agentsEngine.addImportPath(QStringLiteral("qrc:/"));
        // The callback takes a size, so these pictures choose their own window instead of the
        // default one.
        ok &= captureAgentsScreens(
            out, [&agentsEngine](const QByteArray& qml, const QString& file,
                                 const std::function<void(QQuickItem*)>& prepare, QSize size) {
                return capture(agentsEngine, qml, file, prepare, size);
            });
    }
    {
        // The braces end the engine's life before the next set of pictures starts, so that no
        // engine is carried over to later holders.
        QQmlEngine treasuryEngine;
        treasuryEngine.addImportPath(QStringLiteral("qrc:/"));
        ok &= captureTreasuryScreens(
            out, [&treasuryEngine](const QByteArray& qml, const QString& file,
                                   const std::function<void(QQuickItem*)>& prepare) {
                return capture(treasuryEngine, qml, file, prepare);
            });
    }
    // Engine and size both come from the settings pictures, as they do for the home pictures.
    ok &= captureSettingsScreens(out, [](QQmlEngine& settingsEngine, const QByteArray& qml, const QString& file,
                                         const std::function<void(QQuickItem*)>& prepare, QSize size) {
        return capture(settingsEngine, qml, file, prepare, size);
    });
    {
        QQmlEngine crmEngine;
        crmEngine.addImportPath(QStringLiteral("qrc:/"));
        ok &= captureCrmScreens(out, [&crmEngine](const QByteArray& qml, const QString& file,
                                                  const std::function<void(QQuickItem*)>& prepare) {
            return capture(crmEngine, qml, file, prepare);
        });
    }
    {
        // The same pictures as in the crm-views mode above, here as part of the full run.
        QQmlEngine crmViewsEngine;
        crmViewsEngine.addImportPath(QStringLiteral("qrc:/"));
        ok &= captureCrmViewScreens(out, [&crmViewsEngine](const QByteArray& qml, const QString& file,
                                                           const std::function<void(QQuickItem*)>& prepare) {
            return capture(crmViewsEngine, qml, file, prepare);
        });
    }
    {
        QQmlEngine vaultEngine;
        vaultEngine.addImportPath(QStringLiteral("qrc:/"));
        ok &= captureVaultScreens(out, [&vaultEngine](const QByteArray& qml, const QString& file,
                                                      const std::function<void(QQuickItem*)>& prepare) {
            return capture(vaultEngine, qml, file, prepare);
        });
    }
    // Done while the identity and the preferences folder still exist, since the holders may use
    // both until they are gone.
    HolderRegistry::instance().tearDown();
    // The exit code is 0 only when every set succeeded. After a failure it is 1, though the
    // pictures that did work have been written.
    return ok ? 0 : 1;
}
