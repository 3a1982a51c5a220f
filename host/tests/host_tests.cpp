// Runs the host's tests of one group (the first argument), or of all groups.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "check.h"

std::vector<TestCase>& registeredTests() {
  // A local static exists from the first call on, so registrations made while other source files
  // initialise their globals cannot come too early.
  static std::vector<TestCase> tests;
  return tests;
}

int main(int argc, char** argv) {
  const char* group = argc > 1 ? argv[1] : nullptr;
  int passed = 0;
  int failed = 0;
  for (const TestCase& test : registeredTests()) {
    if (group && std::strcmp(group, test.group) != 0) continue;
    // A fresh Check per test keeps one test's failures out of the next.
    Check check;
    try {
      test.run(check);
    } catch (const std::exception& error) {
      check.that(false, std::string("exception: ") + error.what());
    }
    if (check.failures().empty()) {
      ++passed;
      std::printf("PASS %s/%s\n", test.group, test.name);
    } else {
      ++failed;
      std::printf("FAIL %s/%s\n", test.group, test.name);
      for (const auto& failure : check.failures()) std::printf("  %s\n", failure.c_str());
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // Requires at least one pass, so a misspelt group name, which runs nothing, gives 1 instead of
  // success.
  return failed == 0 && passed > 0 ? 0 : 1;
}
