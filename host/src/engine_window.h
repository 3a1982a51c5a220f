// The application window: hosts the UI engine's view over its client area and
// lets the engine see every window message first.
#pragma once

#include <memory>

#include "engine_project.h"
#include "engine_view_controller.h"
#include "win32_window.h"

class EngineWindow : public Win32Window {
 public:
  explicit EngineWindow(const EngineProject& project);
  ~EngineWindow() override;

 protected:
  LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool onCreated() override;
  void onDestroyed() override;

  EngineProject project;
  std::unique_ptr<EngineViewController> viewController;

 private:
  static void showOnFirstFrame(void* window);
};
