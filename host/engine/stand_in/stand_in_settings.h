// What the tests ask of the stand-in engine, read from the environment at each
// use so that one test process can change it between windows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

struct ClaimedMessage {
  UINT message = 0;
  LRESULT result = 0;
};

struct StandInSettings {
  // QUORVAL_ENGINE_LOG: file that every call is appended to.
  std::wstring logPath;
  // QUORVAL_ENGINE_DPI: DPI reported for every monitor.
  std::optional<UINT> dpi;
  // QUORVAL_ENGINE_REFUSE_VIEW=1: controllers come back without a view.
  bool refuseView = false;
  // QUORVAL_ENGINE_FIRST_FRAME=never: no frame is ever drawn.
  bool neverDraw = false;
  // QUORVAL_ENGINE_CLAIM=<message>:<result>: that top-level message is taken
  // over by the engine with that result.
  std::optional<ClaimedMessage> claim;
  // QUORVAL_ENGINE_FRAME_EVENT: named event set after the first-frame callback.
  std::wstring frameEventName;

  static StandInSettings current();
};
