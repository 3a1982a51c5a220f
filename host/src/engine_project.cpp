/*
 * Derives the engine's three paths from one folder: L"data" gives data\app.so, for example.
 */
#include "engine_project.h"

#include "quorval_engine.h"

EngineProject::EngineProject(const std::wstring& dataFolder)
    : assetsPath(dataFolder + L"\\" + QUORVAL_ENGINE_ASSETS_FOLDER),
      icuDataPath(dataFolder + L"\\" + QUORVAL_ENGINE_ICU_DATA_FILE),
      aotLibraryPath(dataFolder + L"\\app.so") {}
