// The resources and exports of the built program, read back from the file.
#include <windows.h>

#include <algorithm>
#include <string>

#include "check.h"
#include "test_support.h"

namespace {

// The program is looked up next to the test executable, since programFolder() is taken from the
// running module's path.
std::wstring programPath() { return programFolder() + L"\\quorval.exe"; }

// Owns the mapped program for as long as the object lives; both readers copy their results out, so
// the strings outlast the mapping.
class ProgramImage {
 public:
  // These flags map the file without running its code or resolving its imports, and lay it out as
  // an image, which exportedNames() relies on.
  ProgramImage()
      : _module(LoadLibraryExW(programPath().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramImage() {
    if (_module) FreeLibrary(_module);
  }
  HMODULE module() const { return _module; }

  // Gives the raw bytes, zeros included, or an empty string when the resource is absent or can't
  // be locked. FindResourceW wants the name before the type, the reverse of this method's order.
  std::string resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceW(_module, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(_module, found);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(_module, found)) : std::string();
  }

  // Names exported by the program (the image is mapped section by section).
  std::vector<std::string> exportedNames() const {
    std::vector<std::string> names;
    if (!_module) return names;
    // A handle loaded with these flags carries marks in its two lowest bits. Clearing them gives
    // the mapping's address: a handle ending in 2 becomes a base ending in 0.
    auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(_module) & ~ULONG_PTR(3));
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // IMAGE_NT_HEADERS has the layout of this test's own bitness, so the test and the program must
    // be built for the same one.
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A zero address means that there is no export table; going on would read the DOS header as
    // one.
    if (directory.VirtualAddress == 0) return names;
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    // Table entries are offsets from the image base. They can be added to base directly only
    // because the sections lie at their image positions.
    auto* nameOffsets = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
      names.emplace_back(reinterpret_cast<const char*>(base + nameOffsets[i]));
    }
    return names;
  }

 private:
  HMODULE _module;
};

std::string versionString(const std::vector<BYTE>& info, const wchar_t* block,
                          const wchar_t* name) {
  std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + name;
  wchar_t* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      !value) {
    // This text equals none of the expected strings, so an absent entry fails its comparison and
    // shows up there.
    return "<missing>";
  }
  // The length counts the terminating zero, which is dropped. An empty value may report 0, where
  // subtracting 1 would wrap to a huge unsigned length.
  return utf8(std::wstring(value, length > 0 ? length - 1 : 0));
}

}  // namespace

HOST_TEST(resources, icon_and_manifest) {
  ProgramImage image;
  if (!check.that(image.module() != nullptr, "program image loaded")) return;
  check.that(!image.resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101)).empty(), "icon group 101");
  const std::string manifest = image.resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
  const char* expected[] = {
      "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
      ">PerMonitorV2</dpiAwareness>",
      "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
  };
  for (const char* text : expected) {
    check.that(manifest.find(text) != std::string::npos, std::string("manifest holds ") + text);
  }
}

HOST_TEST(resources, version_strings) {
  const std::wstring path = programPath();
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (!check.that(size > 0, "version resource present")) return;
  // VerQueryValueW hands out pointers into this buffer, so it has to outlive translation and the
  // values read below.
  std::vector<BYTE> info(size);
  check.that(GetFileVersionInfoW(path.c_str(), 0, size, info.data()), "version resource read");

  struct Translation {
    WORD language;
    WORD codePage;
  }* translation = nullptr;
  UINT length = 0;
  VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                 &length);
  if (!check.that(translation && length >= sizeof(Translation), "translation listed")) return;
  // Eight hexadecimal digits and the terminator: language 0x040c with code page 1200 gives
  // "040c04b0", the name of the string block.
  wchar_t block[9];
  swprintf(block, 9, L"%04x%04x", translation->language, translation->codePage);

  struct Case {
    const wchar_t* name;
    std::string expected;
  };
  const Case cases[] = {
      {L"ProductName", "QUORVAL"},
      {L"CompanyName", "QUORVAL"},
      {L"FileDescription", "QUORVAL : Assistant de gestion des artisans"},
      {L"InternalName", "QUORVAL"},
      {L"OriginalFilename", "quorval.exe"},
      {L"FileVersion", "0.4.0+3"},
      {L"ProductVersion", "0.4.0+3"},
  };
  for (const Case& c : cases) {
    check.equal(versionString(info, block, c.name), c.expected, utf8(c.name));
  }
}

HOST_TEST(resources, exports_the_linked_plugin_entry_points) {
  ProgramImage image;
  // If the program failed to load, the list is empty and each check below fails by name.
  const auto names = image.exportedNames();
  for (const char* entry : {"QvCloudFirestorePluginRegister", "QvFirebaseAuthPluginRegister",
                            "QvFirebaseCorePluginRegister"}) {
    check.that(std::find(names.begin(), names.end(), entry) != names.end(),
               std::string("exports ") + entry);
  }
}
