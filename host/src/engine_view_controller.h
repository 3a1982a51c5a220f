// Owns one view controller of the engine (and with it the engine and its
// view) and is the host's only way into the embedding interface.
#pragma once

#include <windows.h>

#include <optional>

#include "engine_project.h"
#include "quorval_engine.h"

class EngineViewController {
 public:
  // width and height are physical pixels.
  EngineViewController(int width, int height, const EngineProject& project);
  ~EngineViewController();
  EngineViewController(const EngineViewController&) = delete;
  EngineViewController& operator=(const EngineViewController&) = delete;

  QvEngineRef engine() const;
  QvViewRef view() const;
  HWND viewWindow() const;

  // The engine's answer when it takes the message over, otherwise nothing.
  std::optional<LRESULT> handleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam);
  void reloadSystemFonts();
  void setNextFrameCallback(QvFrameCallback callback, void* userData);
  void forceRedraw();

 private:
  QvViewControllerRef _controller = nullptr;
};
