// What the host tests share: the stand-in engine's settings and call log,
// draining the message queue, and window geometry.
#pragma once

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Sets an environment variable (read by the stand-in engine) for a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::wstring _name;
  std::optional<std::wstring> _previous;
};

// A fresh call log of the stand-in engine, removed at the end of the scope.
class EngineLog {
 public:
  EngineLog();
  ~EngineLog();
  std::vector<std::string> lines() const;
  // The lines that start with prefix, in order.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const;
  // Index of the first line starting with prefix, or -1.
  int indexOf(const std::string& prefix) const;

 private:
  std::wstring _path;
  std::optional<ScopedEnvironment> _setting;
};

// Handles every message waiting for this thread, including the ones that
// handling them posts.
void pumpMessages();

RECT windowRect(HWND window);
// The child's rectangle in its parent's client coordinates.
RECT childRect(HWND child);
bool operator==(const RECT& a, const RECT& b);
std::ostream& operator<<(std::ostream& out, const RECT& rect);

bool hostWindowClassRegistered();
std::wstring programFolder();
std::string utf8(const std::wstring& text);
