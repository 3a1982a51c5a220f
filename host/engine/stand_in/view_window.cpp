/*
 * Provides the child window that serves as the engine's view and turns redraw requests into frame
 * reports. A request is posted to the window, whose procedure then marks it for painting and calls
 * the function given to the constructor. The procedure finds its object through the window's user
 * data, which is set during creation and cleared before destruction.
 */
#include "view_window.h"

namespace {

constexpr wchar_t kViewClassName[] = L"QuorvalStandInEngineView";
constexpr UINT kDrawFrameMessage = WM_APP + 0x51;
constexpr COLORREF kSurfaceColour = RGB(0xfb, 0xf8, 0xff);

HMODULE thisModule() {
  HMODULE module = nullptr;
  // Looked up by the address of a function in this module, since a null name would give the
  // program's own module. The reference count is left alone, so there is nothing to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

void registerViewClass(WNDPROC windowProc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = thisModule();
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kViewClassName;
  // A failed registration leaves the flag false, so the next window tries again.
  registered = RegisterClassW(&windowClass) != 0;
}

}  // namespace

ViewWindow::ViewWindow(int width, int height, std::function<void()> onFrame)
    : _onFrame(std::move(onFrame)) {
  registerViewClass(&ViewWindow::windowProc);
  // Parked under the message-only window until the host adopts it.
  _handle = CreateWindowExW(0, kViewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                            width, height, HWND_MESSAGE, nullptr, thisModule(), this);
}

ViewWindow::~ViewWindow() {
  if (_handle) {
    // Messages sent during DestroyWindow then find no object and cannot reach the frame callback.
    SetWindowLongPtrW(_handle, GWLP_USERDATA, 0);
    DestroyWindow(_handle);
  }
}

void ViewWindow::scheduleFrame() {
  if (_handle) PostMessageW(_handle, kDrawFrameMessage, 0, 0);
}

LRESULT CALLBACK ViewWindow::windowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    // WM_NCCREATE arrives while CreateWindowExW is still running, so later messages already find
    // the object, even before _handle is assigned.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* view = reinterpret_cast<ViewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kDrawFrameMessage:
      InvalidateRect(window, nullptr, FALSE);
      if (view && view->_onFrame) view->_onFrame();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH brush = CreateSolidBrush(kSurfaceColour);
      FillRect(dc, &paint.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background is erased, because WM_PAINT fills the whole invalid area itself;
      // this avoids flicker.
      return 1;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}
