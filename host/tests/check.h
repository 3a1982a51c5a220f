// A small test runner for the host: tests register under a group, the
// program runs one group (or all) and prints one line per test and a summary.
#pragma once

#include <sstream>
#include <string>
#include <vector>

class Check {
 public:
  // Records a failure with its description when the condition is false.
  bool that(bool condition, const std::string& what) {
    if (!condition) _failures.push_back(what);
    return condition;
  }
  template <typename A, typename B>
  bool equal(const A& actual, const B& expected, const std::string& what) {
    if (actual == expected) return true;
    std::ostringstream text;
    text << what << ": got " << actual << ", expected " << expected;
    _failures.push_back(text.str());
    return false;
  }
  const std::vector<std::string>& failures() const { return _failures; }

 private:
  std::vector<std::string> _failures;
};

struct TestCase {
  const char* group;
  const char* name;
  void (*run)(Check& check);
};

std::vector<TestCase>& registeredTests();

struct TestRegistration {
  TestRegistration(const char* group, const char* name, void (*run)(Check&)) {
    registeredTests().push_back({group, name, run});
  }
};

#define HOST_TEST(group, name)                                                    \
  static void group##_##name(Check& check);                                      \
  static const TestRegistration group##_##name##_registration(#group, #name,     \
                                                              &group##_##name);  \
  static void group##_##name(Check& check)
