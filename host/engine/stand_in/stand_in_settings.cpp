/*
 * Builds a fresh snapshot of the settings from environment variables on each call and keeps
 * nothing between calls. Unset or unreadable values leave a setting at its default.
 */
#include "stand_in_settings.h"

#include <cwchar>

namespace {

std::wstring environmentValue(const wchar_t* name) {
  // With no buffer the size includes the terminator, while the second call returns the length
  // without it: "abc" gives 4, then 3, and the resize drops the extra character.
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  DWORD written = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(written);
  return value;
}

// Accepts decimal and 0x-prefixed hexadecimal numbers.
std::optional<long long> parseNumber(const std::wstring& text) {
  if (text.empty()) return std::nullopt;
  wchar_t* end = nullptr;
  long long value = std::wcstoll(text.c_str(), &end, 0);
  // Rejects text without digits and text with anything after the number, such as "96x".
  if (end == text.c_str() || *end != L'\0') return std::nullopt;
  return value;
}

}  // namespace

StandInSettings StandInSettings::current() {
  StandInSettings settings;
  settings.logPath = environmentValue(L"QUORVAL_ENGINE_LOG");
  if (auto dpi = parseNumber(environmentValue(L"QUORVAL_ENGINE_DPI")); dpi && *dpi > 0) {
    settings.dpi = static_cast<UINT>(*dpi);
  }
  settings.refuseView = environmentValue(L"QUORVAL_ENGINE_REFUSE_VIEW") == L"1";
  settings.neverDraw = environmentValue(L"QUORVAL_ENGINE_FIRST_FRAME") == L"never";
  std::wstring claim = environmentValue(L"QUORVAL_ENGINE_CLAIM");
  // Both halves must be numbers or nothing is claimed: "0x10:0" claims message 16 with result 0.
  if (size_t colon = claim.find(L':'); colon != std::wstring::npos) {
    auto message = parseNumber(claim.substr(0, colon));
    auto result = parseNumber(claim.substr(colon + 1));
    if (message && result) {
      settings.claim = ClaimedMessage{static_cast<UINT>(*message), static_cast<LRESULT>(*result)};
    }
  }
  settings.frameEventName = environmentValue(L"QUORVAL_ENGINE_FRAME_EVENT");
  return settings;
}
