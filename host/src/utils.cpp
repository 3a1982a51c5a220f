/*
 * Sets up console output and turns the UTF-16 command line into UTF-8 strings.
 */
#include "utils.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <io.h>
#include <iostream>

#include "quorval_engine.h"

void createConsole() {
  // Fails when the process already has a console; the streams are then left alone.
  if (!AllocConsole()) return;
  if (!std::freopen("CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
  if (!std::freopen("CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
  std::ios::sync_with_stdio();
  QvEngineResyncOutputStreams();
}

std::vector<std::string> commandLineArgumentsUtf8() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return {};
  std::vector<std::string> result;
  // Starts at 1 to skip the program name. An argument that cannot be converted still takes its
  // place as an empty string, so later ones keep their positions.
  for (int i = 1; i < count; ++i) result.push_back(wideToUtf8(arguments[i]));
  LocalFree(arguments);
  return result;
}

std::string wideToUtf8(const wchar_t* text) {
  if (!text) return {};
  // The -1 makes the count include the terminator, which is taken off again: U+00E9 gives 3 - 1 =
  // 2 bytes. Invalid text gives 0 - 1 = -1 and so an empty result.
  const int targetLength =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr) -
      1;
  if (targetLength <= 0) return {};
  std::string result(static_cast<size_t>(targetLength), '\0');
  const int converted =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, static_cast<int>(std::wcslen(text)),
                          result.data(), targetLength, nullptr, nullptr);
  if (converted == 0) return {};
  return result;
}
