// The stand-in's view: a real child window that paints a plain surface and
// "draws a frame" when a redraw is asked for.
#pragma once

#include <windows.h>

#include <functional>

class ViewWindow {
 public:
  // onFrame runs each time a frame has been drawn.
  ViewWindow(int width, int height, std::function<void()> onFrame);
  ~ViewWindow();
  ViewWindow(const ViewWindow&) = delete;
  ViewWindow& operator=(const ViewWindow&) = delete;

  HWND handle() const { return _handle; }
  // Draws a frame from the message queue, as a render thread would report it.
  void scheduleFrame();

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND _handle = nullptr;
  std::function<void()> _onFrame;
};
