#include "platform_theme_choice.h"

#include <QByteArray>
#include <QFileInfo>

#include <dbus/dbus.h>

#include <cstring>
#include <memory>

namespace PlatformThemeChoice {

namespace {

// The first platform Qt would try ("wayland;xcb", "xcb:option=value").
QString firstPlatform(const Environment& environment)
{
    const QString named = !environment.platformArgument.isEmpty() ? environment.platformArgument
                                                                  : environment.platformVariable;
    return named.section(u';', 0, 0).section(u':', 0, 0).trimmed().toLower();
}

bool hasDesktopDisplay(const Environment& environment)
{
    const QString platform = firstPlatform(environment);
    const bool x11 = !environment.x11Display.isEmpty();
    const bool wayland = !environment.waylandDisplay.isEmpty();
    if (platform.isEmpty())
        return x11 || wayland;
    if (platform == u"xcb")
        return x11;
    if (platform.startsWith(u"wayland"))
        return wayland;
    return false; // offscreen, minimal, vnc, eglfs, linuxfb ...
}

// The value of `--name value` or `-name value` (Qt reads both); "" when absent.
QString argumentValue(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-')
            continue;
        if (arg[1] == '-')
            ++arg;
        if (std::strcmp(arg + 1, name) == 0)
            return QString::fromLocal8Bit(argv[i + 1]);
    }
    return {};
}

struct ConnectionCloser {
    void operator()(DBusConnection* connection) const
    {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
};
struct MessageUnref {
    void operator()(DBusMessage* message) const { dbus_message_unref(message); }
};
using Connection = std::unique_ptr<DBusConnection, ConnectionCloser>;
using Message = std::unique_ptr<DBusMessage, MessageUnref>;

// The answer to `call`; none on an error or past `limitMs`.
Message send(DBusConnection* connection, const Message& call, int limitMs)
{
    if (!call)
        return {};
    DBusError error;
    dbus_error_init(&error);
    Message reply(
        dbus_connection_send_with_reply_and_block(connection, call.get(), limitMs, &error));
    dbus_error_free(&error);
    return reply;
}

// One call to the bus itself, with a name as its argument or none.
Message callBus(DBusConnection* connection, const char* method, const char* name, int limitMs)
{
    Message call(dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", method));
    if (call && name &&
        !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID))
        return {};
    return send(connection, call, limitMs);
}

// Whether the running portal answers the file chooser's version (a portal
// without a file chooser of its desktop answers nothing).
bool runningPortalHasFileChooser(DBusConnection* connection, const char* portal, int limitMs)
{
    Message call(dbus_message_new_method_call(portal, "/org/freedesktop/portal/desktop",
                                              "org.freedesktop.DBus.Properties", "Get"));
    const char* interface = "org.freedesktop.portal.FileChooser";
    const char* property = "version";
    if (!call || !dbus_message_append_args(call.get(), DBUS_TYPE_STRING, &interface,
                                           DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID))
        return false;
    const Message reply = send(connection, call, limitMs);
    DBusMessageIter top;
    if (!reply || !dbus_message_iter_init(reply.get(), &top) ||
        dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_VARIANT)
        return false;
    DBusMessageIter value;
    dbus_message_iter_recurse(&top, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32)
        return false;
    dbus_uint32_t version = 0;
    dbus_message_iter_get_basic(&value, &version);
    return version >= 1;
}

QByteArray sessionBusAddress()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    // The user's bus of a systemd session; libdbus would otherwise launch a
    // bus of its own through X11, which would outlive the program.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtime + "/bus")))
        return {};
    char* escaped = dbus_address_escape_value((runtime + "/bus").constData());
    if (!escaped)
        return {};
    const QByteArray path(escaped);
    dbus_free(escaped);
    return "unix:path=" + path;
}

} // namespace

QString choose(const Environment& environment, const std::function<bool()>& portalOnBus)
{
    if (!environment.themeArgument.isEmpty() || !environment.themeVariable.isEmpty())
        return {};
    if (!hasDesktopDisplay(environment))
        return {};
    return QString::fromLatin1(portalOnBus && portalOnBus() ? kPortal : kGtk);
}

Environment ofProcess(int argc, char** argv)
{
    return {qEnvironmentVariable("QT_QPA_PLATFORMTHEME"),
            argumentValue(argc, argv, "platformtheme"),
            qEnvironmentVariable("QT_QPA_PLATFORM"),
            argumentValue(argc, argv, "platform"),
            qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

bool sessionBusHasPortal(std::chrono::milliseconds limit)
{
    static const char* const kPortalName = "org.freedesktop.portal.Desktop";
    const QByteArray address = sessionBusAddress();
    if (address.isEmpty())
        return false;
    DBusError error;
    dbus_error_init(&error);
    Connection connection(dbus_connection_open_private(address.constData(), &error));
    dbus_error_free(&error);
    if (!connection)
        return false;
    dbus_connection_set_exit_on_disconnect(connection.get(), FALSE);
    const int limitMs = int(limit.count());
    // A bus connection says Hello before anything else (dbus_bus_register
    // would wait for its answer without a limit).
    if (!callBus(connection.get(), "Hello", nullptr, limitMs))
        return false;
    if (const Message owned = callBus(connection.get(), "NameHasOwner", kPortalName, limitMs)) {
        dbus_bool_t has = FALSE;
        if (dbus_message_get_args(owned.get(), nullptr, DBUS_TYPE_BOOLEAN, &has,
                                  DBUS_TYPE_INVALID) &&
            has)
            return runningPortalHasFileChooser(connection.get(), kPortalName, limitMs);
    }
    const Message activatable = callBus(connection.get(), "ListActivatableNames", nullptr, limitMs);
    if (!activatable)
        return false;
    char** names = nullptr;
    int count = 0;
    if (!dbus_message_get_args(activatable.get(), nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING,
                               &names, &count, DBUS_TYPE_INVALID))
        return false;
    bool found = false;
    for (int i = 0; i < count && !found; ++i)
        found = std::strcmp(names[i], kPortalName) == 0;
    dbus_free_string_array(names);
    return found;
}

Arguments::Arguments(int argc, char** argv, const QString& theme)
{
    m_owned.reserve(2);
    m_pointers.assign(argv, argv + argc);
    if (!theme.isEmpty()) {
        m_owned.push_back(QByteArrayLiteral("-platformtheme"));
        m_owned.push_back(theme.toLocal8Bit());
        for (QByteArray& owned : m_owned)
            m_pointers.push_back(owned.data());
    }
    m_argc = int(m_pointers.size());
    m_pointers.push_back(nullptr);
}

namespace {
QString s_dialogsTheme;
} // namespace

Arguments forThisProcess(int argc, char** argv)
{
    const QString theme = choose(ofProcess(argc, argv), [] {
        return sessionBusHasPortal(std::chrono::milliseconds(500));
    });
    if (theme != QLatin1String(kGtk))
        return Arguments(argc, argv, theme);
    s_dialogsTheme = theme;
    // GTK picks the display's visuals for OpenGL when it opens it, which
    // loads the GL driver (a software one is some 60 MiB) for dialogs that
    // draw without it; unless the user said otherwise.
    if (qEnvironmentVariableIsEmpty("GDK_GL"))
        qputenv("GDK_GL", "disable");
    return Arguments(argc, argv, QString());
}

QString dialogsTheme()
{
    return s_dialogsTheme;
}

} // namespace PlatformThemeChoice
