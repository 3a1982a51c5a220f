// Where the application lies, as handed to the UI engine.
#pragma once

#include <string>
#include <vector>

struct EngineProject {
  // Paths stay relative to dataFolder; the engine resolves them against the
  // program's folder.
  explicit EngineProject(const std::wstring& dataFolder);

  std::wstring assetsPath;
  std::wstring icuDataPath;
  std::wstring aotLibraryPath;
  std::string entrypoint;
  std::vector<std::string> entrypointArguments;
  int renderBackend = 0;
  int schedulingMode = 0;
};
