// A top-level window of the host: registers its window class, sizes itself
// for the monitor's DPI, keeps one child window over its client area and
// follows the user's light or dark setting for the title bar.
#pragma once

#include <windows.h>

#include <string>

// The host's window class; not shown to the user.
inline constexpr wchar_t kWindowClassName[] = L"QUORVAL_HOST_WINDOW";

class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // origin and size are logical pixels (96 DPI). The window stays hidden.
  bool createWindow(const std::wstring& title, const Point& origin, const Size& size);
  void destroyWindow();
  RECT clientArea();
  void setContent(HWND content);
  void setQuitOnClose(bool quit);
  bool show();

  // Dark title bar when the user's applications use the dark theme.
  static void applyTitleBarTheme(HWND window);

 protected:
  virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool onCreated();
  virtual void onDestroyed();

  bool quitOnClose = false;
  HWND windowHandle = nullptr;
  HWND childContent = nullptr;

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
};
