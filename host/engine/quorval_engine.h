// The UI engine's Windows embedding interface, as the host program sees it.
//
// A plain C interface over opaque handles, so that the engine can live in its
// own DLL built by any compiler. The host only needs what is declared here;
// any engine that implements these functions (the stand-in beside this file,
// or one backed by the application's own Qt Quick window) can be dropped in
// without changing the host.
#ifndef QUORVAL_ENGINE_H
#define QUORVAL_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#ifdef QUORVAL_ENGINE_BUILDING
#define QUORVAL_ENGINE_API __declspec(dllexport)
#else
#define QUORVAL_ENGINE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Name of the folder of compiled application assets inside the project folder.
#define QUORVAL_ENGINE_ASSETS_FOLDER L"assets"
// Name of the engine's Unicode data file inside the project folder.
#define QUORVAL_ENGINE_ICU_DATA_FILE L"icudtl.dat"

typedef struct QvEngine_* QvEngineRef;
typedef struct QvViewController_* QvViewControllerRef;
typedef struct QvView_* QvViewRef;
typedef struct QvPluginRegistrar_* QvPluginRegistrarRef;
typedef struct QvMessenger_* QvMessengerRef;

// What the engine runs. Relative paths are resolved against the folder of the
// running program.
typedef struct {
  const wchar_t* assets_path;
  const wchar_t* icu_data_path;
  const wchar_t* aot_library_path;
  // Entry point of the application code; NULL or empty for the default one.
  const char* entrypoint;
  // Arguments handed to the entry point, UTF-8.
  int entrypoint_argc;
  const char** entrypoint_argv;
  // Engine tuning; 0 keeps the engine's default.
  int render_backend;
  int scheduling_mode;
} QvEngineProject;

typedef void (*QvFrameCallback)(void* user_data);
typedef void (*QvChannelHandler)(const char* channel, const uint8_t* message,
                                 size_t message_size, void* user_data);

// DPI of a monitor (96 at 100 %).
QUORVAL_ENGINE_API UINT QvGetDpiForMonitor(HMONITOR monitor);

// Creates an engine for the project, or NULL when it cannot run it.
QUORVAL_ENGINE_API QvEngineRef QvEngineCreate(const QvEngineProject* project);

// Creates a view controller of the given size in physical pixels that owns
// the engine (which may be NULL) and runs it. The controller always comes
// back; its engine or view is NULL when they could not be started.
QUORVAL_ENGINE_API QvViewControllerRef QvViewControllerCreate(int width, int height,
                                                              QvEngineRef engine);
// Destroys the controller with its engine and view.
QUORVAL_ENGINE_API void QvViewControllerDestroy(QvViewControllerRef controller);
QUORVAL_ENGINE_API QvEngineRef QvViewControllerGetEngine(QvViewControllerRef controller);
QUORVAL_ENGINE_API QvViewRef QvViewControllerGetView(QvViewControllerRef controller);
// Offers a message of the top-level window to the engine. Returns true and
// fills *result when the engine handled it.
QUORVAL_ENGINE_API bool QvViewControllerHandleTopLevelMessage(QvViewControllerRef controller,
                                                              HWND window, UINT message,
                                                              WPARAM wparam, LPARAM lparam,
                                                              LRESULT* result);
QUORVAL_ENGINE_API void QvViewControllerForceRedraw(QvViewControllerRef controller);

// Native child window of the view.
QUORVAL_ENGINE_API HWND QvViewGetWindow(QvViewRef view);

// Reloads the fonts installed on the system.
QUORVAL_ENGINE_API void QvEngineReloadSystemFonts(QvEngineRef engine);
// Calls back once, after the next frame has been drawn.
QUORVAL_ENGINE_API void QvEngineSetNextFrameCallback(QvEngineRef engine, QvFrameCallback callback,
                                                     void* user_data);
// Registrar through which the named plugin attaches to the engine.
QUORVAL_ENGINE_API QvPluginRegistrarRef QvEngineGetPluginRegistrar(QvEngineRef engine,
                                                                   const char* plugin_name);

QUORVAL_ENGINE_API QvMessengerRef QvPluginRegistrarGetMessenger(QvPluginRegistrarRef registrar);
// Routes the application's messages on a named channel to a handler.
QUORVAL_ENGINE_API void QvMessengerSetChannelHandler(QvMessengerRef messenger, const char* channel,
                                                     QvChannelHandler handler, void* user_data);

// Points the engine's own standard output and error at a console that the
// program has just created.
QUORVAL_ENGINE_API void QvEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
