// The shipped DLL as a caller's loader sees it: its export directory read
// from the image the loader mapped, its file name and the aliased entry
// points.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "abi/public_functions.hpp"
#include "rukot.h"

namespace {

struct Export {
  std::string name;
  DWORD address;  // relative to the image base
};

// The program is linked against the DLL, so the loader has mapped it under
// the name the version record gives.
HMODULE libraryModule() { return GetModuleHandleA(rukotGetLibVersion()->libraryName); }

const IMAGE_NT_HEADERS* ntHeaders(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
}

std::vector<Export> exportsOf(HMODULE module) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const IMAGE_DATA_DIRECTORY& entry =
      ntHeaders(module)->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (entry.VirtualAddress == 0) return {};
  const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + directory->AddressOfNameOrdinals);
  const auto* functions = reinterpret_cast<const DWORD*>(base + directory->AddressOfFunctions);
  std::vector<Export> exports;
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    exports.push_back({reinterpret_cast<const char*>(base + names[i]), functions[ordinals[i]]});
  }
  return exports;
}

// Whether the address lies in a section of code: an export elsewhere is data
// or a forwarder to another DLL.
bool isCode(HMODULE module, DWORD address) {
  const IMAGE_NT_HEADERS* headers = ntHeaders(module);
  const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(headers);
  for (WORD i = 0; i < headers->FileHeader.NumberOfSections; ++i, ++section) {
    if (address >= section->VirtualAddress && address - section->VirtualAddress < section->Misc.VirtualSize) {
      return (section->Characteristics & IMAGE_SCN_MEM_EXECUTE) != 0;
    }
  }
  return false;
}

class SharedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(module_, nullptr) << rukotGetLibVersion()->libraryName << " is not loaded";
  }

  HMODULE module_ = libraryModule();
};

// Exactly the header's functions are exported by name, every one of them
// code: no internal routine and no data leaks out.
TEST_F(SharedLibrary, ExportsExactlyThePublicFunctions) {
  std::set<std::string> functions;
  for (const Export& entry : exportsOf(module_)) {
    EXPECT_TRUE(isCode(module_, entry.address)) << entry.name << " is not a function";
    EXPECT_TRUE(functions.insert(entry.name).second) << entry.name << " appears twice";
  }
  expectThePublicFunctions(functions);
}

// The file the loader found carries the build variant tag and the version
// the record reports.
TEST_F(SharedLibrary, FileNameMatchesTheVersionRecord) {
  const LibVersion* version = rukotGetLibVersion();
  const std::string expected = "rukot" + std::string(version->cpuTag) + "-" +
                               std::to_string(version->versionMajor) + "." +
                               std::to_string(version->versionMinor) + ".dll";
  EXPECT_EQ(std::string(version->libraryName), expected);
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module_, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::string file(path, length);
  const std::string name = file.substr(file.find_last_of("\\/") + 1);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, expected.c_str(), -1),
            CSTR_EQUAL)
      << name;
}

// Subtraction is addition in characteristic 2: one entry point, two names.
TEST_F(SharedLibrary, SubtractionIsAnAliasOfAddition) {
  for (const auto& [add, sub] :
       {std::pair<const char*, const char*>{"ruksGFAdd_8u", "ruksGFSub_8u"},
        std::pair<const char*, const char*>{"ruksPolyGFAdd_8u", "ruksPolyGFSub_8u"}}) {
    SCOPED_TRACE(std::string(add) + " / " + sub);
    const FARPROC addEntry = GetProcAddress(module_, add);
    EXPECT_NE(addEntry, nullptr);
    EXPECT_EQ(addEntry, GetProcAddress(module_, sub));
  }
  EXPECT_EQ(GetProcAddress(module_, "gfBitMulMod"), nullptr) << "an internal routine is visible";
}

}  // namespace
