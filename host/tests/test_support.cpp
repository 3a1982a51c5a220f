/*
 * Gives the host tests a scoped way to set up the engine through environment variables and to read
 * back the calls it logs, with helpers for messages and window geometry. EngineLog points the
 * engine at a new temporary file through a ScopedEnvironment, and its queries read that file
 * afresh on each call, so a test can look at the log while the engine is still in use.
 */
#include "test_support.h"

#include "utils.h"
#include "win32_window.h"

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const std::wstring& value) : _name(name) {
  // The first call counts the terminator and the second does not: for "abc" they return 4 and 3,
  // so the resize trims the extra character. Zero means the variable was not set.
  if (DWORD size = GetEnvironmentVariableW(name, nullptr, 0)) {
    std::wstring previous(size, L'\0');
    previous.resize(GetEnvironmentVariableW(name, previous.data(), size));
    _previous = previous;
  }
  SetEnvironmentVariableW(name, value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  // A null value removes the variable, which puts back the state of one that did not exist before.
  SetEnvironmentVariableW(_name.c_str(), _previous ? _previous->c_str() : nullptr);
}

EngineLog::EngineLog() {
  wchar_t folder[MAX_PATH];
  wchar_t file[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // With 0 as the number, Windows picks an unused name and creates the empty file.
  GetTempFileNameW(folder, L"qvl", 0, file);
  _path = file;
  _setting.emplace(L"QUORVAL_ENGINE_LOG", _path);
}

EngineLog::~EngineLog() {
  _setting.reset();
  DeleteFileW(_path.c_str());
}

std::vector<std::string> EngineLog::lines() const {
  std::string content;
  // Sharing for writing lets the log be read while a writer still has it open.
  HANDLE file = CreateFileW(_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      content.append(buffer, read);
    }
    CloseHandle(file);
  }
  std::vector<std::string> result;
  size_t start = 0;
  // Only lines ended by a newline count: "a\nb" yields just "a".
  for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
    result.push_back(content.substr(start, end - start));
  }
  return result;
}

std::vector<std::string> EngineLog::linesStartingWith(const std::string& prefix) const {
  std::vector<std::string> result;
  for (const auto& line : lines()) {
    if (line.rfind(prefix, 0) == 0) result.push_back(line);
  }
  return result;
}

int EngineLog::indexOf(const std::string& prefix) const {
  const auto all = lines();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  }
  return -1;
}

void pumpMessages() {
  MSG message;
  // This also takes WM_QUIT off the queue, so a test that looks for it must do so before pumping.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

RECT windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT childRect(HWND child) {
  RECT rect = windowRect(child);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::ostream& operator<<(std::ostream& out, const RECT& rect) {
  return out << "(" << rect.left << "," << rect.top << " " << rect.right - rect.left << "x"
             << rect.bottom - rect.top << ")";
}

bool hostWindowClassRegistered() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &windowClass) != 0;
}

std::wstring programFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string utf8(const std::wstring& text) { return wideToUtf8(text.c_str()); }
