#pragma once
// One run of the application's test variant on the local stack, under a
// private Xvfb display: the end-to-end test and the start-up benchmark both
// drive it. Every process it starts is stopped by its own process id when
// the session ends, the application first.
//
// Input reaches the window as real X11 events (xdotool); the application's
// test hook (tests/e2e/test_hook.h) says where items are and which location
// the router shows. Pictures are X11 captures of the root window.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

// The identity and document emulators on the ports the build's cloud options
// name (the application reaches them there), started by the fixture scripts
// and stopped by their process ids when this ends.
class LocalEmulators {
public:
    LocalEmulators();
    ~LocalEmulators();
    LocalEmulators(const LocalEmulators&) = delete;
    LocalEmulators& operator=(const LocalEmulators&) = delete;

    bool start();
    QString error() const { return m_error; }

private:
    QTemporaryDir m_state;
    QStringList m_started;
    QString m_error;
};

class AppSession {
public:
    struct Options {
        QString appBinary;          // the test variant of quorval (or a program without the hook)
        QString devDaemonBinary;    // quorval-dev-daemon
        QSize screen{1280, 800};
        QProcessEnvironment extraEnvironment; // e.g. QT_QUICK_BACKEND for the bench
    };

    explicit AppSession(Options options);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    // Xvfb, then the development daemon on a free port of 127.0.0.1, whose
    // address goes into a fresh preferences file under a private
    // XDG_CONFIG_HOME. False (with error()) when either does not come up.
    bool startStack();
    // Starts the application; `startNs` is the monotonic time just before
    // the process was created.
    bool startApp();

    // One hook command and its answer (empty on time-out or exit).
    QByteArray ask(const QByteArray& command, int timeoutMs = 10000);
    // Waits (polling the hook) until the router shows `location`.
    bool waitForLocation(const QString& location, int timeoutMs);
    // Waits until the item exists on the top page; its rectangle on screen.
    std::optional<QRect> waitForItem(const QString& objectName, int timeoutMs);
    // Likewise, once the item stands still (the same place on two frames in
    // a row): a page that moves in on a loaded machine is not clicked beside.
    std::optional<QRect> waitForSettledItem(const QString& objectName, int timeoutMs);
    // Waits until the item's property reads `value`.
    bool waitForProperty(const QString& objectName, const QString& property, const QString& value,
                         int timeoutMs);
    // Waits until the next frame of the window has been shown.
    bool waitForFrame(int timeoutMs = 10000);
    // Waits for the first-frame report alone: for a program without the
    // hook (the shipped one, the bare Qt Quick one of the benchmark).
    bool waitForFirstFrame(int timeoutMs);

    // Real input: a click in the middle of the item, typed text, a key.
    bool click(const QString& objectName, int timeoutMs = 10000);
    bool type(const QString& text);
    bool key(const QString& keyName);
    // A key typed into the top-level window whose title starts with
    // `title` (a dialog of the desktop's own, which the hook cannot see).
    bool keyToWindow(const QString& title, const QString& keyName, int timeoutMs = 10000);
    // Waits until a top-level window whose title starts with `title` is shown
    // (one of another process, such as the print helper's dialog).
    bool waitForWindow(const QString& title, int timeoutMs = 10000);
    // Turns the mouse wheel `notches` times downwards over the item.
    bool scroll(const QString& objectName, int notches, int timeoutMs = 10000);
    // Clicks a text field, selects what it holds, types `text` in its place
    // and waits until the field reads it.
    bool fill(const QString& objectName, const QString& text, int timeoutMs);
    // An X11 capture of the whole screen into `path` (PNG).
    bool screenshot(const QString& path);

    // The steps of a first run, from the screen each starts on: the
    // onboarding's four pages turned by its main button, which on the last
    // page leads to the login screen.
    bool finishOnboarding(int timeoutMs);
    // On the login screen: switches to account creation, fills the form,
    // accepts the terms and creates the account, which leads to the shell.
    bool signUp(const QString& email, const QString& password, int timeoutMs);

    // The first frame as the hook reported it: nanoseconds after the process
    // was created, and the location it showed.
    std::optional<qint64> firstFrameAfterStartNs() const;
    QString firstFrameLocation() const { return m_firstFrameLocation; }
    // VmHWM of the application, in KiB (0 when unknown).
    qint64 peakResidentKib() const;

    // The methods of the frames the development daemon received so far, in
    // order ("auth.identify", "ping" ...).
    QStringList daemonMethods() const;

    // Ends the application through its hook and waits for it.
    bool quitApp(int timeoutMs = 10000);
    // Stops the application by its process id: a program without the hook.
    void stopApp();
    // The application's standard error so far.
    QString appLog() const { return QString::fromUtf8(m_appErr); }
    // Lines of it that are Qt warnings, errors or QML diagnostics.
    QStringList appProblems() const;
    QString error() const { return m_error; }

private:
    // The French letters and marks on keys of their own (french_keymap.h).
    bool bindFrenchLetters();
    QString daemonFrameLog() const;
    bool run(const QString& program, const QStringList& args, int timeoutMs = 10000);
    void drainAppOutput();
    void stop(std::unique_ptr<QProcess>& process);

    Options m_options;
    QTemporaryDir m_scratch;
    QString m_display;
    quint16 m_daemonPort = 0;
    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_daemon;
    std::unique_ptr<QProcess> m_app;
    QByteArray m_appOut;  // not yet consumed answers
    QByteArray m_appErr;
    qint64 m_startNs = 0;
    std::optional<qint64> m_firstFrameNs;
    QString m_firstFrameLocation;
    QString m_error;
};
