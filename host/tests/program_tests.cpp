// The built program, started as a user would start it.
#include <windows.h>

#include <string>
#include <vector>

#include "check.h"
#include "test_support.h"
#include "win32_window.h"

namespace {

// Generous: only reached when the program hangs.
constexpr DWORD kHangGuardMs = 60000;

// What one run of the program showed. The defaults describe a program that never started, so a
// test that expects a window or an exit code of 0 fails on them.
struct Run {
  bool started = false;
  bool timedOut = false;
  bool shown = false;
  RECT windowRect{};
  DWORD exitCode = STILL_ACTIVE;
};

// Carries the process to look for into the EnumWindows callback and the window found back out.
struct FindContext {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK findProgramWindow(HWND window, LPARAM parameter) {
  auto* context = reinterpret_cast<FindContext*>(parameter);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  // Both must match: the class alone could belong to another running copy, the process alone to
  // some other top-level window it owns.
  if (processId == context->processId && std::wstring(className) == kWindowClassName) {
    context->found = window;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

// Keeps a path with spaces together as one argument; quotes inside the text are not escaped.
std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// Starts quorval.exe with the arguments, waits for its window to be drawn,
// closes it like the user would and waits for the process to end.
Run runProgram(const std::wstring& arguments) {
  Run run;
  // The process id keeps test programs running side by side from sharing one event.
  const std::wstring eventName = L"QuorvalHostTestFrame" + std::to_wstring(GetCurrentProcessId());
  // Manual reset, so the event stays set once a frame is drawn, even if that happens before the
  // wait begins.
  HANDLE frameEvent = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
  // Must be in place before CreateProcessW, because the child receives a copy of this environment
  // when it starts.
  ScopedEnvironment frameSetting(L"QUORVAL_ENGINE_FRAME_EVENT", eventName);

  const std::wstring program = programFolder() + L"\\quorval.exe";
  // The quoted program path comes first because the program skips its first argument as its own
  // name. The string is not const, as CreateProcessW may write to the buffer it is given.
  std::wstring commandLine = quoted(program) + (arguments.empty() ? L"" : L" " + arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process);
  if (!run.started) {
    CloseHandle(frameEvent);
    return run;
  }

  HANDLE waitFor[] = {frameEvent, process.hProcess};
  // Also waits for the process, so a program that ends without drawing is noticed at once instead
  // of after the full minute. If both are signalled, the lower index, the frame, is reported.
  DWORD woken = WaitForMultipleObjects(2, waitFor, FALSE, kHangGuardMs);
  if (woken == WAIT_OBJECT_0) {
    FindContext context{process.dwProcessId, nullptr};
    EnumWindows(&findProgramWindow, reinterpret_cast<LPARAM>(&context));
    if (context.found) {
      run.shown = IsWindowVisible(context.found);
      GetWindowRect(context.found, &run.windowRect);
      // Posted, not sent, so the test does not block on the program. Default handling of WM_CLOSE
      // destroys the window, which posts WM_QUIT and ends the message loop.
      PostMessageW(context.found, WM_CLOSE, 0, 0);
    }
  }
  if (WaitForSingleObject(process.hProcess, kHangGuardMs) == WAIT_TIMEOUT) {
    // Noted before the process is ended by force, so a hang can be told from a program that chose
    // its own exit code.
    run.timedOut = true;
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(frameEvent);
  return run;
}

// Reads one name=value field of a log line: in "engine_create argc=2 argv=61,62" the name argc
// gives "2". The value ends at the next space or at the end of the line.
std::string field(const std::string& line, const std::string& name) {
  // The leading space keeps a name from matching the tail of a longer one.
  const std::string key = " " + name + "=";
  size_t start = line.find(key);
  // Differs from an empty value, so a field that is absent does not pass for one that is blank.
  if (start == std::string::npos) return "<missing>";
  start += key.size();
  size_t end = line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

HOST_TEST(program, hands_its_arguments_to_the_engine_as_utf8) {
  struct Case {
    const char* name;
    std::wstring arguments;
    std::string argc;
    std::string argv;  // hexadecimal UTF-8 bytes, comma-separated
  };
  // Each argument becomes its UTF-8 bytes: a is 61, and U+00E9 is c3a9. The quoted empty argument
  // and the unpaired surrogate, which has no UTF-8 form, both become empty strings, so three
  // arguments read "c3a9,,".
  const Case cases[] = {
      {"no arguments", L"", "0", ""},
      {"a and b", L"a b", "2", "61,62"},
      {"accent, empty and unpaired surrogate", std::wstring(L"\u00e9 \"\" ") + wchar_t(0xD800),
       "3", "c3a9,,"},
  };
  for (const Case& c : cases) {
    EngineLog log;
    Run run = runProgram(c.arguments);
    check.that(run.started, std::string("started with ") + c.name);
    check.that(run.shown, std::string("window shown with ") + c.name);
    check.that(!run.timedOut, std::string("ended after closing with ") + c.name);
    check.equal(run.exitCode, 0u, std::string("exit code with ") + c.name);
    const auto created = log.linesStartingWith("engine_create");
    // Without exactly one line, created[0] might not exist, so the field checks are skipped and
    // the next case runs.
    if (!check.equal(created.size(), 1u, std::string("engines with ") + c.name)) continue;
    check.equal(field(created[0], "argc"), c.argc, std::string("argc with ") + c.name);
    check.equal(field(created[0], "argv"), c.argv, std::string("argv with ") + c.name);
  }
}

HOST_TEST(program, opens_its_window_and_describes_the_project) {
  ScopedEnvironment dpi(L"QUORVAL_ENGINE_DPI", L"144");
  EngineLog log;
  Run run = runProgram(L"");
  check.that(run.shown, "window shown");
  // The factor is 144 / 96 = 1.5: the origin 10 becomes 15, and 1280 by 800 becomes 1920 by 1200.
  // This is the outer size, borders and title bar included.
  check.equal(run.windowRect, RECT{15, 15, 15 + 1920, 15 + 1200}, "window at 144 DPI");
  check.equal(run.exitCode, 0u, "exit code");
  const auto created = log.linesStartingWith("engine_create");
  if (!check.equal(created.size(), 1u, "engines")) return;
  // Relative project paths come back resolved against the program's folder.
  const std::string data = utf8(programFolder()) + "\\data\\";
  check.equal(field(created[0], "assets"), data + "assets", "assets path");
  check.equal(field(created[0], "icu"), data + "icudtl.dat", "ICU data path");
  check.equal(field(created[0], "aot"), data + "app.so", "application code path");
  check.equal(field(created[0], "entrypoint"), "", "entry point");
  check.equal(field(created[0], "options"), "0,0", "engine options");
}

HOST_TEST(program, exits_with_1_when_the_engine_refuses_the_view) {
  // Without a view onCreated returns false, createWindow fails and wWinMain returns 1 before its
  // message loop.
  ScopedEnvironment refuse(L"QUORVAL_ENGINE_REFUSE_VIEW", L"1");
  EngineLog log;
  Run run = runProgram(L"");
  check.that(run.started && !run.timedOut, "ended by itself");
  check.equal(run.exitCode, 1u, "exit code");
  check.equal(log.linesStartingWith("next_frame_callback").size(), 0u, "frame callbacks");
  // The controller was created although its view was refused, and must still be released exactly
  // once as the window object goes.
  check.equal(log.linesStartingWith("controller_destroy").size(), 1u, "controller releases");
}
