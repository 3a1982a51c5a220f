/*
 * Runs the real application on a virtual X display and works it as a user would, with mouse and
 * key events sent by xdotool. startStack brings up the display, its keymap and the development
 * daemon; startApp needs the display name and port that it finds. From then on, questions go to
 * the application as lines on its standard input and the answers come back on its standard output,
 * so a step can wait for its effect before the next one. Failed steps leave their reason in
 * m_error, while the plain waits just return false or nothing. The local cloud emulators are
 * started and stopped apart from the session.
 */
#include "app_session.h"
#include "french_keymap.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>

namespace {

// A steady clock, so a change of the system time cannot bend a measure. A reading means something
// only against another of the same clock, as in firstFrameAfterStartNs.
qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A deadline that never ends reports -1, which QProcess would take as a wait without limit; it
// becomes 0 here.
int remaining(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

} // namespace

LocalEmulators::LocalEmulators() = default;

LocalEmulators::~LocalEmulators()
{
    // m_started also holds an emulator whose start failed or timed out, since its script may have
    // left something running. The result of a stop is not looked at, so one that fails does not
    // keep the others from being stopped.
    for (const QString& name : std::as_const(m_started)) {
        QProcess stop;
        stop.start(
            QStringLiteral("bash"),
            {QStringLiteral(QUORVAL_EMULATOR_SCRIPTS "/emulator_stop.sh"), name, m_state.path()});
        stop.waitForFinished(30000);
    }
}

// Starts auth, then firestore, and returns at the first failure. An emulator that is already up
// then stays up until the destructor.
bool LocalEmulators::start()
{
    const std::pair<const char*, int> emulators[] = {
        {"auth", QUORVAL_AUTH_EMULATOR_PORT}, {"firestore", QUORVAL_FIRESTORE_EMULATOR_PORT}};
    for (const auto& [name, port] : emulators) {
        // Port 0 marks an emulator that the build does not configure. The assignment binds tighter
        // than the comma, so the reason is stored and false is returned; the same form comes back
        // further down.
        if (port == 0)
            return m_error = QStringLiteral("the build's cloud options name no local emulator"),
                   false;
        QProcess start;
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral("bash"),
                    {QStringLiteral(QUORVAL_EMULATOR_SCRIPTS "/emulator_start.sh"),
                     QString::fromLatin1(name), m_state.path(), QString::number(port)});
        // The script waits until the emulator answers, within its own limit.
        const bool finished = start.waitForFinished(120000);
        // Noted before the result is checked, so that the destructor stops a half-started emulator
        // as well.
        m_started << QString::fromLatin1(name);
        if (!finished || start.exitCode() != 0) {
            m_error = QStringLiteral("the %1 emulator did not start on port %2: %3")
                          .arg(QString::fromLatin1(name))
                          .arg(port)
                          .arg(QString::fromUtf8(start.readAll()));
            return false;
        }
    }
    return true;
}

AppSession::AppSession(Options options) : m_options(std::move(options)) {}

// The application goes first, while the daemon and the display it uses are still there. It gets 5
// s to quit by itself; what still runs after that is ended by stop.
AppSession::~AppSession()
{
    if (m_app && m_app->state() != QProcess::NotRunning)
        quitApp(5000);
    stop(m_app);
    stop(m_daemon);
    stop(m_xvfb);
}

// Does nothing on a null pointer and leaves a null one behind. A process gets 5 s to answer
// SIGTERM, then is killed, so one call waits 10 s at most.
void AppSession::stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate(); // SIGTERM to its own pid
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

bool AppSession::startStack()
{
    if (!m_scratch.isValid()) {
        m_error = QStringLiteral("no scratch directory");
        return false;
    }

    // Xvfb picks a free display itself and writes its number on -displayfd.
    // Without auto-repeat ("-r"): a loaded machine can hold a typed key down
    // longer than the repeat delay, which would type it twice. Without a
    // reset when the last client leaves ("-noreset"): the keymap bound
    // before the application connects would be dropped.
    m_xvfb = std::make_unique<QProcess>();
    // The display number comes on standard output and the complaints on standard error; merged, a
    // message could end up in the number.
    m_xvfb->setProcessChannelMode(QProcess::SeparateChannels);
    m_xvfb->start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"),
         QStringLiteral("%1x%2x24").arg(m_options.screen.width()).arg(m_options.screen.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-r"),
         QStringLiteral("-noreset")});
    // One limit of 10 s for the whole wait, however many reads it takes.
    QDeadlineTimer deadline(10000);
    QByteArray number;
    // The number counts only once its newline is there: "12\n" may arrive as "1" and "2\n", and
    // stopping early would name display :1. The wait also ends when Xvfb exits.
    while (!number.contains('\n') && m_xvfb->waitForReadyRead(remaining(deadline)))
        number += m_xvfb->readAllStandardOutput();
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb did not start: ") +
                  QString::fromUtf8(m_xvfb->readAllStandardError());
        return false;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    if (!bindFrenchLetters())
        return false;

    // The development daemon on a port the system picks; it says which.
    m_daemon = std::make_unique<QProcess>();
    // Merged, so the address is found on whichever channel the daemon writes it, and a failure
    // message holds all it said.
    m_daemon->setProcessChannelMode(QProcess::MergedChannels);
    m_daemon->start(m_options.devDaemonBinary, {QStringLiteral("--port"), QStringLiteral("0"),
                                                QStringLiteral("--frame-log"), daemonFrameLog()});
    static const QRegularExpression ready(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"));
    QByteArray said;
    deadline = QDeadlineTimer(10000);
    // Port 0 stands for not known yet, both in this loop and in the check after it.
    while (!m_daemonPort && m_daemon->waitForReadyRead(remaining(deadline))) {
        said += m_daemon->readAllStandardOutput();
        const auto match = ready.match(QString::fromUtf8(said));
        if (match.hasMatch())
            m_daemonPort = quint16(match.captured(1).toUInt());
    }
    if (!m_daemonPort) {
        m_error =
            QStringLiteral("the development daemon did not start: ") + QString::fromUtf8(said);
        return false;
    }
    return true;
}

// Reads the display's keymap as text with xkbcomp, has FrenchKeymap add the letters, and loads the
// result back with a second xkbcomp. m_display must be set by then.
bool AppSession::bindFrenchLetters()
{
    // Before the application starts, so that it reads the keymap once and
    // no keymap change ever crosses the typing.
    QProcess dump;
    dump.start(QStringLiteral("xkbcomp"),
               {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-xkb"), m_display,
                QStringLiteral("-")});
    // waitForFinished is also false when the program could not be started. The exit code has a
    // meaning only after a normal exit, so the status is looked at before it.
    if (!dump.waitForFinished(60000) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0) {
        m_error = QStringLiteral("cannot read the display's keymap: ") +
                  QString::fromUtf8(dump.readAllStandardError());
        return false;
    }
    QString why;
    const std::optional<QByteArray> keymap =
        FrenchKeymap::withFrenchLetters(dump.readAllStandardOutput(), &why);
    if (!keymap) {
        m_error = QStringLiteral("cannot bind the French letters: ") + why;
        return false;
    }
    QProcess load;
    load.setProcessChannelMode(QProcess::MergedChannels);
    // Source and destination are the other way round from the dump: standard input is read and the
    // display is written.
    load.start(QStringLiteral("xkbcomp"),
               {QStringLiteral("-w"), QStringLiteral("0"), QStringLiteral("-"), m_display});
    load.write(*keymap);
    // xkbcomp reads its input to the end, so without this it would wait for more until the time
    // limit.
    load.closeWriteChannel();
    if (!load.waitForFinished(60000) || load.exitStatus() != QProcess::NormalExit ||
        load.exitCode() != 0) {
        m_error = QStringLiteral("cannot load the keymap with the French letters: ") +
                  QString::fromUtf8(load.readAll());
        return false;
    }
    return true;
}

// The daemon is told to write here and daemonMethods reads from here, so both must use this one
// path.
QString AppSession::daemonFrameLog() const
{
    return m_scratch.filePath(QStringLiteral("daemon-frames.log"));
}

// Gives the methods in the order of the log, repeats included, at most one per line. Lines without
// a method are passed over. A log that cannot be opened gives an empty list, just like a log with
// no calls.
QStringList AppSession::daemonMethods() const
{
    QFile log(daemonFrameLog());
    QStringList methods;
    if (!log.open(QIODevice::ReadOnly))
        return methods;
    static const QRegularExpression method(QStringLiteral("\"method\":\"([^\"]*)\""));
    for (const QByteArray& line : log.readAll().split('\n')) {
        const auto match = method.match(QString::fromUtf8(line));
        if (match.hasMatch())
            methods << match.captured(1);
    }
    return methods;
}

// Needs startStack before it. Configuration, cache, data and runtime folders all lie in the
// scratch directory, so the user's own settings are neither read nor changed, and a second start
// in the same session finds what the first one saved.
bool AppSession::startApp()
{
    const QString config = m_scratch.filePath(QStringLiteral("config"));
    const QString runtime = m_scratch.filePath(QStringLiteral("run"));
    QDir().mkpath(config + QStringLiteral("/QUORVAL/QUORVAL"));
    QDir().mkpath(runtime);
    // A runtime folder has to belong to its user alone; Qt warns about one with wider permissions.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A fresh preferences file that knows only where the daemon listens.
    QFile prefs(config + QStringLiteral("/QUORVAL/QUORVAL/preferences.ini"));
    // An existing file is left as it is, so preferences saved by an earlier run of the session
    // survive a restart.
    if (!prefs.exists()) {
        if (!prefs.open(QIODevice::WriteOnly)) {
            m_error = QStringLiteral("cannot write ") + prefs.fileName();
            return false;
        }
        prefs.write("[General]\ndaemon_host=127.0.0.1\ndaemon_port=" +
                    QByteArray::number(m_daemonPort) + "\n");
        prefs.close();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Values from the developer's desktop could choose another platform or renderer. A scale
    // factor would also part the item positions from the screen pixels that xdotool aims at.
    for (const char* name :
         {"QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_scratch.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_scratch.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // Tells Qt's own messages apart from the application's "[Class] ..." lines.
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"),
               QStringLiteral("qt.%{type} %{if-category}%{category}: %{endif}%{message}"));
    // Without a session bus of the run's own, libdbus would launch one
    // through X11 that outlives the run: point it at nothing instead.
    if (!env.contains(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")))
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + m_scratch.filePath(QStringLiteral("no-bus")));
    // Inserted last, so a test's own values win over the ones above.
    env.insert(m_options.extraEnvironment);

    m_app = std::make_unique<QProcess>();
    m_app->setProcessEnvironment(env);
    // Read just before the launch, so the time to the first frame includes loading the program.
    m_startNs = monotonicNs();
    m_app->start(m_options.appBinary, {});
    if (!m_app->waitForStarted(10000)) {
        m_error = QStringLiteral("the application did not start: ") + m_app->errorString();
        return false;
    }
    return true;
}

// Moves what the application has written into m_appErr and m_appOut, then takes the first-frame
// reports out of the latter. The functions that read answers or messages rely on it having run.
void AppSession::drainAppOutput()
{
    if (!m_app)
        return;
    m_appErr += m_app->readAllStandardError();
    m_appOut += m_app->readAllStandardOutput();
    // Unasked reports of the hook.
    for (int start = m_appOut.indexOf("first-frame "); start >= 0;
         start = m_appOut.indexOf("first-frame ")) {
        // A report whose newline has not come yet stays in the buffer for the next call.
        const int end = m_appOut.indexOf('\n', start);
        if (end < 0)
            break;
        // "first-frame 5800000000 /login" sets the time to 5800000000 and the location to
        // "/login". Without a third word the location is empty.
        const QList<QByteArray> words = m_appOut.mid(start, end - start).split(' ');
        if (words.size() >= 2)
            m_firstFrameNs = words[1].toLongLong();
        m_firstFrameLocation = words.size() >= 3 ? QString::fromUtf8(words[2]) : QString();
        // Taken out, the report cannot be dropped by ask along with the lines that answer nothing.
        m_appOut.remove(start, end - start + 1);
    }
}

// Sends one command and returns the first later line that begins with the command's first word.
// The result is empty if the application is not running, ends meanwhile or does not answer in
// time.
QByteArray AppSession::ask(const QByteArray& command, int timeoutMs)
{
    if (!m_app || m_app->state() != QProcess::Running)
        return {};
    m_app->write(command + '\n');
    // With its space, "prop " cannot match a longer word that starts alike. An answer without a
    // value, such as "frame", is compared whole instead.
    const QByteArray expected = command.split(' ').first() + ' ';
    const QByteArray exact = command.split(' ').first();
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        drainAppOutput();
        // Lines that answer something else are removed and dropped, for instance an answer to an
        // earlier question that came too late.
        for (int end = m_appOut.indexOf('\n'); end >= 0; end = m_appOut.indexOf('\n')) {
            const QByteArray line = m_appOut.left(end);
            m_appOut.remove(0, end + 1);
            if (line.startsWith(expected) || line == exact)
                return line;
        }
        // Checked after the buffer has been read, so an answer that is already there is found even
        // with no time left.
        if (deadline.hasExpired() || m_app->state() != QProcess::Running)
            return {};
        // Waiting also sends the command on, which write may only have queued.
        m_app->waitForReadyRead(remaining(deadline));
    }
}

bool AppSession::waitForFrame(int timeoutMs)
{
    return ask("frame", timeoutMs) == "frame";
}

// The report comes unasked and may be in already, so the output is drained once before the first
// wait. The loop also ends when the application does.
bool AppSession::waitForFirstFrame(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    drainAppOutput();
    while (!m_firstFrameNs && m_app && m_app->state() == QProcess::Running &&
           !deadline.hasExpired()) {
        m_app->waitForReadyRead(remaining(deadline));
        drainAppOutput();
    }
    return m_firstFrameNs.has_value();
}

bool AppSession::waitForLocation(const QString& location, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray wanted = "location " + location.toUtf8();
    // Each round waits for one frame of the window, so the polling follows
    // the application's own pace.
    while (!deadline.hasExpired()) {
        // The whole line is compared, so waiting for "/" is not satisfied by "/login".
        if (ask("location", remaining(deadline)) == wanted)
            return true;
        waitForFrame(remaining(deadline));
    }
    return false;
}

// Asks until the item has a rectangle. "rect 100 50 80 20" has five words and becomes x 100, y 50,
// width 80, height 20; an answer with another number of words means one more round.
std::optional<QRect> AppSession::waitForItem(const QString& objectName, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QList<QByteArray> words =
            ask("rect " + objectName.toUtf8(), remaining(deadline)).split(' ');
        if (words.size() == 5)
            return QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        waitForFrame(remaining(deadline));
    }
    return std::nullopt;
}

// Returns a rectangle once two rounds in a row give the same one, with a frame between them. An
// item sliding in at x 300, then 120, then 120 is returned in the third round. A click aimed at
// the first position would miss it.
std::optional<QRect> AppSession::waitForSettledItem(const QString& objectName, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    std::optional<QRect> last;
    while (!deadline.hasExpired()) {
        const std::optional<QRect> rect = waitForItem(objectName, remaining(deadline));
        if (!rect)
            return std::nullopt;
        // `last` is empty in the first round and an empty optional equals no rectangle, so at
        // least two readings are needed.
        if (rect == last)
            return rect;
        last = rect;
        waitForFrame(remaining(deadline));
    }
    return std::nullopt;
}

// Values are compared as the text the application prints, so a boolean is asked for as "true" or
// "false".
bool AppSession::waitForProperty(const QString& objectName, const QString& property,
                                 const QString& value, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const QByteArray wanted = "prop " + value.toUtf8();
    while (!deadline.hasExpired()) {
        if (ask("prop " + objectName.toUtf8() + ' ' + property.toUtf8(), remaining(deadline)) ==
            wanted)
            return true;
        waitForFrame(remaining(deadline));
    }
    return false;
}

// Runs a tool on the session's display and waits for it. Success is a normal exit with code 0
// within the limit; otherwise m_error gets the tool's name and what it wrote on standard error.
bool AppSession::run(const QString& program, const QStringList& args, int timeoutMs)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(timeoutMs) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        m_error =
            program + QStringLiteral(" failed: ") + QString::fromUtf8(tool.readAllStandardError());
        // After a timeout the tool still runs and must be gone before its QProcess is destroyed.
        // If it has already ended, this does nothing.
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    return true;
}

// Waits until the item holds still, then presses the left button on its centre. Success means that
// xdotool sent the click, not that the page has reacted, so callers wait for the effect
// themselves.
bool AppSession::click(const QString& objectName, int timeoutMs)
{
    const auto rect = waitForSettledItem(objectName, timeoutMs);
    if (!rect) {
        m_error = QStringLiteral("no item ") + objectName + QStringLiteral(" on the shown page");
        return false;
    }
    // Item rectangles are used directly as display coordinates. QRect rounds the centre down: 100,
    // 50 with size 80 by 20 gives 139, 59.
    const QPoint centre = rect->center();
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(centre.x()),
                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The text goes to whatever has the keyboard focus. After "--" a text that starts with a dash is
// typed, not read as an option.
bool AppSession::type(const QString& text)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                           QStringLiteral("20"), QStringLiteral("--"), text});
}

// Takes X key names, alone or joined as in "ctrl+a".
bool AppSession::key(const QString& keyName)
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("key"), keyName});
}

bool AppSession::keyToWindow(const QString& title, const QString& keyName, int timeoutMs)
{
    // Without a window manager the keyboard follows the pointer: the pointer
    // goes into the window's corner, then the key.
    const QString script =
        QStringLiteral("w=$(xdotool search --sync --onlyvisible --name \"$1\" | head -n 1) && "
                       "xdotool mousemove --window \"$w\" 4 4 && xdotool key \"$2\"");
    // Title and key are passed as $1 and $2, with "keyToWindow" filling $0, so the shell does not
    // interpret what they contain. xdotool reads the name as a regular expression: the title is
    // escaped and bound to the start, and a window whose title goes on after it still matches.
    return run(QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral("keyToWindow"),
                QLatin1Char('^') + QRegularExpression::escape(title), keyName},
               timeoutMs);
}

// With --sync it is xdotool that waits for a visible window. When the limit passes, run ends it
// and this returns false.
bool AppSession::waitForWindow(const QString& title, int timeoutMs)
{
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                QStringLiteral("--name"), QLatin1Char('^') + QRegularExpression::escape(title)},
               timeoutMs);
}

// The wheel acts on what lies under the pointer, so the pointer goes to the item first. X reports
// a wheel turn as a button press, 5 being downwards: 3 notches are three presses of button 5, 30
// ms apart.
bool AppSession::scroll(const QString& objectName, int notches, int timeoutMs)
{
    const auto rect = waitForSettledItem(objectName, timeoutMs);
    if (!rect) {
        m_error = QStringLiteral("no item ") + objectName + QStringLiteral(" on the shown page");
        return false;
    }
    const QPoint centre = rect->center();
    return run(QStringLiteral("xdotool"),
               {QStringLiteral("mousemove"), QString::number(centre.x()),
                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                QString::number(notches), QStringLiteral("--delay"), QStringLiteral("30"),
                QStringLiteral("5")});
}

bool AppSession::fill(const QString& objectName, const QString& text, int timeoutMs)
{
    // A click while the page still moves in (a loaded machine draws the
    // transition slowly) can land beside the field: it is clicked again
    // until it has the focus.
    QDeadlineTimer deadline(timeoutMs);
    bool focused = false;
    while (!focused && !deadline.hasExpired()) {
        // The inner message is read before it is replaced, so the two join up: "could not fill
        // emailField: no item emailField on the shown page".
        if (!click(objectName, remaining(deadline)))
            return m_error = QStringLiteral("could not fill %1: %2").arg(objectName, m_error),
                   false;
        // Each try waits 1 s for the focus, or less if less is left: with 400 ms to go it waits
        // 400 ms.
        focused = waitForProperty(objectName, QStringLiteral("activeFocus"), QStringLiteral("true"),
                                  std::min(1000, remaining(deadline)));
    }
    if (!focused)
        return m_error =
                   QStringLiteral("could not fill %1: it never took the focus").arg(objectName),
               false;
    // Typed once: every character has a key of its own (bindFrenchLetters),
    // so what the field holds after the typing is what it will keep.
    if (!key(QStringLiteral("ctrl+a")) || !type(text))
        return m_error = QStringLiteral("could not fill %1: %2").arg(objectName, m_error), false;
    // xdotool may be done before the application has handled the last key, so the field is polled
    // until it holds the text exactly. The ctrl+a before the typing selected the old content,
    // which the first character replaces.
    if (waitForProperty(objectName, QStringLiteral("text"), text, remaining(deadline)))
        return true;
    // Asked once more for the message only. mid(5) drops the "prop " in front, so "prop Jean" is
    // shown as "Jean".
    const QByteArray held = ask("prop " + objectName.toUtf8() + " text");
    return m_error = QStringLiteral("could not fill %1: it holds \"%2\", not \"%3\"")
                         .arg(objectName, QString::fromUtf8(held.mid(5)), text),
           false;
}

// Takes the root window, so dialogs and other windows on the display are in the picture too. The
// folder is made first if needed.
bool AppSession::screenshot(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path},
               30000);
}

// Goes from the first onboarding page to the login screen. timeoutMs holds for each wait, not for
// the whole, so the call can take several times as long.
bool AppSession::finishOnboarding(int timeoutMs)
{
    if (!waitForLocation(QStringLiteral("/onboarding"), timeoutMs))
        return m_error = QStringLiteral("the onboarding is not shown"), false;
    // Three clicks lead to the pages of dot1, dot2 and dot3. The button has the same name on each
    // page, so waiting for the dot keeps the next click from landing before the page has changed.
    for (int page = 1; page < 4; ++page) {
        if (!click(QStringLiteral("nextButton"), timeoutMs))
            return false;
        if (!waitForProperty(QStringLiteral("dot%1").arg(page), QStringLiteral("current"),
                             QStringLiteral("true"), timeoutMs))
            return m_error = QStringLiteral("onboarding page %1 not reached").arg(page), false;
    }
    // The fourth click, on the last page, leaves the onboarding.
    if (!click(QStringLiteral("nextButton"), timeoutMs))
        return false;
    if (!waitForLocation(QStringLiteral("/login"), timeoutMs))
        return m_error = QStringLiteral("the login screen does not follow the onboarding"), false;
    return true;
}

// Creates an account from the login screen and ends on the shell at "/". As in finishOnboarding,
// timeoutMs applies to each step.
bool AppSession::signUp(const QString& email, const QString& password, int timeoutMs)
{
    if (!waitForLocation(QStringLiteral("/login"), timeoutMs))
        return m_error = QStringLiteral("the login screen is not shown"), false;
    if (!click(QStringLiteral("modeButton"), timeoutMs))
        return false;
    // The new subtitle shows that the switch has happened; only then are the fields of account
    // creation filled.
    if (!waitForProperty(QStringLiteral("subtitle"), QStringLiteral("text"),
                         QStringLiteral("Créer votre compte"), timeoutMs))
        return m_error = QStringLiteral("the login screen did not switch to account creation"),
               false;
    const std::pair<const char*, QString> fields[] = {
        {"emailField", email}, {"passwordField", password}, {"confirmationField", password}};
    // fill has already put its reason in m_error, so it is passed on unchanged.
    for (const auto& [field, text] : fields) {
        if (!fill(QString::fromLatin1(field), text, timeoutMs))
            return false;
    }
    if (!click(QStringLiteral("termsBox"), timeoutMs) ||
        !waitForProperty(QStringLiteral("termsBox"), QStringLiteral("checked"),
                         QStringLiteral("true"), timeoutMs))
        return m_error = QStringLiteral("the terms box did not tick"), false;
    if (!click(QStringLiteral("submitButton"), timeoutMs))
        return false;
    // If the shell does not come, the message names the location shown instead, which tells where
    // the sign-up stopped.
    if (!waitForLocation(QStringLiteral("/"), timeoutMs))
        return m_error = QStringLiteral("the shell does not follow the account creation (%1)")
                             .arg(QString::fromUtf8(ask("location"))),
               false;
    return true;
}

// A start at 5000000000 and a first frame at 5800000000 give 800000000 ns, or 0.8 s. Nothing is
// returned until a first-frame report has been drained.
std::optional<qint64> AppSession::firstFrameAfterStartNs() const
{
    if (!m_firstFrameNs)
        return std::nullopt;
    return *m_firstFrameNs - m_startNs;
}

// Must be asked while the application runs, since its /proc entry goes away with it. 0 means not
// known.
qint64 AppSession::peakResidentKib() const
{
    if (!m_app || m_app->state() != QProcess::Running)
        return 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(m_app->processId()));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // VmHWM is the highest resident size so far, and the kernel's kB is 1024 bytes: "VmHWM: 204800
    // kB" gives 204800, which is 200 MiB.
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// Ends the application by signal, without asking it to quit or judging its exit code. m_app is
// null afterwards, and startApp can be called again.
void AppSession::stopApp()
{
    stop(m_app);
}

// Asks the application to quit and tells whether it ended normally with code 0 in time. With no
// application it returns true. m_app is kept, so its exit can still be read and a later call gives
// the same verdict.
bool AppSession::quitApp(int timeoutMs)
{
    if (!m_app)
        return true;
    if (m_app->state() == QProcess::Running) {
        m_app->write("quit\n");
        m_app->closeWriteChannel();
        m_app->waitForFinished(timeoutMs);
    }
    // Drained after the end, so that messages written while quitting count in appProblems.
    drainAppOutput();
    return m_app->state() == QProcess::NotRunning && m_app->exitStatus() == QProcess::NormalExit &&
           m_app->exitCode() == 0;
}

// Judges only what has been drained into m_appErr, so it is best asked after quitApp.
QStringList AppSession::appProblems() const
{
    QStringList problems;
    for (const QString& line : QString::fromUtf8(m_appErr).split(QLatin1Char('\n'))) {
        // The "qt." prefix comes from the message pattern set in startApp, and the two must change
        // together. A line naming a .qml file counts at any level, so "qt.debug Page.qml:12" is a
        // problem too, unless it starts with "[" as the application's own lines do.
        if (line.startsWith(QLatin1String("qt.warning")) ||
            line.startsWith(QLatin1String("qt.critical")) ||
            line.startsWith(QLatin1String("qt.fatal")) ||
            (!line.startsWith(QLatin1Char('[')) && line.contains(QLatin1String(".qml"))))
            problems << line;
    }
    return problems;
}
