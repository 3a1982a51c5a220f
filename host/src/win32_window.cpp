/*
 * Implements the native window beneath the host. createWindow registers the shared class, scales
 * the logical rectangle and passes the object to Windows; windowProc stores that pointer with the
 * window and routes later messages to the virtual handleMessage. Derived classes join in through
 * onCreated and onDestroyed. A count of living objects decides when the window class is given up.
 */
#include "win32_window.h"

#include <cstdio>

#include "quorval_engine.h"
#include "resource.h"
#include "window_attribute.h"

namespace {

constexpr DWORD kImmersiveDarkModeAttribute = 20;
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kLightThemeValue[] = L"AppsUseLightTheme";

// Counts Win32Window objects, not open windows: an object whose window is closed still holds the
// class.
int activeWindowCount = 0;

// Drops the fraction: 10 at a factor of 1.25 is 12.5 and becomes 12.
int scaled(int logical, double scaleFactor) { return static_cast<int>(logical * scaleFactor); }

// Per-monitor DPI awareness asks windows to opt in to scaled title bars and
// borders; older systems lack the call.
void enableNonClientDpiScaling(HWND window) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);
  // Looked up at run time, since a direct import would stop the program from loading where the
  // function is missing.
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  FreeLibrary(user32);
}

}  // namespace

// The host's window class, registered on first use and kept until the
// process ends.
class WindowClassRegistration {
 public:
  static WindowClassRegistration& instance() {
    // Never deleted, so it is still usable by a window destroyed during static destruction.
    static WindowClassRegistration* registration = new WindowClassRegistration;
    return *registration;
  }

  const wchar_t* className(WNDPROC windowProc) {
    if (!classRegistered) {
      WNDCLASSW windowClass{};
      windowClass.style = CS_HREDRAW | CS_VREDRAW;
      windowClass.lpfnWndProc = windowProc;
      windowClass.cbClsExtra = 0;
      windowClass.cbWndExtra = 0;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
      windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
      // Without a background brush Windows does not erase the client area; the child view is left
      // to cover it.
      windowClass.hbrBackground = nullptr;
      windowClass.lpszMenuName = nullptr;
      windowClass.lpszClassName = kWindowClassName;
      RegisterClassW(&windowClass);
      classRegistered = true;
    }
    return kWindowClassName;
  }

  void unregisterWindowClass() {
    UnregisterClassW(kWindowClassName, nullptr);
    // Lets className register the class again if another window is created later.
    classRegistered = false;
  }

 private:
  bool classRegistered = false;
};

Win32Window::Win32Window() { ++activeWindowCount; }

// The count drops first, so that destroyWindow sees zero when the last object goes. Virtual calls
// made from here no longer reach a derived class, which must therefore release its own parts in
// its own destructor.
Win32Window::~Win32Window() {
  --activeWindowCount;
  destroyWindow();
}

bool Win32Window::createWindow(const std::wstring& title, const Point& origin, const Size& size) {
  // Lets one object be used again: a window it already has is closed before the new one is made.
  destroyWindow();

  const wchar_t* className = WindowClassRegistration::instance().className(&Win32Window::windowProc);

  HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
  // 96 DPI is a factor of 1, so 144 DPI gives 1.5 and a logical width of 1280 becomes 1920 pixels.
  const double scaleFactor = QvGetDpiForMonitor(monitor) / 96.0;

  // The last argument reaches windowProc as lpCreateParams of WM_NCCREATE; it is how the window
  // finds its object.
  HWND window = CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW,
                                scaled(origin.x, scaleFactor), scaled(origin.y, scaleFactor),
                                scaled(size.width, scaleFactor), scaled(size.height, scaleFactor),
                                nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) {
    std::fprintf(stderr, "[Win32Window] CreateWindowExW failed (error %lu)\n", GetLastError());
    return false;
  }

  applyTitleBarTheme(window);
  // When this is false the window already exists; it stays until destroyWindow or the destructor
  // closes it.
  return onCreated();
}

// Runs nested when it closes a live window: DestroyWindow sends WM_DESTROY, whose handler calls
// this again before the outer call continues. onDestroyed must therefore bear repeated calls, and
// also a call without a window, as on the first createWindow.
void Win32Window::destroyWindow() {
  onDestroyed();
  if (windowHandle) {
    DestroyWindow(windowHandle);
    windowHandle = nullptr;
  }
  // The child went down with its parent; its handle may be reused.
  childContent = nullptr;
  if (activeWindowCount == 0) WindowClassRegistration::instance().unregisterWindowClass();
}

RECT Win32Window::clientArea() {
  RECT frame{};
  GetClientRect(windowHandle, &frame);
  return frame;
}

void Win32Window::setContent(HWND content) {
  childContent = content;
  // Must come before the move, because a child's position is measured from its parent's client
  // area.
  SetParent(content, windowHandle);
  RECT frame = clientArea();
  MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
             TRUE);
  SetFocus(childContent);
}

void Win32Window::setQuitOnClose(bool quit) { quitOnClose = quit; }

bool Win32Window::show() { return ShowWindow(windowHandle, SW_SHOWNORMAL); }

void Win32Window::applyTitleBarTheme(HWND window) {
  DWORD lightTheme = 0;
  DWORD size = sizeof lightTheme;
  LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kLightThemeValue,
                                RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  // If the value cannot be read, the title bar keeps its present look.
  if (status != ERROR_SUCCESS) return;
  BOOL darkMode = lightTheme == 0;
  setWindowAttribute(window, kImmersiveDarkModeAttribute, &darkMode, sizeof darkMode);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      // Cleared before destroyWindow so that the nested call does not destroy the same window
      // again.
      windowHandle = nullptr;
      destroyWindow();
      if (quitOnClose) PostQuitMessage(0);
      return 0;

    case WM_DPICHANGED: {
      // Windows suggests a rectangle already scaled for the new DPI. Taking it over changes the
      // size, and the WM_SIZE that follows refits the child.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      if (suggested) {
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }

    case WM_SIZE: {
      if (childContent) {
        RECT frame = clientArea();
        MoveWindow(childContent, frame.left, frame.top, frame.right - frame.left,
                   frame.bottom - frame.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      if (childContent) SetFocus(childContent);
      return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
      // The theme is read again here, so a switch between light and dark shows without a restart.
      applyTitleBarTheme(window);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreated() { return true; }

void Win32Window::onDestroyed() {}

// Messages that arrive before WM_NCCREATE find no stored object and get the default handling.
LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    enableNonClientDpiScaling(window);
    // Set here because CreateWindowExW sends further messages before it returns, and their
    // handlers may need the handle.
    self->windowHandle = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
    return self->handleMessage(window, message, wparam, lparam);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
