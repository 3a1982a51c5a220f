// The desktop window manager's attribute call, behind a pointer: wine does not
// draw title bars, so tests watch what the title bar is told instead.
#pragma once

#include <windows.h>

using WindowAttributeSetter = HRESULT(WINAPI*)(HWND window, DWORD attribute, LPCVOID value,
                                               DWORD size);

// DwmSetWindowAttribute unless a test replaced it.
extern WindowAttributeSetter setWindowAttribute;
