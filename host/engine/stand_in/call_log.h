// One line per call the stand-in engine receives, appended to the file the
// tests name; nothing is written when they name none.
#pragma once

#include <string>

class CallLog {
 public:
  static void write(const std::string& line);
};

std::string toUtf8(const std::wstring& text);
// Lower-case hexadecimal of the bytes of a text, two digits per byte.
std::string toHex(const std::string& bytes);
