/*
 * Starts the program: builds the project from the data folder and the command line, opens the
 * window and pumps messages until it closes.
 */
#include <windows.h>
#include <objbase.h>

#include <utility>

#include "engine_project.h"
#include "engine_window.h"
#include "utils.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // A console only when started from one, or under a debugger outside one.
  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) createConsole();

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  EngineProject project(L"data");
  project.entrypointArguments = commandLineArgumentsUtf8();

  EngineWindow window(project);
  if (!window.createWindow(L"QUORVAL", Win32Window::Point{10, 10}, Win32Window::Size{1280, 800})) {
    return 1;
  }
  window.setQuitOnClose(true);

  MSG message;
  // The null window filter also fetches messages for the engine's child view; WM_QUIT, posted when
  // the window is destroyed, ends the loop.
  while (GetMessageW(&message, nullptr, 0, 0)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  CoUninitialize();
  return 0;
}
