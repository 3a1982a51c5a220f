/*
 * Appends each log line to the file that the settings name at that moment, and turns text into
 * forms that fit on such a line. A file that cannot be opened drops the line without telling the
 * caller.
 */
#include "call_log.h"

#include <windows.h>

#include "stand_in_settings.h"

void CallLog::write(const std::string& line) {
  const std::wstring path = StandInSettings::current().logPath;
  if (path.empty()) return;
  // Opened per line in append mode, so that the test process and the program
  // it starts can share one log.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  // The first call only measures; since the length is passed explicitly, no terminator is counted
  // or written.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

std::string toHex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Unsigned, so that bytes from 0x80 up still give an index of 0 to 15: 0xe9 becomes "e9".
  for (unsigned char byte : bytes) {
    hex += digits[byte >> 4];
    hex += digits[byte & 0x0f];
  }
  return hex;
}
