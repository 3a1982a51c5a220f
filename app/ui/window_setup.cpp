/*
 * Settles the window's flags, state, size, screen and position first and shows it last, so that it
 * appears already in place.
 */
#include "window_setup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace WindowSetup {

void apply(QWindow& window, QPoint pointer)
{
    // Flags not named here are kept.
    window.setFlags((window.flags() & ~Qt::FramelessWindowHint) | Qt::Window
                    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                    | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    window.setWindowStates(Qt::WindowNoState);
    window.resize(initialSize);

    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the position is left alone. An available area of 1920 × 1040 at the
    // origin has its centre at (959, 519); less (640, 400), the corner lands at (319, 119).
    if (screen) {
        window.setScreen(screen);
        const QRect area = screen->availableGeometry();
        window.setPosition(area.center() - QPoint(initialSize.width() / 2, initialSize.height() / 2));
    }
    window.setMinimumSize(minimumSize);
    window.setTitle(QStringLiteral("QUORVAL"));

    window.show();
    window.requestActivate();
}

void apply(QWindow& window)
{
    // Global coordinates, as screenAt() expects.
    apply(window, QCursor::pos());
}

} // namespace WindowSetup
