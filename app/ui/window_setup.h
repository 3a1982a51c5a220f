#pragma once
// The main window's placement at start-up: a normal window (never full
// screen, maximised or minimised) of 1280 × 800, centred on the screen under
// the mouse pointer (the primary screen when none is), at least 400 × 300,
// titled "QUORVAL", then shown and given the keyboard focus.

#include <QPoint>
#include <QSize>

class QWindow;

namespace WindowSetup {

inline constexpr QSize initialSize{1280, 800};
inline constexpr QSize minimumSize{400, 300};

void apply(QWindow& window, QPoint pointer);
void apply(QWindow& window);  // with the current mouse position

} // namespace WindowSetup
