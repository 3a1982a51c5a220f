// The platform theme chosen before the application object: a table over the
// environment, and the portal's presence asked of a real (private) session bus.

#include "core/platform/platform_theme_choice.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTemporaryDir>

#include <future>

using PlatformThemeChoice::Environment;

// What a running portal says of its file chooser.
class FileChooserVersion : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
    Q_PROPERTY(uint version READ version)
public:
    // Read over D-Bus as a property of the interface named in Q_CLASSINFO; without that class info
    // Qt would export the object under an interface name of its own making.
    uint version() const { return 3; }
};

// Makes Environment known to the meta-type system, through which the table's columns and QFETCH
// pass it; the macro has to stand at namespace scope, ahead of the first use.
Q_DECLARE_METATYPE(Environment)

class TestPlatformThemeChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty expected theme means that nothing is chosen. The rows that expect one all have
    // `busAsked` false: the environment alone settles them, without a question to the bus.
    void choice_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("busAsked");
        const QString x11 = QStringLiteral(":0");
        const QString wl = QStringLiteral("wayland-0");
        const QString portal = QString::fromLatin1(PlatformThemeChoice::kPortal);
        const QString gtk = QString::fromLatin1(PlatformThemeChoice::kGtk);
        // Columns: theme variable, theme argument, platform variable,
        // platform argument, DISPLAY, WAYLAND_DISPLAY.
        QTest::newRow("the user's theme") << Environment{"kde", {}, {}, {}, x11, {}} << true
                                          << QString() << false;
        QTest::newRow("the user's theme argument")
            << Environment{{}, "gnome", {}, {}, x11, {}} << true << QString() << false;
        QTest::newRow("X11, portal on the bus") << Environment{{}, {}, {}, {}, x11, {}} << true
                                                << portal << true;
        // Same environment as the row above, so the answer of the bus alone turns the portal theme
        // into the GTK one.
        QTest::newRow("X11, no portal") << Environment{{}, {}, {}, {}, x11, {}} << false << gtk
                                        << true;
        QTest::newRow("Wayland session") << Environment{{}, {}, {}, {}, {}, wl} << false << gtk
                                         << true;
        // What follows the colon is options of the platform plugin; the row counts as X11 only if
        // the name before it is compared alone.
        QTest::newRow("xcb with options") << Environment{{}, {}, "xcb:nograb", {}, x11, {}}
                                          << false << gtk << true;
        QTest::newRow("wayland first in a list")
            << Environment{{}, {}, "wayland;xcb", {}, x11, wl} << true << portal << true;
        // DISPLAY does not stand in for the missing WAYLAND_DISPLAY: a platform asked for by name
        // counts only with its own display. The next row is the mirror case.
        QTest::newRow("wayland without its display")
            << Environment{{}, {}, "wayland", {}, x11, {}} << true << QString() << false;
        QTest::newRow("xcb without a display") << Environment{{}, {}, "xcb", {}, {}, wl} << true
                                               << QString() << false;
        QTest::newRow("no display at all") << Environment{} << true << QString() << false;
        QTest::newRow("offscreen") << Environment{{}, {}, "offscreen", {}, x11, wl} << true
                                   << QString() << false;
        QTest::newRow("minimal") << Environment{{}, {}, "minimal", {}, x11, {}} << true
                                 << QString() << false;
        // The variable alone, with DISPLAY set, would lead to the bus; the argument names a
        // platform without a desktop theme and overrides it.
        QTest::newRow("the platform argument wins")
            << Environment{{}, {}, "xcb", "offscreen", x11, {}} << true << QString() << false;
    }

    void choice()
    {
        QFETCH(Environment, environment);
        QFETCH(bool, portal);
        QFETCH(QString, theme);
        QFETCH(bool, busAsked);
        // The bus is passed to choose() as a callable, so the test can tell a question that was
        // never put from one whose answer was ignored.
        bool asked = false;
        QCOMPARE(PlatformThemeChoice::choose(environment,
                                             [&] {
                                                 asked = true;
                                                 return portal;
                                             }),
                 theme);
        QCOMPARE(asked, busAsked);
    }

    void argumentsAreReadAsQtReadsThem()
    {
        // The byte arrays own the writable text that a `char*` argv needs, and have to outlive
        // each use of it.
        QByteArray program("quorval"), p1("--platformtheme"), p2("kde"), p3("-platform"),
            p4("offscreen");
        char* argv[] = {program.data(), p1.data(), p2.data(), p3.data(), p4.data(), nullptr};
        // The count is 5 without the closing null pointer, as in main(). One option is written
        // with two dashes and the other with one, and both are read.
        const Environment read = PlatformThemeChoice::ofProcess(5, argv);
        QCOMPARE(read.themeArgument, QStringLiteral("kde"));
        QCOMPARE(read.platformArgument, QStringLiteral("offscreen"));
    }

    void aChosenThemeIsAppendedToTheArguments()
    {
        QByteArray program("quorval"), option("--flag");
        char* argv[] = {program.data(), option.data(), nullptr};
        // An empty theme adds nothing: the count stays 2 and the null pointer still closes the
        // list at index 2.
        PlatformThemeChoice::Arguments none(2, argv, QString());
        QCOMPARE(none.argc(), 2);
        QCOMPARE(none.argv()[2], nullptr);

        PlatformThemeChoice::Arguments moved =
            PlatformThemeChoice::Arguments(2, argv, QStringLiteral("gtk3"));
        // The two arguments given plus the option and its value make 4, and the null pointer moves
        // to index 4.
        QCOMPARE(moved.argc(), 4);
        QCOMPARE(QByteArray(moved.argv()[1]), QByteArray("--flag"));
        QCOMPARE(QByteArray(moved.argv()[2]), QByteArray("-platformtheme"));
        QCOMPARE(QByteArray(moved.argv()[3]), QByteArray("gtk3"));
        QCOMPARE(moved.argv()[4], nullptr);
    }

    void thePortalIsAskedOfTheSessionBus()
    {
        // This test's own bus (SESSION_BUS), where nothing runs unless started;
        // the question blocks, so it is asked from another thread while this
        // one answers as the portal.
        const auto hasPortal = [] {
            // The launch policy is explicit because a deferred task would only run inside get(),
            // on this thread, and wait_for() would never report it ready.
            auto asked = std::async(std::launch::async, [] {
                return PlatformThemeChoice::sessionBusHasPortal(std::chrono::milliseconds(2000));
            });
            // qWaitFor runs this thread's event loop, without which the object exported below
            // could not answer. Its 10 s exceed the question's own limit of 2 s, and get() waits
            // for the result in any case, so the outcome is not checked.
            [[maybe_unused]] const bool answered = QTest::qWaitFor(
                [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                10000);
            return asked.get();
        };
        QVERIFY(!hasPortal());
        QDBusConnection bus = QDBusConnection::sessionBus();
        const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
        QVERIFY(bus.registerService(portal));
        // A portal without a file chooser of its desktop does not count.
        QVERIFY(!hasPortal());

        FileChooserVersion chooser;
        // Declared after `chooser` and therefore run before its destruction, also when a QVERIFY
        // leaves the method early.
        const auto unregister = qScopeGuard(
            [&] { bus.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop")); });
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &chooser,
                                   QDBusConnection::ExportAllProperties));
        QVERIFY(hasPortal());
        // The object stays exported at its path, so the last check shows that the service name is
        // needed as well.
        QVERIFY(bus.unregisterService(portal));
        QVERIFY(!hasPortal());
    }

    void withoutABusNoneIsLaunched()
    {
        const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        // A new directory, so neither the socket path built below nor a bus socket exists in it.
        QTemporaryDir empty;
        // The environment belongs to the whole process, so it is put back on every way out, a
        // failed QVERIFY included.
        const auto restore = qScopeGuard([&] {
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
            qputenv("XDG_RUNTIME_DIR", runtime);
        });
        const auto limit = std::chrono::milliseconds(2000);
        // An address where nothing listens.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + empty.filePath("none").toLocal8Bit());
        QVERIFY(!PlatformThemeChoice::sessionBusHasPortal(limit));
        // No address and no bus socket: no bus launched through X11.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // With the address unset, the runtime directory is the next place where a session bus is
        // looked for; an empty one rules that out too.
        qputenv("XDG_RUNTIME_DIR", empty.path().toLocal8Bit());
        QVERIFY(!PlatformThemeChoice::sessionBusHasPortal(limit));
    }
};

QUORVAL_TEST_MAIN(TestPlatformThemeChoice)
#include "test_platform_theme_choice.moc"
