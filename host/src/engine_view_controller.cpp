/*
 * Wraps the engine's C interface in an object that creates the controller when built and destroys
 * it when it goes. The constructor flattens the project into the C description; the other methods
 * ask the controller for its engine or view on each call and keep no copies.
 */
#include "engine_view_controller.h"

#include <vector>

EngineViewController::EngineViewController(int width, int height, const EngineProject& project) {
  // Borrowed pointers into project's strings, which must stay unchanged until the engine has been
  // created.
  std::vector<const char*> arguments;
  arguments.reserve(project.entrypointArguments.size());
  for (const auto& argument : project.entrypointArguments) arguments.push_back(argument.c_str());

  QvEngineProject description{};
  description.assets_path = project.assetsPath.c_str();
  description.icu_data_path = project.icuDataPath.c_str();
  description.aot_library_path = project.aotLibraryPath.c_str();
  // An empty name is passed as null, so the engine can tell that no entry point was chosen.
  description.entrypoint = project.entrypoint.empty() ? nullptr : project.entrypoint.c_str();
  description.entrypoint_argc = static_cast<int>(arguments.size());
  description.entrypoint_argv = arguments.data();
  description.render_backend = project.renderBackend;
  description.scheduling_mode = project.schedulingMode;

  _controller = QvViewControllerCreate(width, height, QvEngineCreate(&description));
}

EngineViewController::~EngineViewController() { QvViewControllerDestroy(_controller); }

QvEngineRef EngineViewController::engine() const { return QvViewControllerGetEngine(_controller); }

QvViewRef EngineViewController::view() const { return QvViewControllerGetView(_controller); }

HWND EngineViewController::viewWindow() const {
  // Null when the controller has no view, so callers can pass on the result without asking for the
  // view first.
  QvViewRef current = view();
  return current ? QvViewGetWindow(current) : nullptr;
}

std::optional<LRESULT> EngineViewController::handleTopLevelWindowProc(HWND window, UINT message,
                                                                      WPARAM wparam,
                                                                      LPARAM lparam) {
  LRESULT result = 0;
  if (QvViewControllerHandleTopLevelMessage(_controller, window, message, wparam, lparam,
                                            &result)) {
    // A result of 0 still counts as an answer; only nullopt means that the caller must handle the
    // message itself.
    return result;
  }
  return std::nullopt;
}

void EngineViewController::reloadSystemFonts() {
  if (QvEngineRef current = engine()) QvEngineReloadSystemFonts(current);
}

void EngineViewController::setNextFrameCallback(QvFrameCallback callback, void* userData) {
  // Without an engine nothing is registered and callback will not run.
  if (QvEngineRef current = engine()) QvEngineSetNextFrameCallback(current, callback, userData);
}

void EngineViewController::forceRedraw() { QvViewControllerForceRedraw(_controller); }
