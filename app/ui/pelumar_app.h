#pragma once
// The root of the screen tree: wires the router's redirect to the account
// state, loads the window (PelumarApp.qml), places and shows it, and
// registers the focus observer once the window is shown.

#include "ui/focus_observer.h"
#include "ui/router.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <QQuickWindow>

class PelumarApp : public QObject {
    Q_OBJECT
public:
    // `accountState` gives the redirect its inputs; `accountNotifier`'s
    // changed() re-runs the redirect; `focusSink` receives the focus flag.
    PelumarApp(Router::RedirectSource accountState, QObject* accountNotifier,
               FocusObserver::Sink focusSink, QObject* parent = nullptr);
    ~PelumarApp() override;

    // Loads and shows the window; false when the window could not be built.
    bool start();

    QQmlApplicationEngine& engine() { return m_engine; }
    QQuickWindow* window() const { return m_window; }
    FocusObserver& focusObserver() { return m_focus; }

private:
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    FocusObserver m_focus;
};
