// Every header field of every record kind, altered to each hostile value,
// under every function that reads the record.
//
// A record sits in caller memory, so any of its integers may have been
// overwritten. Each cell of the matrix alters one field of one record in a
// fresh hostile world and makes the function's valid call. A value the
// record's rules refuse must give StatusContextMismatch and leave every byte
// of caller memory as it was; any other value may give any documented
// status, but the call must leave every byte outside its own outputs as it
// was. Under AddressSanitizer the guard bytes behind every block are
// poisoned for the call, so a read past any record is a report, not a
// silent pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "hostile/call_table.hpp"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RUKOT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define RUKOT_TEST_ASAN 1
#endif
#ifdef RUKOT_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

using hostile::Args;
using hostile::FunctionCase;
using hostile::Item;
using hostile::World;

enum class Kind { Field, Poly, Encoder, Decoder };

// The kind of record an item of the world holds, if any.
bool recordKind(Item item, Kind* kind) {
  *kind = Kind::Field;
  if (item == Item::Field) {
    *kind = Kind::Field;
  } else if (item >= Item::PolyA && item <= Item::PolyDegree256) {
    *kind = Kind::Poly;
  } else if (item == Item::Encoder) {
    *kind = Kind::Encoder;
  } else if (item == Item::Decoder) {
    *kind = Kind::Decoder;
  } else {
    return false;
  }
  return true;
}

// The record values a field's rules are judged by.
struct Own {
  int64_t value;     // the field's own value
  int64_t capacity;  // a polynomial's capacity
  int64_t degree;    // a polynomial's stored degree
};

enum class Width { Int32, Byte, Pointer, Tables, Rebuild };

// One header field: where it is, which values to try beyond the common
// ones, and which values an intact record may hold there.
struct HeaderField {
  const char* name;
  std::size_t offset;
  Width width;
  std::vector<int64_t> extra;
  bool (*accepts)(int64_t value, const Own& own);
};

bool onlyOwn(int64_t value, const Own& own) { return value == own.value; }
bool anything(int64_t, const Own&) { return true; }

constexpr int64_t kFieldOrder = 16;
constexpr int64_t kTagGF = TagGF;
constexpr int64_t kTagPoly = TagPolyGF;

// Pointer fields name items; field rebuilds name m; table fills name a
// byte, or -1 for random bytes.
std::vector<HeaderField> fieldsOf(Kind kind) {
  switch (kind) {
    case Kind::Field:
      return {{"tag", 0, Width::Int32, {kTagPoly}, onlyOwn},
              {"degree m", 4, Width::Int32, {3, 8, 9, 33}, onlyOwn},
              {"order", 8, Width::Int32, {8, 32, 256, 512}, onlyOwn},
              {"polynomial bits", 12, Width::Int32, {0x11D}, anything},
              {"alpha", 16, Width::Byte, {kFieldOrder, kFieldOrder - 1}, anything},
              {"reserved byte", 17, Width::Byte, {}, anything},
              {"antilogarithm table offset", 20, Width::Int32, {}, anything},
              {"logarithm table offset", 24, Width::Int32, {}, anything},
              {"tables", 28, Width::Tables, {0x00, 0xFF, 0x0F, -1}, anything},
              {"record rebuilt", 0, Width::Rebuild, {1, 3}, anything}};
    case Kind::Poly:
      return {{"tag", 0, Width::Int32, {kTagGF}, onlyOwn},
              {"capacity",
               4,
               Width::Int32,
               {},
               [](int64_t v, const Own& own) { return v >= 1 && v > own.degree; }},
              {"stored degree",
               8,
               Width::Int32,
               {},
               [](int64_t v, const Own& own) { return v >= 0 && v < own.capacity; }},
              {"field reference",
               12,
               Width::Pointer,
               {static_cast<int64_t>(Item::Null), static_cast<int64_t>(Item::PolyA),
                static_cast<int64_t>(Item::Uninitialised), static_cast<int64_t>(Item::FieldBlock)},
               [](int64_t v, const Own&) { return v == static_cast<int64_t>(Item::FieldBlock); }}};
    case Kind::Encoder:
      return {{"tag", 0, Width::Int32, {}, onlyOwn},
              {"n", 4, Width::Int32, {kFieldOrder, 256, hostile::kK}, onlyOwn},
              {"k", 8, Width::Int32, {hostile::kN}, onlyOwn},
              {"field reference",
               12,
               Width::Pointer,
               {static_cast<int64_t>(Item::Null), static_cast<int64_t>(Item::PolyA),
                static_cast<int64_t>(Item::Uninitialised), static_cast<int64_t>(Item::FieldBlock)},
               // GF(8) is too small for n = 15.
               [](int64_t, const Own&) { return false; }},
              {"generator tag", 20, Width::Int32, {kTagGF}, onlyOwn},
              {"generator capacity", 24, Width::Int32, {}, onlyOwn},
              {"generator degree", 28, Width::Int32, {}, onlyOwn},
              {"generator field reference",
               32,
               Width::Pointer,
               {static_cast<int64_t>(Item::Null), static_cast<int64_t>(Item::PolyA)},
               anything},
              {"generator coefficient 0", 40, Width::Byte, {}, anything},
              {"generator top coefficient", 44, Width::Byte, {}, anything}};
    case Kind::Decoder:
      return {{"tag", 0, Width::Int32, {}, onlyOwn},
              {"n",
               4,
               Width::Int32,
               {kFieldOrder, 256, hostile::kK},
               [](int64_t v, const Own&) { return v > hostile::kK && v < kFieldOrder; }},
              {"k",
               8,
               Width::Int32,
               {hostile::kN},
               [](int64_t v, const Own&) { return v >= 1 && v < hostile::kN; }},
              {"field reference",
               12,
               Width::Pointer,
               {static_cast<int64_t>(Item::Null), static_cast<int64_t>(Item::PolyA),
                static_cast<int64_t>(Item::Uninitialised), static_cast<int64_t>(Item::FieldBlock)},
               [](int64_t, const Own&) { return false; }},
              {"first root",
               20,
               Width::Byte,
               {kFieldOrder, kFieldOrder - 1},
               [](int64_t v, const Own&) { return v >= 1 && v < kFieldOrder; }},
              {"second root", 21, Width::Byte, {}, anything}};
  }
  return {};
}

// The common hostile values, then the field's own neighbours and extras.
std::vector<int64_t> valuesFor(const HeaderField& field, int64_t own) {
  std::vector<int64_t> values;
  switch (field.width) {
    case Width::Int32:
      values = {0, 1, -1, INT32_MAX, INT32_MIN, own - 1, own + 1};
      break;
    case Width::Byte:
      values = {0, 1, 0xFF, own - 1, own + 1};
      break;
    case Width::Pointer:
    case Width::Tables:
    case Width::Rebuild:
      break;
  }
  values.insert(values.end(), field.extra.begin(), field.extra.end());
  if (field.width == Width::Byte) {
    values.erase(std::remove_if(values.begin(), values.end(), [](int64_t v) { return v < 0 || v > 0xFF; }),
                 values.end());
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

int64_t readOwn(World& world, Item item, const HeaderField& field) {
  const auto* bytes = static_cast<const uint8_t*>(world.address(item));
  if (field.width == Width::Byte) return bytes[field.offset];
  if (field.width != Width::Int32) return 0;
  int32_t value = 0;
  std::memcpy(&value, bytes + field.offset, sizeof value);
  return value;
}

// The field of the world rebuilt in place as GF(2^m).
void rebuildField(World& world, int64_t m) {
  const uint8_t gen1[] = {1, 1};
  const uint8_t gen3[] = {1, 1, 0, 1};
  ASSERT_EQ(ruksGFInit_8u(static_cast<int32_t>(m), m == 1 ? gen1 : gen3, world.as<GFContext_8u>(Item::Field)),
            StatusOk);
}

void alter(World& world, Item item, const HeaderField& field, int64_t value) {
  auto* bytes = static_cast<uint8_t*>(world.address(item));
  switch (field.width) {
    case Width::Int32: {
      const auto word = static_cast<int32_t>(static_cast<uint32_t>(value));
      std::memcpy(bytes + field.offset, &word, sizeof word);
      break;
    }
    case Width::Byte:
      bytes[field.offset] = static_cast<uint8_t>(value);
      break;
    case Width::Pointer: {
      const auto targetItem = static_cast<Item>(value);
      // The block beside the field holds GF(8), a smaller intact field.
      if (targetItem == Item::FieldBlock) {
        const uint8_t gen3[] = {1, 1, 0, 1};
        ASSERT_EQ(ruksGFInit_8u(3, gen3, world.as<GFContext_8u>(Item::FieldBlock)), StatusOk);
      }
      void* target = world.address(targetItem);
      std::memset(bytes + field.offset, 0, 8);
      std::memcpy(bytes + field.offset, &target, sizeof target);
      break;
    }
    case Width::Tables: {
      std::mt19937 rng(20261224);
      for (std::size_t i = 0; i < 2 * kFieldOrder; ++i) {
        bytes[field.offset + i] = value < 0 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(value);
      }
      break;
    }
    case Width::Rebuild:
      rebuildField(world, value);
      break;
  }
}

// The pointer arguments each function may write; every other byte of the
// world must survive the call.
const std::map<std::string, std::vector<std::size_t>>& outputSlots() {
  static const std::map<std::string, std::vector<std::size_t>> slots = {
      {"ruksGFAdd_8u", {0}},
      {"ruksGFSub_8u", {0}},
      {"ruksGFNeg_8u", {0}},
      {"ruksGFMul_8u", {0}},
      {"ruksGFDiv_8u", {0}},
      {"ruksGFInv_8u", {0}},
      {"ruksGFPow_8u", {0}},
      {"ruksGFExpAlpha_8u", {0}},
      {"ruksGFLogAlpha_8u", {0}},
      {"ruksPolyGFInit_8u", {1}},
      {"ruksPolyGFGetRef_8u", {0, 1, 2}},
      {"ruksPolyGFSetCoeffs_8u", {1}},
      {"ruksPolyGFSetDegree_8u", {0}},
      {"ruksPolyGFCopy_8u", {1}},
      {"ruksPolyGFAdd_8u", {2}},
      {"ruksPolyGFSub_8u", {2}},
      {"ruksPolyGFShlC_8u", {1}},
      {"ruksPolyGFShrC_8u", {1}},
      {"ruksPolyGFDerive_8u", {1}},
      {"ruksPolyGFValue_8u", {1}},
      {"ruksPolyGFMul_8u", {2}},
      {"ruksPolyGFDiv_8u", {2, 3}},
      {"ruksPolyGFMod_8u", {2}},
      {"ruksPolyGFGCD_8u", {2}},
      {"ruksPolyGFRoots_8u", {1, 2}},
      {"ruksPolyGFIrreducible_8u", {1}},
      {"ruksPolyGFPrimitive_8u", {1}},
      {"ruksRSEncodeInit_8u", {1}},
      {"ruksRSEncodeGetBufferSize_8u", {1}},
      {"ruksRSEncode_8u", {1, 3}},
      {"ruksRSDecodeInit_8u", {1}},
      {"ruksRSDecodeBMGetBufferSize_8u", {1}},
      {"ruksRSDecodeEEGetBufferSize_8u", {1}},
      {"ruksRSDecodeBM_8u", {1, 3}},
      {"ruksRSDecodeEE_8u", {1, 3}}};
  return slots;
}

bool isDocumentedStatus(int32_t status) {
  static const int32_t all[] = {
      StatusOk,          StatusNoMemory,       StatusBadArgument, StatusDecodeFailure,   StatusOutOfRange,
      StatusNullPointer, StatusDivisionByZero, StatusNoRoom,      StatusContextMismatch, StatusNegativeShift};
  return std::find(std::begin(all), std::end(all), status) != std::end(all);
}

// One cell: which record, which field, which value.
struct Cell {
  Item item;
  HeaderField field;
  int64_t value;
  bool refused;
  std::string what;
};

// The records a function reads: its record arguments, and the field every
// polynomial and codec record refers to.
std::vector<Item> recordsRead(const FunctionCase& f) {
  const std::vector<std::size_t>& outputs =
      outputSlots().count(f.name) ? outputSlots().at(f.name) : std::vector<std::size_t>{};
  std::vector<Item> records;
  for (std::size_t slot = 0; slot < f.pointers.size(); ++slot) {
    const Item item = f.pointers[slot];
    Kind kind;
    const bool isOutput = std::find(outputs.begin(), outputs.end(), slot) != outputs.end();
    // A record that is only initialised is not read; a result polynomial is.
    if (!recordKind(item, &kind) || (isOutput && kind != Kind::Poly)) continue;
    if (std::find(records.begin(), records.end(), item) == records.end()) records.push_back(item);
  }
  if (!records.empty() && std::find(records.begin(), records.end(), Item::Field) == records.end()) {
    records.push_back(Item::Field);
  }
  return records;
}

std::vector<Cell> cellsOf(const FunctionCase& f) {
  World world = hostile::makeWorld();
  std::vector<Cell> cells;
  for (Item item : recordsRead(f)) {
    Kind kind;
    recordKind(item, &kind);
    for (const HeaderField& field : fieldsOf(kind)) {
      Own own{readOwn(world, item, field), 0, 0};
      if (kind == Kind::Poly) {
        own.capacity = fieldAt(world.address(item), 4);
        own.degree = fieldAt(world.address(item), 8);
      }
      for (int64_t value : valuesFor(field, own.value)) {
        const bool refused = !field.accepts(value, own);
        cells.push_back({item, field, value, refused,
                         "record " + std::to_string(static_cast<int>(item)) + ", " + field.name + " = " +
                             std::to_string(value)});
      }
    }
  }
  return cells;
}

// Guard bytes behind every block are unreadable while the call runs.
void poisonGuards([[maybe_unused]] World& world, [[maybe_unused]] bool poison) {
#ifdef RUKOT_TEST_ASAN
  for (GuardedBlock& block : world.blocks) {
    uint8_t* guard = block.bytes.data() + block.size;
    if (poison) {
      ASAN_POISON_MEMORY_REGION(guard, kGuardBytes);
    } else {
      ASAN_UNPOISON_MEMORY_REGION(guard, kGuardBytes);
    }
  }
#endif
}

Args argsOf(World& world, const FunctionCase& f) {
  Args args;
  for (std::size_t i = 0; i < f.pointers.size(); ++i) args.p[i] = world.address(f.pointers[i]);
  for (std::size_t i = 0; i < f.values.size(); ++i) args.v[i] = f.values[i];
  return args;
}

// A caller sizes a codec's scratch by the query on the record as it
// stands; a record the query refuses keeps the world's buffer.
void sizeScratch(World& world) {
  int32_t size = 0;
  auto regrow = [&world](Item item, int32_t wanted) {
    GuardedBlock& block = world.blocks[static_cast<std::size_t>(item)];
    if (static_cast<std::size_t>(wanted) > block.size) block = guardedBlock(static_cast<std::size_t>(wanted));
  };
  if (ruksRSEncodeGetBufferSize_8u(world.as<RSEncodeContext_8u>(Item::Encoder), &size) == StatusOk) {
    regrow(Item::EncodeBuffer, size);
  }
  const auto* decoder = world.as<RSDecodeContext_8u>(Item::Decoder);
  if (ruksRSDecodeBMGetBufferSize_8u(decoder, &size) == StatusOk) regrow(Item::DecodeBuffer, size);
  if (ruksRSDecodeEEGetBufferSize_8u(decoder, &size) == StatusOk) regrow(Item::DecodeBuffer, size);
}

void runCell(const FunctionCase& f, const Cell& cell, RsKernel kernel) {
  const kernels::Forced forced(kernel);
  World world = hostile::makeWorld();
  alter(world, cell.item, cell.field, cell.value);
  sizeScratch(world);
  const World before = world;
  poisonGuards(world, true);
  const int32_t status = f.call(argsOf(world, f));
  poisonGuards(world, false);

  EXPECT_TRUE(isDocumentedStatus(status)) << status;
  EXPECT_TRUE(world.guardsIntact());
  if (cell.refused) {
    EXPECT_EQ(status, StatusContextMismatch);
    EXPECT_TRUE(world.snapshot() == before.snapshot()) << "a refused call wrote";
    return;
  }
  const std::vector<std::size_t>& outputs =
      outputSlots().count(f.name) ? outputSlots().at(f.name) : std::vector<std::size_t>{};
  for (std::size_t i = 0; i < hostile::kItemCount; ++i) {
    const auto item = static_cast<Item>(i);
    bool isOutput = false;
    for (std::size_t slot : outputs) isOutput = isOutput || f.pointers[slot] == item;
    if (isOutput) continue;
    EXPECT_TRUE(world.blocks[i].bytes == before.blocks[i].bytes) << "item " << i << " changed";
  }
}

class RecordFields : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(RecordFields, EveryAlteredFieldGivesAStatusAndKeepsMemory) {
  const std::vector<Cell> cells = cellsOf(GetParam());
  for (RsKernel kernel : hostile::kernelsFor(GetParam())) {
    for (const Cell& cell : cells) {
      SCOPED_TRACE(cell.what + " on " + kernels::nameOf(kernel));
      runCell(GetParam(), cell, kernel);
    }
  }
}

std::vector<FunctionCase> functionsReadingRecords() {
  std::vector<FunctionCase> all = hostile::allFunctions();
  all.erase(
      std::remove_if(all.begin(), all.end(), [](const FunctionCase& f) { return recordsRead(f).empty(); }),
      all.end());
  return all;
}

INSTANTIATE_TEST_SUITE_P(EveryReader, RecordFields, ::testing::ValuesIn(functionsReadingRecords()),
                         [](const ::testing::TestParamInfo<FunctionCase>& info) { return info.param.name; });

// The matrix's size, printed for the record; it only grows with the table.
TEST(RecordFieldMatrix, CoversEveryReaderOfEveryRecord) {
  std::size_t total = 0;
  for (const FunctionCase& f : functionsReadingRecords())
    total += cellsOf(f).size() * hostile::kernelsFor(f).size();
  std::printf("record field matrix: %zu cells over %zu functions and %zu kernels\n", total,
              functionsReadingRecords().size(), kernels::available().size());
  EXPECT_GT(total, 1000u);
}

// ---- Polynomial bits under codes of larger fields ------------------------
//
// The world above is GF(16), whose codes are too short for the paths that
// take a word's syndromes from its remainder, and whose parity register is
// one word. These cells alter the generating polynomial bits of fields of
// 32, 64 and 128 elements under live codes of every parity count that picks
// a path of its own (one register word or more, each table step, the
// roots' values for a few parity symbols, the vector decoders' one-register
// iteration, the remainder or the word itself for the syndromes), and run
// the encoder and both decoders on every kernel. The field's tables stay
// intact, so every product a call takes from them is an element: a symbol
// that leaves the field shows a product by y that did not reduce, and
// under AddressSanitizer any read past a table or a block is a report.

struct LargerCode {
  int32_t m;
  int32_t n;
  int32_t k;
  int32_t root;
};

// Each field's generating polynomial, ascending coefficients.
std::vector<uint8_t> generatorOf(int32_t m) {
  switch (m) {
    case 5:
      return {1, 0, 1, 0, 0, 1};  // x^5 + x^2 + 1
    case 6:
      return {1, 1, 0, 0, 0, 0, 1};  // x^6 + x + 1
    default:
      return {1, 0, 0, 1, 0, 0, 0, 1};  // x^7 + x^3 + 1
  }
}

std::vector<LargerCode> largerCodes() {
  std::vector<LargerCode> codes;
  const struct {
    int32_t m;
    int32_t n;
    std::vector<int32_t> parityCounts;
  } shapes[] = {
      {5, 31, {1, 2, 4, 5, 8, 9, 16, 17, 30}},
      {6, 32, {1, 2, 3, 4, 8, 16, 17}},
      {6, 63, {1, 2, 4, 5, 8, 9, 16, 17, 32, 33, 62}},
      {7, 62, {3}},
      {7, 127, {1, 2, 3, 4, 5, 8, 9, 16, 17, 24, 32, 33, 64, 65, 100, 126}},
  };
  for (const auto& shape : shapes) {
    for (int32_t parity : shape.parityCounts) {
      // Both kinds of first root: 1 (b = 0) and alpha.
      codes.push_back({shape.m, shape.n, shape.n - parity, parity % 2 == 0 ? 1 : 2});
    }
  }
  return codes;
}

// Polynomial bits a caller may store: none, 1, x^8 alone, the own bits with
// x^m cleared, every bit, and the own bits with a low term flipped.
std::vector<uint32_t> alteredPolynomialBits(uint32_t own, int32_t m) {
  return {0u, 1u, 0x100u, own ^ (uint32_t{1} << m), 0xFFFFFFFFu, own ^ 2u};
}

// One code's records, each in a block of its exact size, so that a read
// past one is a heap report under AddressSanitizer.
struct LargerCodeRecords {
  std::vector<uint8_t> field;
  std::vector<uint8_t> encoder;
  std::vector<uint8_t> decoder;
  std::vector<uint8_t> buffer;

  explicit LargerCodeRecords(const LargerCode& code) {
    int32_t size = 0;
    EXPECT_EQ(ruksGFGetSize_8u(code.m, &size), StatusOk);
    field.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(ruksGFInit_8u(code.m, generatorOf(code.m).data(), fieldRecord()), StatusOk);
    EXPECT_EQ(ruksRSEncodeGetSize_8u(code.n, code.k, &size), StatusOk);
    encoder.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(ruksRSEncodeInit_8u(code.n, code.k, fieldRecord(), code.root, encoderRecord()), StatusOk);
    EXPECT_EQ(ruksRSDecodeGetSize_8u(code.n, code.k, &size), StatusOk);
    decoder.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(ruksRSDecodeInit_8u(code.n, code.k, fieldRecord(), code.root, decoderRecord()), StatusOk);
    int32_t largest = 0;
    EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(encoderRecord(), &size), StatusOk);
    largest = std::max(largest, size);
    EXPECT_EQ(ruksRSDecodeBMGetBufferSize_8u(decoderRecord(), &size), StatusOk);
    largest = std::max(largest, size);
    EXPECT_EQ(ruksRSDecodeEEGetBufferSize_8u(decoderRecord(), &size), StatusOk);
    largest = std::max(largest, size);
    buffer.resize(static_cast<std::size_t>(largest));
  }

  GFContext_8u* fieldRecord() { return reinterpret_cast<GFContext_8u*>(field.data()); }
  RSEncodeContext_8u* encoderRecord() { return reinterpret_cast<RSEncodeContext_8u*>(encoder.data()); }
  RSDecodeContext_8u* decoderRecord() { return reinterpret_cast<RSDecodeContext_8u*>(decoder.data()); }

  uint32_t polynomialBits() const {
    uint32_t bits = 0;
    std::memcpy(&bits, field.data() + 12, sizeof bits);
    return bits;
  }
  void setPolynomialBits(uint32_t bits) { std::memcpy(field.data() + 12, &bits, sizeof bits); }
};

bool allElements(const std::vector<uint8_t>& symbols, int32_t m) {
  return std::all_of(symbols.begin(), symbols.end(), [m](uint8_t s) { return s < (1u << m); });
}

// Received words for a code: its codeword clean, with one error, with
// floor((n - k) / 2) errors, and one more; each with no erasures, and the
// last also with its first n - k positions erased.
struct Received {
  std::vector<uint8_t> word;
  std::vector<int32_t> erasures;
};

std::vector<Received> receivedWords(const LargerCode& code, const std::vector<uint8_t>& codeword,
                                    std::mt19937& rng) {
  const int32_t parity = code.n - code.k;
  const auto order = static_cast<uint32_t>(1u << code.m);
  std::vector<Received> words;
  for (int32_t errors : {0, 1, parity / 2, parity / 2 + 1}) {
    Received r{codeword, {}};
    std::vector<int32_t> positions(static_cast<std::size_t>(code.n));
    for (int32_t i = 0; i < code.n; ++i) positions[static_cast<std::size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), rng);
    for (int32_t e = 0; e < std::min(errors, code.n); ++e) {
      r.word[static_cast<std::size_t>(positions[static_cast<std::size_t>(e)])] ^=
          static_cast<uint8_t>(1 + rng() % (order - 1));
    }
    words.push_back(r);
  }
  Received erased = words.back();
  for (int32_t i = 0; i < parity; ++i) erased.erasures.push_back(i);
  words.push_back(erased);
  return words;
}

TEST(RecordFieldMatrix, PolynomialBitsOfLargerFieldsKeepEveryKernelInItsTables) {
  std::mt19937 rng(20270103);
  for (const LargerCode& code : largerCodes()) {
    LargerCodeRecords records(code);
    const auto order = static_cast<uint32_t>(1u << code.m);
    std::vector<uint8_t> message(static_cast<std::size_t>(code.k));
    for (uint8_t& symbol : message) symbol = static_cast<uint8_t>(rng() % order);
    std::vector<uint8_t> codeword(static_cast<std::size_t>(code.n));
    ASSERT_EQ(
        ruksRSEncode_8u(message.data(), codeword.data(), records.encoderRecord(), records.buffer.data()),
        StatusOk);
    const std::vector<Received> words = receivedWords(code, codeword, rng);
    const uint32_t own = records.polynomialBits();
    for (uint32_t bits : alteredPolynomialBits(own, code.m)) {
      records.setPolynomialBits(bits);
      const std::vector<uint8_t> field = records.field;
      const std::vector<uint8_t> encoder = records.encoder;
      const std::vector<uint8_t> decoder = records.decoder;
      for (RsKernel kernel : kernels::available()) {
        SCOPED_TRACE("GF(" + std::to_string(order) + ") RS(" + std::to_string(code.n) + "," +
                     std::to_string(code.k) + ") root " + std::to_string(code.root) + ", polynomial bits " +
                     std::to_string(bits) + " on " + kernels::nameOf(kernel));
        const kernels::Forced forced(kernel);
        std::vector<uint8_t> encoded(static_cast<std::size_t>(code.n));
        EXPECT_EQ(
            ruksRSEncode_8u(message.data(), encoded.data(), records.encoderRecord(), records.buffer.data()),
            StatusOk);
        EXPECT_TRUE(allElements(encoded, code.m)) << "the parity left the field";
        for (const Received& received : words) {
          for (auto* decode : {ruksRSDecodeBM_8u, ruksRSDecodeEE_8u}) {
            std::vector<uint8_t> word = received.word;
            const int32_t status = decode(received.erasures.empty() ? nullptr : received.erasures.data(),
                                          static_cast<int32_t>(received.erasures.size()), word.data(),
                                          records.decoderRecord(), records.buffer.data());
            EXPECT_TRUE(status == StatusOk || status == StatusDecodeFailure) << status;
            if (status == StatusDecodeFailure) {
              EXPECT_TRUE(word == received.word) << "a failed decode wrote";
            }
            EXPECT_TRUE(allElements(word, code.m)) << "a correction left the field";
          }
        }
        EXPECT_TRUE(records.field == field && records.encoder == encoder && records.decoder == decoder)
            << "a call wrote into a record";
      }
    }
    records.setPolynomialBits(own);
  }
}

}  // namespace
