#pragma once
// The root of the screen tree: wires the router's redirect to the account
// state, loads the window (PelumarApp.qml), places and shows it, registers
// the focus observer once the window is shown, and runs what waits for the
// window's first frame.

#include "ui/focus_observer.h"
#include "ui/router.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <QQuickWindow>

#include <chrono>
#include <functional>

class PelumarApp : public QObject {
    Q_OBJECT
public:
    // `accountState` gives the redirect its inputs; `accountNotifier`'s
    // changed() re-runs the redirect; `focusSink` receives the focus flag.
    PelumarApp(Router::RedirectSource accountState, QObject* accountNotifier,
               FocusObserver::Sink focusSink, QObject* parent = nullptr);
    ~PelumarApp() override;

    // Loads and shows the window; false when the window could not be built.
    // What the loading screen's first frame does not need waits until that
    // frame is shown: the font faces it does not draw, and the reading of
    // its logo (the window's `firstFrameShown`).
    bool start();

    // Runs `work` once, on the GUI thread, after the window's first frame,
    // or `kFirstFrameAtTheLatest` after start() when no frame comes (a
    // window never exposed). Call it after start().
    void afterFirstFrame(std::function<void()> work);
    static constexpr std::chrono::milliseconds kFirstFrameAtTheLatest{500};

    QQmlApplicationEngine& engine() { return m_engine; }
    QQuickWindow* window() const { return m_window; }
    FocusObserver& focusObserver() { return m_focus; }

private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    FocusObserver m_focus;
};
