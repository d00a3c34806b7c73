// The shipped ELF shared library as a caller's loader sees it: its dynamic
// symbol table read straight from the file, its soname and the aliased entry
// points.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "abi/public_functions.hpp"
#include "rukot.h"

namespace {

#if UINTPTR_MAX == 0xFFFFFFFFu
using ElfHeader = Elf32_Ehdr;
using SectionHeader = Elf32_Shdr;
using Symbol = Elf32_Sym;
using DynamicEntry = Elf32_Dyn;
// The class follows the pointer width of this test's own build and must match the record types
// chosen beside it: reading a 64-bit file through the 32-bit layouts would misplace fields without
// any error of its own.
constexpr unsigned char kElfClass = ELFCLASS32;
// st_info packs two values into one byte, the type in the low four bits and the binding in the
// high four: 0x12 gives type 2, STT_FUNC, and binding 1, STB_GLOBAL.
inline unsigned char symbolType(const Symbol& s) { return ELF32_ST_TYPE(s.st_info); }
inline unsigned char symbolBinding(const Symbol& s) { return ELF32_ST_BIND(s.st_info); }
#else
using ElfHeader = Elf64_Ehdr;
using SectionHeader = Elf64_Shdr;
using Symbol = Elf64_Sym;
using DynamicEntry = Elf64_Dyn;
constexpr unsigned char kElfClass = ELFCLASS64;
inline unsigned char symbolType(const Symbol& s) { return ELF64_ST_TYPE(s.st_info); }
inline unsigned char symbolBinding(const Symbol& s) { return ELF64_ST_BIND(s.st_info); }
#endif

struct DefinedSymbol {
  std::string name;
  unsigned char type;
  unsigned char binding;
  // st_value widened to 64 bits for either ELF class. It is the value stored in the file, before
  // any load address is added, so equal values under two names mean one entry point.
  uint64_t value;
};

// The parts of the library file the tests read.
struct LibraryImage {
  std::vector<DefinedSymbol> symbols;  // defined entries of .dynsym
  std::string soname;                  // DT_SONAME, empty if absent
};

// A file that cannot be opened gives an empty vector and no error here; the first readAt in
// readImage then fails and reports it.
std::vector<char> readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the record out instead of pointing into the buffer, since an offset taken from the file
// need not be aligned for T.
template <typename T>
bool readAt(const std::vector<char>& file, uint64_t offset, T* out) {
  // The offset is compared first so that the subtraction cannot wrap, and the sum offset +
  // sizeof(T), which could, is not formed. In a 100-byte file, offset 90 leaves 10 bytes, so a
  // 24-byte Elf64_Sym is refused.
  if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
  std::memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

// Yields an empty string when the index lies outside the table or the table runs past the file. An
// exported symbol with such a name then shows up as an unexpected entry in the comparison with the
// header's list.
std::string stringAt(const std::vector<char>& file, const SectionHeader& strings, uint64_t index) {
  if (index >= strings.sh_size || strings.sh_offset + strings.sh_size > file.size()) return {};
  const char* first = file.data() + strings.sh_offset + index;
  const char* last = file.data() + strings.sh_offset + strings.sh_size;
  // The search stops at the table's end too, so a last string without its NUL is cut there and not
  // read beyond.
  return std::string(first, std::find(first, last, '\0'));
}

// Reads .dynsym and .dynamic with the string tables their sh_link names.
// Reports a malformed file as a test failure.
void readImage(const std::vector<char>& file, LibraryImage* image) {
  ElfHeader header;
  // A failed ASSERT returns from the enclosing function, which must therefore be void; that is why
  // the result goes out through a pointer. Whatever was stored before the failure stays in the
  // image.
  ASSERT_TRUE(readAt(file, 0, &header)) << "not an ELF file";
  ASSERT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << "not an ELF file";
  // Checked before the section table is touched, because the offsets of e_shoff and the fields
  // after it depend on the class.
  ASSERT_EQ(header.e_ident[EI_CLASS], kElfClass);
  ASSERT_EQ(header.e_type, ET_DYN);
  std::vector<SectionHeader> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Steps by the entry size the header states, while readAt copies the size of the type compiled
    // here.
    ASSERT_TRUE(readAt(file, header.e_shoff + i * header.e_shentsize, &sections[i]));
  }
  bool sawSymbols = false;
  for (const SectionHeader& section : sections) {
    if (section.sh_type != SHT_DYNSYM && section.sh_type != SHT_DYNAMIC) continue;
    // sh_link comes from the file, so it is bounded before it serves as an index.
    ASSERT_LT(section.sh_link, sections.size());
    const SectionHeader& strings = sections[section.sh_link];
    if (section.sh_type == SHT_DYNSYM) {
      sawSymbols = true;
      // The condition admits whole entries only; a shorter remainder at the end of the section is
      // not read.
      for (uint64_t at = section.sh_offset; at + sizeof(Symbol) <= section.sh_offset + section.sh_size;
           at += sizeof(Symbol)) {
        Symbol symbol;
        ASSERT_TRUE(readAt(file, at, &symbol));
        // Local entries, such as the section symbols some targets' linkers
        // put here, are invisible to the loader.
        if (symbol.st_shndx == SHN_UNDEF || symbolBinding(symbol) == STB_LOCAL) continue;
        image->symbols.push_back({stringAt(file, strings, symbol.st_name), symbolType(symbol),
                                  symbolBinding(symbol), symbol.st_value});
      }
    } else {
      for (uint64_t at = section.sh_offset; at + sizeof(DynamicEntry) <= section.sh_offset + section.sh_size;
           at += sizeof(DynamicEntry)) {
        DynamicEntry entry;
        ASSERT_TRUE(readAt(file, at, &entry));
        // For DT_SONAME the value is an offset into the linked string table, not an address or the
        // text itself.
        if (entry.d_tag == DT_SONAME) image->soname = stringAt(file, strings, entry.d_un.d_val);
      }
    }
  }
  // A file without section headers passes through the loop without a failure, so the absence is
  // reported here.
  ASSERT_TRUE(sawSymbols) << "no .dynsym section";
}

class SharedLibrary : public ::testing::Test {
 protected:
  // Runs once before the first test, so the file is parsed a single time and the tests share the
  // result without changing it. A fatal failure in readImage ends that function alone; SetUp then
  // decides whether the tests can run.
  static void SetUpTestSuite() {
    image_ = new LibraryImage;
    readImage(readFile(RUKOT_LIBRARY_FILE), image_);
  }
  static void TearDownTestSuite() {
    delete image_;
    image_ = nullptr;
  }
  // A fatal failure here keeps the test body from running, so the bodies may count on at least one
  // symbol.
  void SetUp() override { ASSERT_FALSE(image_->symbols.empty()) << "could not read " << RUKOT_LIBRARY_FILE; }

  static LibraryImage* image_;
};

LibraryImage* SharedLibrary::image_ = nullptr;

// Exactly the header's functions are visible, every one of them a global
// function: no internal routine and no data leaks out.
TEST_F(SharedLibrary, ExportsExactlyThePublicFunctions) {
  std::set<std::string> functions;
  for (const DefinedSymbol& symbol : image_->symbols) {
    EXPECT_EQ(symbol.type, STT_FUNC) << symbol.name << " is not a function";
    EXPECT_EQ(symbol.binding, STB_GLOBAL) << symbol.name;
    // insert reports false in second when the name is already there. The set alone would hide a
    // repeated name from the comparison below.
    EXPECT_TRUE(functions.insert(symbol.name).second) << symbol.name << " appears twice";
  }
  expectThePublicFunctions(functions);
}

// The linker copies the soname into programs linked against the library and the loader looks for
// that name, so a changed minor version leaves existing programs able to find it.
TEST_F(SharedLibrary, SonameCarriesTheMajorVersion) { EXPECT_EQ(image_->soname, "librukotzv.so.6"); }

// The file name carries the build variant tag and the version the record
// reports.
TEST_F(SharedLibrary, FileNameMatchesTheVersionRecord) {
  const LibVersion* version = rukotGetLibVersion();
  const std::string path = RUKOT_LIBRARY_FILE;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path
  // as the name.
  const std::string file = path.substr(path.find_last_of('/') + 1);
  // With the tag zv and version 6.1 this is librukotzv.so.6.1.
  const std::string expected = "librukot" + std::string(version->cpuTag) + ".so." +
                               std::to_string(version->versionMajor) + "." +
                               std::to_string(version->versionMinor);
  // Compares the front of the name only, so further text may follow the minor version.
  EXPECT_EQ(file.compare(0, expected.size(), expected), 0) << file << " does not start with " << expected;
}

// Returns 0 for a name that is not there, so a caller comparing two results must first rule out 0.
uint64_t symbolValue(const LibraryImage& image, const std::string& name) {
  for (const DefinedSymbol& symbol : image.symbols) {
    if (symbol.name == name) return symbol.value;
  }
  return 0;
}

// Subtraction is addition in characteristic 2: one entry point, two names.
TEST_F(SharedLibrary, SubtractionIsAnAliasOfAddition) {
  for (const auto& [add, sub] :
       {std::pair<std::string, std::string>{"ruksGFAdd_8u", "ruksGFSub_8u"},
        std::pair<std::string, std::string>{"ruksPolyGFAdd_8u", "ruksPolyGFSub_8u"}}) {
    SCOPED_TRACE(add + " / " + sub);
    // Without this check two missing names would both give 0 and pass as aliases.
    EXPECT_NE(symbolValue(*image_, add), 0u);
    EXPECT_EQ(symbolValue(*image_, add), symbolValue(*image_, sub));
  }

  // The file's table was compared above; this asks the loader itself. RTLD_NOW resolves the
  // library's function references during the call, so an unresolved one fails here and not at a
  // later use.
  void* library = dlopen(RUKOT_LIBRARY_FILE, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"ruksGFAdd_8u", "ruksGFSub_8u", "ruksPolyGFAdd_8u", "ruksPolyGFSub_8u"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  // Null results were reported in the loop above, so equality here cannot pass unnoticed on two
  // failed lookups.
  EXPECT_EQ(dlsym(library, "ruksGFAdd_8u"), dlsym(library, "ruksGFSub_8u"));
  EXPECT_EQ(dlsym(library, "ruksPolyGFAdd_8u"), dlsym(library, "ruksPolyGFSub_8u"));
  EXPECT_EQ(dlsym(library, "gfBitMulMod"), nullptr) << "an internal routine is visible";
  dlclose(library);
}

}  // namespace
