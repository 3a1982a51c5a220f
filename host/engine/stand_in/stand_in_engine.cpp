// A stand-in for the UI engine: it runs no application code, but keeps every
// promise of the embedding interface that the host relies on (a real child
// view, frames reported after a redraw, a registrar per plugin) and writes
// each call it receives to the call log.
#include "quorval_engine.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "stand_in_settings.h"
#include "view_window.h"

struct QvMessenger_ {
  std::string pluginName;
};

// Holds its messenger by value, so a messenger handle stays valid exactly as long as its
// registrar.
struct QvPluginRegistrar_ {
  QvMessenger_ messenger;
};

struct QvEngine_ {
  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring aotLibraryPath;
  std::string entrypoint;
  std::vector<std::string> arguments;
  // One slot only: a callback set before the next frame replaces the one still waiting.
  QvFrameCallback nextFrameCallback = nullptr;
  void* nextFrameUserData = nullptr;
  std::map<std::string, std::unique_ptr<QvPluginRegistrar_>> registrars;

  void frameDrawn();
};

struct QvView_ {
  std::unique_ptr<ViewWindow> window;
};

// Owns both halves. The view's window calls back into the engine through a plain pointer, so the
// engine has to outlive the view.
struct QvViewController_ {
  std::unique_ptr<QvEngine_> engine;
  std::unique_ptr<QvView_> view;
};

namespace {

std::wstring programFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size means the path was cut short, so the buffer doubles (260,
    // 520, ...) until the path fits. A failed call returns 0 and ends the loop with an empty path.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool isAbsolute(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return true;
  return !path.empty() && (path[0] == L'\\' || path[0] == L'/');
}

// A null or empty path stays empty instead of turning into the program's folder, so the log shows
// that none was given. With the program in C:\app, "data" becomes C:\app\data, while D:\data is
// kept as it is.
std::wstring resolve(const wchar_t* path) {
  std::wstring text = path ? path : L"";
  if (text.empty() || isAbsolute(text)) return text;
  return programFolder() + L"\\" + text;
}

// Hex keeps spaces, commas and line breaks inside an argument from breaking up the log line: {"a",
// "b c"} gives "61,622063". An empty argument leaves an empty place between the commas.
std::string hexList(const std::vector<std::string>& values) {
  std::string list;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) list += ',';
    list += toHex(values[i]);
  }
  return list;
}

UINT systemDpiForMonitor(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  // Stays at 96, the 100 % value, when the library, the function or the query is not available.
  UINT dpi = 96;
  if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
    auto getDpi = reinterpret_cast<GetDpiForMonitorFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0, y = 0;
    if (getDpi && getDpi(monitor, 0 /* effective DPI */, &x, &y) == S_OK && x > 0) dpi = x;
    FreeLibrary(shcore);
  }
  return dpi;
}

}  // namespace

void QvEngine_::frameDrawn() {
  CallLog::write("frame");
  // The slot is emptied before the call, so each callback runs once and may itself register
  // another for the following frame. After the call only locals and settings are used, no member
  // of the engine.
  QvFrameCallback callback = nextFrameCallback;
  void* userData = nextFrameUserData;
  nextFrameCallback = nullptr;
  nextFrameUserData = nullptr;
  if (!callback) return;
  CallLog::write("frame_callback");
  callback(userData);
  // Reached only when a callback has run; a frame that nobody waited for sets no event. The event
  // is opened, not created, so whoever waits on it must have created it beforehand.
  const std::wstring eventName = StandInSettings::current().frameEventName;
  if (!eventName.empty()) {
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str())) {
      SetEvent(event);
      CloseHandle(event);
    }
  }
}

extern "C" {

UINT QvGetDpiForMonitor(HMONITOR monitor) {
  const auto settings = StandInSettings::current();
  // A DPI from the settings wins for every monitor; otherwise the system is asked.
  UINT dpi = settings.dpi ? *settings.dpi : systemDpiForMonitor(monitor);
  CallLog::write("dpi " + std::to_string(dpi));
  return dpi;
}

QvEngineRef QvEngineCreate(const QvEngineProject* project) {
  if (!project) {
    CallLog::write("engine_create none");
    return nullptr;
  }
  // Everything is copied out of the project, so the caller may free its strings once this returns.
  // The engine belongs to the caller until it is passed to QvViewControllerCreate.
  auto engine = std::make_unique<QvEngine_>();
  engine->assetsPath = resolve(project->assets_path);
  engine->icuDataPath = resolve(project->icu_data_path);
  engine->aotLibraryPath = resolve(project->aot_library_path);
  engine->entrypoint = project->entrypoint ? project->entrypoint : "";
  for (int i = 0; i < project->entrypoint_argc; ++i) {
    // A null argument is kept as an empty one, so that the count and the positions of the others
    // do not shift.
    engine->arguments.emplace_back(project->entrypoint_argv[i] ? project->entrypoint_argv[i] : "");
  }
  CallLog::write("engine_create assets=" + toUtf8(engine->assetsPath) +
                 " icu=" + toUtf8(engine->icuDataPath) + " aot=" +
                 toUtf8(engine->aotLibraryPath) + " entrypoint=" + engine->entrypoint +
                 " options=" + std::to_string(project->render_backend) + "," +
                 std::to_string(project->scheduling_mode) +
                 " argc=" + std::to_string(engine->arguments.size()) +
                 " argv=" + hexList(engine->arguments));
  return engine.release();
}

QvViewControllerRef QvViewControllerCreate(int width, int height, QvEngineRef engine) {
  auto controller = std::make_unique<QvViewController_>();
  // Ownership passes here, before anything can go wrong with the view, so the engine is released
  // with the controller even when no view comes up.
  controller->engine.reset(engine);
  if (engine && StandInSettings::current().refuseView) {
    std::fprintf(stderr, "[StandInEngine] view refused as the test environment asks\n");
  } else if (engine) {
    auto view = std::make_unique<QvView_>();
    // The callback holds the engine as a plain pointer, which stays valid because the controller
    // drops the view before the engine.
    view->window = std::make_unique<ViewWindow>(width, height, [engine] { engine->frameDrawn(); });
    // Without a native window the view is discarded, and the controller comes back with an engine
    // but a null view.
    if (view->window->handle()) controller->view = std::move(view);
  }
  CallLog::write("controller_create " + std::to_string(width) + "x" + std::to_string(height) +
                 " engine=" + (controller->engine ? "1" : "0") +
                 " view=" + (controller->view ? "1" : "0"));
  return controller.release();
}

void QvViewControllerDestroy(QvViewControllerRef controller) {
  if (!controller) return;
  CallLog::write("controller_destroy");
  // The view goes first: its window may still report to the engine.
  controller->view.reset();
  controller->engine.reset();
  delete controller;
}

QvEngineRef QvViewControllerGetEngine(QvViewControllerRef controller) {
  return controller ? controller->engine.get() : nullptr;
}

QvViewRef QvViewControllerGetView(QvViewControllerRef controller) {
  return controller ? controller->view.get() : nullptr;
}

bool QvViewControllerHandleTopLevelMessage(QvViewControllerRef controller, HWND, UINT message,
                                           WPARAM, LPARAM, LRESULT* result) {
  if (!controller) return false;
  // One snapshot serves both the comparison and the result, so a change of the environment in
  // between cannot mix two claims.
  const auto settings = StandInSettings::current();
  const bool claimed = settings.claim && settings.claim->message == message;
  char line[64];
  // Every message offered is logged, claimed or not: WM_CLOSE gives "message 0x0010". The longest
  // possible line is well under 64 characters.
  std::snprintf(line, sizeof line, "message 0x%04x%s", message, claimed ? " claimed" : "");
  CallLog::write(line);
  if (!claimed) return false;
  if (result) *result = settings.claim->result;
  return true;
}

void QvViewControllerForceRedraw(QvViewControllerRef controller) {
  CallLog::write("force_redraw");
  if (!controller || !controller->view) return;
  // The request is already logged at this point, but no frame follows, so a waiting next-frame
  // callback stays pending.
  if (StandInSettings::current().neverDraw) return;
  // Only posts a message: the frame and its callback come later, when the thread that created the
  // view dispatches its messages, never inside this call.
  controller->view->window->scheduleFrame();
}

HWND QvViewGetWindow(QvViewRef view) {
  return view && view->window ? view->window->handle() : nullptr;
}

void QvEngineReloadSystemFonts(QvEngineRef engine) {
  if (engine) CallLog::write("reload_fonts");
}

void QvEngineSetNextFrameCallback(QvEngineRef engine, QvFrameCallback callback, void* userData) {
  if (!engine) return;
  CallLog::write("next_frame_callback");
  engine->nextFrameCallback = callback;
  engine->nextFrameUserData = userData;
}

QvPluginRegistrarRef QvEngineGetPluginRegistrar(QvEngineRef engine, const char* pluginName) {
  if (!engine || !pluginName) return nullptr;
  CallLog::write(std::string("registrar ") + pluginName);
  // The first request for a name creates an empty slot that is filled below; later requests return
  // the same registrar. Each registrar has its own allocation, so the handle holds until the
  // engine is destroyed.
  auto& registrar = engine->registrars[pluginName];
  if (!registrar) {
    registrar = std::make_unique<QvPluginRegistrar_>();
    registrar->messenger.pluginName = pluginName;
  }
  return registrar.get();
}

QvMessengerRef QvPluginRegistrarGetMessenger(QvPluginRegistrarRef registrar) {
  return registrar ? &registrar->messenger : nullptr;
}

// Records the registration only. The handler and its user data are not kept, so no message is ever
// delivered to them.
void QvMessengerSetChannelHandler(QvMessengerRef messenger, const char* channel, QvChannelHandler,
                                  void*) {
  if (!messenger || !channel) return;
  CallLog::write("channel " + messenger->pluginName + " " + channel);
}

void QvEngineResyncOutputStreams(void) {
  // This library has its own runtime, so its streams are reopened here too.
  if (!std::freopen("CONOUT$", "w", stdout)) CallLog::write("resync_output_streams stdout failed");
  if (!std::freopen("CONOUT$", "w", stderr)) CallLog::write("resync_output_streams stderr failed");
  CallLog::write("resync_output_streams");
}

}  // extern "C"
