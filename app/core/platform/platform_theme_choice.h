#pragma once
// The platform themes asked of Qt for this process. A desktop's file dialogs
// come from a Qt platform theme; without one that offers them (a desktop Qt
// does not know, or a bare X server), the application would show its own
// picker. So, when the user has chosen no theme, the application asks for
// one with dialogs: the desktop portal when the session bus has it (every
// desktop that runs one answers its file chooser with its own dialog), named
// before the application object is made; else GTK 3's, which the file
// dialogs make themselves at their first use (GTK and its libraries cost
// the start-up a tenth of a second and some 15 MiB that most runs never use).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

namespace PlatformThemeChoice {

inline constexpr char kPortal[] = "xdgdesktopportal";
inline constexpr char kGtk[] = "gtk3";

// What the choice depends on: the variables and arguments Qt reads itself.
struct Environment {
    QString themeVariable;    // QT_QPA_PLATFORMTHEME
    QString themeArgument;    // -platformtheme on the command line
    QString platformVariable; // QT_QPA_PLATFORM
    QString platformArgument; // -platform on the command line
    QString x11Display;       // DISPLAY
    QString waylandDisplay;   // WAYLAND_DISPLAY
};

// The theme to ask for, or "" to leave the choice to Qt: the user chose one,
// or there is no desktop to show a dialog on (offscreen, a framebuffer, no
// display: GTK would end the program it cannot open a display for).
// `portalOnBus` is asked only when the answer depends on it.
QString choose(const Environment& environment, const std::function<bool()>& portalOnBus);

// This process's environment and arguments.
Environment ofProcess(int argc, char** argv);

// Whether the session bus has the desktop portal: running with a file
// chooser (it answers the chooser's version), or one the bus can start.
// Never launches a bus: without an address or the user's bus socket, no.
bool sessionBusHasPortal(std::chrono::milliseconds limit);

// The arguments for the application object: the program's own, with
// "-platformtheme <name>" appended when a theme is chosen. They live as
// long as this object, which must outlive the application object.
class Arguments {
public:
    Arguments(int argc, char** argv, const QString& theme);
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    Arguments(Arguments&&) = default;
    int& argc() { return m_argc; }
    char** argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_owned;
    std::vector<char*> m_pointers;
    int m_argc = 0;
};

// The whole step, as main takes it: the theme chosen for this process,
// the portal named in the arguments, GTK's kept for the file dialogs.
Arguments forThisProcess(int argc, char** argv);

// The theme the file dialogs make at their first use when the application's
// own offers none: GTK's when forThisProcess chose it, else "".
QString dialogsTheme();

} // namespace PlatformThemeChoice
