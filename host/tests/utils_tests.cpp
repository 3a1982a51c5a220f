/*
 * Compares wideToUtf8 with exact bytes, from null and empty text up to a surrogate pair.
 */
#include "check.h"
#include "test_support.h"
#include "utils.h"

HOST_TEST(utils, wide_to_utf8) {
  struct Case {
    const char* name;
    const wchar_t* text;
    std::string expected;
  };
  // Half a surrogate pair has no UTF-8 form, and the whole text is then given up: the result lacks
  // even the a and b.
  const wchar_t loneHigh[] = {L'a', 0xD800, L'b', 0};
  const wchar_t loneLow[] = {0xDC00, 0};
  const wchar_t pair[] = {0xD83D, 0xDE00, 0};  // U+1F600
  const Case cases[] = {
      {"no text", nullptr, ""},
      {"empty text", L"", ""},
      {"ASCII", L"ab", "ab"},
      {"accented", L"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
      {"euro sign", L"12\u00a0\u20ac", "12\xc2\xa0\xe2\x82\xac"},
      {"surrogate pair", pair, "\xf0\x9f\x98\x80"},
      {"unpaired high surrogate", loneHigh, ""},
      {"unpaired low surrogate", loneLow, ""},
  };
  for (const Case& c : cases) check.equal(wideToUtf8(c.text), c.expected, c.name);
}
