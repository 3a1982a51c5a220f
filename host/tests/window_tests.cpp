// The application window in this process, hosting the stand-in engine.
#include <windows.h>

#include <memory>
#include <optional>

#include "check.h"
#include "engine_window.h"
#include "test_support.h"
#include "window_attribute.h"

namespace {

// Opens the protected handles of EngineWindow to the tests and lets them act at the moment between
// the window's creation and the engine's.
class TestWindow : public EngineWindow {
 public:
  TestWindow() : EngineWindow(EngineProject(L"data")) {}

  bool create() { return createWindow(L"QUORVAL", Point{10, 10}, Size{1280, 800}); }
  HWND handle() const { return windowHandle; }
  HWND content() const { return childContent; }
  bool hasController() const { return viewController != nullptr; }

  // Sends WM_FONTCHANGE while the window exists but the engine does not yet.
  bool fontChangeBeforeEngine = false;

 protected:
  bool onCreated() override {
    // SendMessageW returns only once the message is handled, so the handler runs before the base
    // class goes on to its own creation step.
    if (fontChangeBeforeEngine) SendMessageW(windowHandle, WM_FONTCHANGE, 0, 0);
    return EngineWindow::onCreated();
  }
};

// A window created and drawn once, as the program has it after start-up.
std::unique_ptr<TestWindow> shownWindow(Check& check) {
  // The window becomes visible from the first-frame callback, which arrives through the message
  // queue; without pumping, the last check would fail. The window is handed back even when a check
  // failed.
  auto window = std::make_unique<TestWindow>();
  check.that(window->create(), "window created");
  pumpMessages();
  check.that(IsWindowVisible(window->handle()), "window shown after its first frame");
  return window;
}

RECT clientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

struct AttributeCall {
  HWND window;
  DWORD attribute;
  DWORD size;
  BOOL value;
};
// Filled by recordAttribute, which is a plain function and so has no object to keep its calls in.
// Tests clear it before the step they want to count.
std::vector<AttributeCall> attributeCalls;

HRESULT WINAPI recordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  // The value is read only when it has the size of a BOOL. Otherwise -1 is stored, which equals
  // neither TRUE nor FALSE and so fails a comparison with either.
  BOOL flag = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
  attributeCalls.push_back({window, attribute, size, flag});
  return S_OK;
}

// Swaps the global attribute setter for recordAttribute and puts the previous one back at the end
// of the scope. It must exist before the window whose calls are to be seen.
class ScopedAttributeRecorder {
 public:
  ScopedAttributeRecorder() : _previous(setWindowAttribute) {
    attributeCalls.clear();
    setWindowAttribute = &recordAttribute;
  }
  ~ScopedAttributeRecorder() { setWindowAttribute = _previous; }

 private:
  WindowAttributeSetter _previous;
};

constexpr wchar_t kPersonalizeKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

enum class ThemeValue { absent, dword0, dword1, text0 };

void setThemeValue(ThemeValue value) {
  // Deleting first gives each case the same start, whatever type the value had before. For absent
  // this is the whole job, and a failure because there was nothing to delete does not matter.
  RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme");
  if (value == ThemeValue::dword0 || value == ThemeValue::dword1) {
    DWORD number = value == ThemeValue::dword1 ? 1 : 0;
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &number,
                    sizeof number);
  } else if (value == ThemeValue::text0) {
    const wchar_t text[] = L"0";
    // The size is in bytes and includes the terminator, as REG_SZ data expects: two characters, 4
    // bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_SZ, text,
                    sizeof text);
  }
}

}  // namespace

HOST_TEST(window, created_scaled_for_the_monitor_dpi) {
  struct Case {
    const wchar_t* dpi;
    RECT expected;
  };
  // Position and size are both scaled by dpi / 96 and cut to whole pixels. At 120 DPI, 10 becomes
  // 12.5 and then 12, while 1280x800 becomes 1600x1000.
  const Case cases[] = {
      {L"96", {10, 10, 10 + 1280, 10 + 800}},
      {L"120", {12, 12, 12 + 1600, 12 + 1000}},
      {L"144", {15, 15, 15 + 1920, 15 + 1200}},
  };
  for (const Case& c : cases) {
    // Declared before the window, so the setting is in place when the window is created and is
    // undone only after the window has gone.
    ScopedEnvironment dpi(L"QUORVAL_ENGINE_DPI", c.dpi);
    EngineLog log;
    TestWindow window;
    const std::string label = "at " + utf8(c.dpi) + " DPI";
    check.that(window.create(), "created " + label);
    check.equal(windowRect(window.handle()), c.expected, "window rectangle " + label);
    // The engine's view starts at the size of the client area.
    const RECT client = clientRect(window.handle());
    // A client rectangle starts at 0,0, so right and bottom are its width and height. With no
    // matching log line, at(0) throws instead of reading past the end.
    check.equal(log.linesStartingWith("controller_create").at(0),
                "controller_create " + std::to_string(client.right) + "x" +
                    std::to_string(client.bottom) + " engine=1 view=1",
                "view size " + label);
  }
}

HOST_TEST(window, hidden_until_the_engine_draws_its_first_frame) {
  struct Case {
    const wchar_t* firstFrame;
    bool shown;
  };
  const Case cases[] = {{L"", true}, {L"never", false}};
  for (const Case& c : cases) {
    ScopedEnvironment frame(L"QUORVAL_ENGINE_FIRST_FRAME", c.firstFrame);
    EngineLog log;
    TestWindow window;
    const std::string label = c.shown ? "drawing engine" : "engine that never draws";
    check.that(window.create(), "created with " + label);
    // Checked before the queue is pumped, because the first frame can only be reported once
    // messages are handled.
    check.that(!IsWindowVisible(window.handle()), "hidden after creation with " + label);
    pumpMessages();
    check.equal(IsWindowVisible(window.handle()) != FALSE, c.shown,
                "visible after the queue drained with " + label);
    // The callback is in place before the redraw that produces the frame.
    check.that(log.indexOf("next_frame_callback") >= 0 &&
                   log.indexOf("next_frame_callback") < log.indexOf("force_redraw"),
               "frame callback set before the redraw with " + label);
  }
}

HOST_TEST(window, view_fills_the_client_area_after_a_resize) {
  auto window = shownWindow(check);
  HWND view = window->content();
  check.that(view && GetParent(view) == window->handle(), "view is a child of the window");
  check.equal(childRect(view), clientRect(window->handle()), "view covers the client area");
  const SIZE sizes[] = {{900, 700}, {1500, 950}};
  for (const SIZE& size : sizes) {
    // SetWindowPos delivers the size change before it returns, so the view can be measured without
    // pumping messages.
    SetWindowPos(window->handle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    check.equal(childRect(view), clientRect(window->handle()),
                "view covers the client area at " + std::to_string(size.cx) + "x" +
                    std::to_string(size.cy));
  }
}

HOST_TEST(window, activation_gives_the_focus_to_the_view) {
  auto window = shownWindow(check);
  // Takes the focus away first; otherwise the final check could pass on a focus that the view
  // already had.
  SetFocus(nullptr);
  check.that(GetFocus() != window->content(), "focus moved away");
  SendMessageW(window->handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  check.that(GetFocus() == window->content(), "view has the focus after activation");
}

HOST_TEST(window, dpi_change_applies_the_suggested_rectangle) {
  auto window = shownWindow(check);
  // The rectangle describes the outer window, so it is compared with windowRect, and the view with
  // the client area that results. The DPI sent is a plain 96, so the new size has to come from the
  // rectangle.
  RECT suggested{100, 60, 100 + 1000, 60 + 640};
  LRESULT result = SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(96, 96),
                                reinterpret_cast<LPARAM>(&suggested));
  check.equal(result, 0, "WM_DPICHANGED result");
  check.equal(windowRect(window->handle()), suggested, "window rectangle");
  check.equal(childRect(window->content()), clientRect(window->handle()),
              "view follows the new size");
}

HOST_TEST(window, font_change_reaches_the_engine_only_when_it_exists) {
  EngineLog log;
  TestWindow window;
  window.fontChangeBeforeEngine = true;
  check.that(window.create(), "created");
  // Creation has already sent one WM_FONTCHANGE from onCreated, so zero here means that it was
  // handled without calling the engine.
  check.equal(log.linesStartingWith("reload_fonts").size(), 0u,
              "font reloads before the engine existed");
  SendMessageW(window.handle(), WM_FONTCHANGE, 0, 0);
  check.equal(log.linesStartingWith("reload_fonts").size(), 1u, "font reloads once it exists");
}

HOST_TEST(window, message_claimed_by_the_engine_skips_the_window_handling) {
  // WM_DPICHANGED would move the window, WM_CLOSE would destroy it.
  struct Case {
    const wchar_t* claim;
    UINT message;
    LRESULT expected;
  };
  // Each claim gives a message number and the result to answer with: 0x02e0 is WM_DPICHANGED,
  // answered with 7, and 0x0010 is WM_CLOSE, answered with 0.
  const Case cases[] = {{L"0x02e0:7", WM_DPICHANGED, 7}, {L"0x0010:0", WM_CLOSE, 0}};
  for (const Case& c : cases) {
    auto window = shownWindow(check);
    // Set after shownWindow, so that the window is created and shown with nothing claimed.
    ScopedEnvironment claim(L"QUORVAL_ENGINE_CLAIM", c.claim);
    const RECT before = windowRect(window->handle());
    // Differs from the window's place and size, so a move would show in the comparison with
    // before. WM_CLOSE makes no use of it.
    RECT suggested{300, 200, 300 + 640, 200 + 480};
    LRESULT result =
        SendMessageW(window->handle(), c.message, 0, reinterpret_cast<LPARAM>(&suggested));
    const std::string label = "claimed " + utf8(c.claim);
    check.equal(result, c.expected, "result of " + label);
    check.that(IsWindow(window->handle()), "window still exists after " + label);
    check.equal(windowRect(window->handle()), before, "window unmoved after " + label);
  }
}

HOST_TEST(window, refused_view_fails_the_creation) {
  ScopedEnvironment refuse(L"QUORVAL_ENGINE_REFUSE_VIEW", L"1");
  EngineLog log;
  {
    TestWindow window;
    check.that(!window.create(), "creation fails");
    pumpMessages();
    // This holds whether or not a window handle is left, since IsWindowVisible is false for a null
    // handle.
    check.that(!IsWindowVisible(window.handle()), "window never shown");
    check.that(window.hasController(), "controller kept until the window object goes");
    // A refused view must stop the creation before plugins are registered and before a frame
    // callback is set.
    check.equal(log.linesStartingWith("registrar").size(), 0u, "plugins registered");
    check.equal(log.linesStartingWith("next_frame_callback").size(), 0u, "frame callbacks");
  }
  check.equal(log.linesStartingWith("controller_destroy").size(), 1u, "controller releases");
  // True only if no other window object is alive, so a test that leaked one would show up here.
  check.that(!hostWindowClassRegistered(), "window class unregistered");
}

HOST_TEST(window, plugins_registered_in_their_fixed_order) {
  EngineLog log;
  TestWindow window;
  check.that(window.create(), "created");
  const char* expected[] = {
      "quorval.cloud_firestore", "quorval.firebase_auth",      "quorval.firebase_core",
      "quorval.notifications",   "quorval.printing",           "quorval.screen_info",
      "quorval.sharing",         "quorval.speech_recognition", "quorval.url_launcher",
      "quorval.window_manager"};
  std::vector<std::string> registrations;
  for (const auto& line : log.lines()) {
    // Keeps the two kinds of line in log order and drops the engine's other calls, which may lie
    // between them.
    if (line.rfind("registrar ", 0) == 0 || line.rfind("channel ", 0) == 0) {
      registrations.push_back(line);
    }
  }
  // Ten plugins with two lines each.
  check.equal(registrations.size(), 20u, "registrar and channel lines");
  for (size_t i = 0; i < std::size(expected) && 2 * i + 1 < registrations.size(); ++i) {
    const std::string name = expected[i];
    check.equal(registrations[2 * i], "registrar " + name, "plugin " + std::to_string(i + 1));
    // The plugin's own entry point ran with the registrar it was given.
    check.equal(registrations[2 * i + 1].rfind("channel " + name + " ", 0), 0u,
                "entry point of " + name);
  }
}

HOST_TEST(window, closing_releases_the_engine_and_quits_only_when_asked) {
  for (bool quitOnClose : {true, false}) {
    // Each pass has its own log, so the count of one release below belongs to this window alone.
    EngineLog log;
    auto window = shownWindow(check);
    window->setQuitOnClose(quitOnClose);
    const std::string label = quitOnClose ? " with quitOnClose" : " without quitOnClose";
    SendMessageW(window->handle(), WM_CLOSE, 0, 0);
    check.that(window->handle() == nullptr, "window handle cleared" + label);
    check.that(!window->hasController(), "controller released" + label);
    check.equal(log.linesStartingWith("controller_destroy").size(), 1u, "controller releases" + label);
    MSG quit;
    // The filter looks at WM_QUIT alone and PM_REMOVE takes it out. If it stayed queued, the pass
    // without quitOnClose would find it and fail.
    const bool posted = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    check.equal(posted, quitOnClose, "quit message posted" + label);
  }
}

HOST_TEST(window, class_unregistered_after_the_last_window) {
  auto first = std::make_unique<TestWindow>();
  auto second = std::make_unique<TestWindow>();
  check.that(first->create() && second->create(), "two windows created");
  check.that(hostWindowClassRegistered(), "class registered");
  // Closing destroys the window but leaves the object. The class is tied to the objects, so it
  // goes with the last of them and not with a closed window.
  SendMessageW(first->handle(), WM_CLOSE, 0, 0);
  check.that(hostWindowClassRegistered(), "class kept while window objects remain");
  first.reset();
  check.that(hostWindowClassRegistered(), "class kept while one window remains");
  second.reset();
  check.that(!hostWindowClassRegistered(), "class unregistered after the last window");
  // And registered again for the next one.
  TestWindow third;
  check.that(third.create() && hostWindowClassRegistered(), "class registered again");
}

HOST_TEST(window, title_bar_follows_the_light_theme_setting) {
  struct Case {
    const char* name;
    ThemeValue value;
    // What the title bar should be told, the opposite of the light setting. No value means that no
    // call at all is expected, which is the case when the setting is missing or not a number.
    std::optional<BOOL> dark;
  };
  const Case cases[] = {
      {"AppsUseLightTheme=0", ThemeValue::dword0, TRUE},
      {"AppsUseLightTheme=1", ThemeValue::dword1, FALSE},
      {"no AppsUseLightTheme", ThemeValue::absent, std::nullopt},
      {"AppsUseLightTheme as text", ThemeValue::text0, std::nullopt},
  };
  ScopedAttributeRecorder recorder;
  for (const Case& c : cases) {
    setThemeValue(c.value);
    // Cleared before the creation, so that the count covers this case's window only.
    attributeCalls.clear();
    TestWindow window;
    check.that(window.create(), std::string("created with ") + c.name);
    check.equal(attributeCalls.size(), c.dark ? 1u : 0u, std::string("calls with ") + c.name);
    if (c.dark && attributeCalls.size() == 1) {
      const AttributeCall& call = attributeCalls[0];
      check.that(call.window == window.handle(), std::string("the new window with ") + c.name);
      check.equal(call.attribute, 20u, std::string("attribute with ") + c.name);
      // Also shows that recordAttribute really read the value and did not fall back to -1.
      check.equal(call.size, 4u, std::string("value size with ") + c.name);
      check.equal(call.value, *c.dark, std::string("dark mode with ") + c.name);
    }
  }

  // A change of the setting while the window is open.
  setThemeValue(ThemeValue::dword1);
  TestWindow window;
  check.that(window.create(), "created in light mode");
  setThemeValue(ThemeValue::dword0);
  // Drops the call made during creation, so the single call expected below can only come from the
  // message.
  attributeCalls.clear();
  SendMessageW(window.handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  check.that(attributeCalls.size() == 1 && attributeCalls[0].value == TRUE,
             "dark title bar after the setting changed");
  // Removes the value, so that no later test starts from the last case's setting.
  setThemeValue(ThemeValue::absent);
}
