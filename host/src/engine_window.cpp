/*
 * Puts the engine's view into a host window and keeps that window hidden until a frame exists.
 * Creating the window leads to onCreated, which starts the engine, registers the plugins, adopts
 * the view and asks for a redraw; the frame callback then shows the window. Messages pass through
 * the engine before the base class sees them.
 */
#include "engine_window.h"

#include <cstdio>

#include "plugin_registrant.h"

EngineWindow::EngineWindow(const EngineProject& project) : project(project) {}

EngineWindow::~EngineWindow() {
  // The engine goes before the window it draws into.
  viewController.reset();
}

bool EngineWindow::onCreated() {
  if (!Win32Window::onCreated()) return false;

  const RECT frame = clientArea();
  viewController = std::make_unique<EngineViewController>(frame.right - frame.left,
                                                          frame.bottom - frame.top, project);
  // Returning false makes createWindow fail; the controller stays owned here until the window
  // object is destroyed or its window goes.
  if (!viewController->engine() || !viewController->view()) {
    std::fprintf(stderr, "[EngineWindow] the engine could not start its view\n");
    return false;
  }

  registerPlugins(viewController->engine());
  setContent(viewController->viewWindow());
  // Shown only once there is something to see.
  viewController->setNextFrameCallback(&EngineWindow::showOnFirstFrame, this);
  // Comes after the callback is set, or the frame that should show the window could pass
  // unnoticed.
  viewController->forceRedraw();
  return true;
}

void EngineWindow::onDestroyed() { viewController.reset(); }

LRESULT EngineWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // There is no controller while CreateWindowExW sends its first messages, nor after onDestroyed.
  if (viewController) {
    if (auto result = viewController->handleTopLevelWindowProc(window, message, wparam, lparam)) {
      return *result;
    }
  }
  if (message == WM_FONTCHANGE && viewController) viewController->reloadSystemFonts();
  return Win32Window::handleMessage(window, message, wparam, lparam);
}

void EngineWindow::showOnFirstFrame(void* window) { static_cast<EngineWindow*>(window)->show(); }
