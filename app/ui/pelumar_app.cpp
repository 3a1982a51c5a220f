/*
 * Builds the application's screen tree and runs it through startup. The constructor wires the
 * shared router to the account state and prepares the QML engine; start() then loads the window,
 * installs the file dialogs and begins focus watching, in that order because the later steps need
 * the window. Work the first frame does not need goes through afterFirstFrame(), which waits for a
 * frame or a timeout, whichever comes first.
 */
#include "pelumar_app.h"

#include "core/log.h"
#include "core/platform/desktop_file_dialogs.h"
#include "core/timing.h"
#include "ui/quick_file_dialogs.h"
#include "ui/theme.h"
#include "ui/window_setup.h"

#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <utility>

PelumarApp::PelumarApp(Router::RedirectSource accountState, QObject* accountNotifier,
                       FocusObserver::Sink focusSink, QObject* parent)
    : QObject(parent), m_focus(std::move(focusSink))
{
    Router& router = Router::instance();
    router.setRedirectSource(std::move(accountState));
    if (accountNotifier)
        connect(accountNotifier, SIGNAL(changed()), &router, SLOT(refresh()));
    m_engine.addImportPath(QStringLiteral("qrc:/"));
}

PelumarApp::~PelumarApp()
{
    m_focus.stop();
    // The installed dialogs were built on the engine and the window, so they go before m_engine is
    // destroyed with the other members.
    FileDialogs::setInstance(nullptr);
}

bool PelumarApp::start()
{
    Theme::registerFonts(Theme::Faces::FirstFrame);
    m_engine.load(QUrl(QStringLiteral("qrc:/Quorval/PelumarApp.qml")));
    const auto roots = m_engine.rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    if (!m_window) {
        Log::line(u"PelumarApp", QStringLiteral("Fenêtre introuvable"));
        return false;
    }
    WindowSetup::apply(*m_window);
    // The desktop's dialogs; the application's own where it has none.
    FileDialogs::setInstance(std::make_unique<DesktopFileDialogs>(
        m_window, std::make_unique<QuickFileDialogs>(m_engine, *m_window)));
    m_focus.start();
    afterFirstFrame([window = m_window] {
        Theme::registerFonts(Theme::Faces::All);
        if (window)
            window->setProperty("firstFrameShown", true);
    });
    return true;
}

void PelumarApp::afterFirstFrame(std::function<void()> work)
{
    if (!m_window)
        return;
    struct Pending {
        std::function<void()> work;
        QMetaObject::Connection frames;
    };
    // Both copies of `run`, the frame's and the timer's, share this state, so whichever comes
    // second finds `work` empty and returns.
    auto pending = std::make_shared<Pending>(Pending{std::move(work), {}});
    const auto run = [pending] {
        if (!pending->work)
            return;
        QObject::disconnect(pending->frames);
        // `work` is emptied before it is called, so a nested call cannot run it twice.
        std::exchange(pending->work, nullptr)();
    };
    // frameSwapped may come from the render thread: queued to the window's.
    pending->frames =
        connect(m_window, &QQuickWindow::frameSwapped, m_window, run, Qt::QueuedConnection);
    // The window is the context of both paths: if it is destroyed first, `work` is dropped without
    // running.
    QTimer::singleShot(Timing::scaled(kFirstFrameAtTheLatest), m_window, run);
}
