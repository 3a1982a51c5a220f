#pragma once
// Tells the notifications whether the window has the focus: true while the
// application is active, false in every other state (inactive, hidden,
// suspended). Registered by the root when its window is shown.

#include <QMetaObject>
#include <QObject>
#include <functional>

class FocusObserver : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(bool focused)>;

    explicit FocusObserver(Sink sink, QObject* parent = nullptr);
    ~FocusObserver() override;

    // Starts following the application state; the current state is
    // reported at once, so the flag is right before the first change.
    void start();
    void stop();
    bool isStarted() const { return bool(m_connection); }

    static bool isFocused(Qt::ApplicationState state) { return state == Qt::ApplicationActive; }

private:
    Sink m_sink;
    QMetaObject::Connection m_connection;
};
