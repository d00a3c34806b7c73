// Codec records, guarded caller arrays, a table of fields and an independent
// codeword check for the Reed-Solomon tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rukot.h"
#include "support/canary.hpp"
#include "support/gf2_reference.hpp"
#include "support/records.hpp"

namespace codec {

using Bytes = std::vector<uint8_t>;

// Irreducible generating polynomials of degrees 2 .. 8; 0x19 and 0x3D are
// primitive too, 0x1F, 0x49 and 0x11B are not, so their alpha is not 2.
struct FieldCase {
  int32_t m;
  uint32_t polyBits;
};
inline constexpr FieldCase kFields[] = {{2, 0x7},  {3, 0xB},  {3, 0xD},   {4, 0x13},  {4, 0x19},
                                        {4, 0x1F}, {5, 0x25}, {5, 0x3D},  {6, 0x43},  {6, 0x49},
                                        {7, 0x89}, {7, 0x83}, {8, 0x11D}, {8, 0x11B}, {8, 0x187}};

using ::makeDecoder;
using ::makeEncoder;

inline int32_t encodeBufferSize(const RSEncodeContext_8u* encoder) {
  int32_t size = 0;
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(encoder, &size), StatusOk);
  return size;
}

inline int32_t bmBufferSize(const RSDecodeContext_8u* decoder) {
  int32_t size = 0;
  EXPECT_EQ(ruksRSDecodeBMGetBufferSize_8u(decoder, &size), StatusOk);
  return size;
}

inline int32_t eeBufferSize(const RSDecodeContext_8u* decoder) {
  int32_t size = 0;
  EXPECT_EQ(ruksRSDecodeEEGetBufferSize_8u(decoder, &size), StatusOk);
  return size;
}

inline Bytes encode(const RSEncodeContext_8u* encoder, const Bytes& message, int32_t n) {
  Bytes codeword(static_cast<std::size_t>(n));
  Bytes buffer(static_cast<std::size_t>(encodeBufferSize(encoder)));
  EXPECT_EQ(ruksRSEncode_8u(message.data(), codeword.data(), encoder, buffer.data()), StatusOk);
  return codeword;
}

// One case of a size query: the lengths, the status and the size it writes
// (-1, the cell's old value, when it refuses).
struct SizeCase {
  int32_t n, k, status, size;
};

template <typename GetSize, std::size_t N>
void expectSizeQueries(GetSize getSize, const SizeCase (&cases)[N]) {
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + ", " + std::to_string(c.k));
    int32_t size = -1;
    EXPECT_EQ(getSize(c.n, c.k, &size), c.status);
    EXPECT_EQ(size, c.size);
  }
}

// Initialises a 15, 11 code with root 2 in a guarded block of exactly the
// reported size, then checks the header both codec records begin with: tag,
// n, k and the field. Call under ASSERT_NO_FATAL_FAILURE.
template <typename Context, typename GetSize, typename Init>
void initInReportedSize(GetSize getSize, Init init, const GFContext_8u* field, uint32_t tag,
                        GuardedBlock& block) {
  int32_t size = 0;
  ASSERT_EQ(getSize(15, 11, &size), StatusOk);
  block = guardedBlock(static_cast<std::size_t>(size));
  auto* record = block.as<Context>();
  ASSERT_EQ(init(15, 11, field, 2, record), StatusOk);
  EXPECT_TRUE(guardIntact(block));
  EXPECT_EQ(fieldAt(record, 0), tag);
  EXPECT_EQ(fieldAt(record, 4), 15u);
  EXPECT_EQ(fieldAt(record, 8), 11u);
  const GFContext_8u* stored = nullptr;
  std::memcpy(&stored, block.bytes.data() + 12, sizeof stored);
  EXPECT_EQ(stored, field);
}

// One case of an Init entry's checks; nullBlock passes no block at all.
struct InitCase {
  const char* what;
  int32_t n, k;
  const GFContext_8u* field;
  int32_t root;
  bool nullBlock;
  int32_t status;
};

// Each case must fail with its status and leave a block of blockSize bytes
// as it was.
template <typename Context, typename Init, std::size_t N>
void expectInitRefuses(Init init, const InitCase (&cases)[N], std::size_t blockSize) {
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedBlock block = guardedBlock(blockSize);
    const Bytes before = block.bytes;
    EXPECT_EQ(init(c.n, c.k, c.field, c.root, c.nullBlock ? nullptr : block.as<Context>()), c.status);
    EXPECT_EQ(block.bytes, before);
  }
}

// A caller array with guard bytes on both sides that must stay untouched.
inline constexpr std::size_t kGuard = 24;
inline constexpr uint8_t kGuardByte = 0x5C;

struct Guarded {
  Bytes bytes;
  std::size_t size;

  uint8_t* data() { return bytes.data() + kGuard; }
  Bytes contents() const {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(kGuard),
                 bytes.begin() + static_cast<std::ptrdiff_t>(kGuard + size));
  }
  bool guardsIntact() const {
    const auto isGuard = [](uint8_t b) { return b == kGuardByte; };
    return std::all_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kGuard), isGuard) &&
           std::all_of(bytes.end() - static_cast<std::ptrdiff_t>(kGuard), bytes.end(), isGuard);
  }
};

inline Guarded guarded(std::size_t size, uint8_t fill) {
  Guarded g{Bytes(size + 2 * kGuard, kGuardByte), size};
  std::fill(g.data(), g.data() + size, fill);
  return g;
}

inline Guarded guarded(const Bytes& contents) {
  Guarded g = guarded(contents.size(), 0);
  std::copy(contents.begin(), contents.end(), g.data());
  return g;
}

// A code over one of the fields with its own arithmetic, independent of the
// library's tables: products by carry-less multiplication and reduction.
struct Code {
  const GFContext_8u* field;
  FieldCase fieldCase;
  int32_t n;
  int32_t k;
  uint8_t root;

  uint32_t order() const { return uint32_t{1} << fieldCase.m; }
  uint8_t mul(uint8_t a, uint8_t b) const {
    return static_cast<uint8_t>(gf2ref::elementMul(a, b, fieldCase.polyBits, fieldCase.m));
  }
  uint8_t alpha() const {
    uint8_t a = 0;
    EXPECT_EQ(ruksGFExpAlpha_8u(1, &a, field), StatusOk);
    return a;
  }
  // The word's polynomial, byte j the coefficient of x^(n-1-j), at x.
  uint8_t valueAt(const Bytes& word, uint8_t x) const {
    uint8_t v = 0;
    for (uint8_t symbol : word) v = static_cast<uint8_t>(mul(v, x) ^ symbol);
    return v;
  }
  // A codeword vanishes at root * alpha^i for i = 0 .. n - k - 1.
  bool isCodeword(const Bytes& word) const {
    const uint8_t a = alpha();
    uint8_t x = root;
    for (int32_t i = 0; i < n - k; ++i) {
      if (valueAt(word, x) != 0) return false;
      x = mul(x, a);
    }
    return true;
  }
};

// A random code over a field: full length one time in three, else
// shortened; first root 1, alpha or any nonzero element.
inline Code randomCode(std::mt19937& rng, const GFContext_8u* field, FieldCase fieldCase) {
  Code code{field, fieldCase, 0, 0, 0};
  const int32_t fullLength = static_cast<int32_t>(code.order()) - 1;
  code.n = rng() % 3 == 0 ? fullLength : std::uniform_int_distribution<int32_t>(2, fullLength)(rng);
  code.k = std::uniform_int_distribution<int32_t>(1, code.n - 1)(rng);
  switch (rng() % 3) {
    case 0:
      code.root = 1;
      break;
    case 1:
      code.root = code.alpha();
      break;
    default:
      code.root = static_cast<uint8_t>(1 + rng() % (code.order() - 1));
  }
  return code;
}

inline std::string describe(const Code& code) {
  return "GF(2^" + std::to_string(code.fieldCase.m) + ") on " + std::to_string(code.fieldCase.polyBits) +
         ", n = " + std::to_string(code.n) + ", k = " + std::to_string(code.k) +
         ", root = " + std::to_string(code.root);
}

inline Bytes randomSymbols(std::mt19937& rng, std::size_t count, uint32_t order) {
  Bytes symbols(count);
  for (uint8_t& s : symbols) s = static_cast<uint8_t>(rng() % order);
  return symbols;
}

// count distinct positions 0 .. n - 1 in random order.
inline std::vector<int32_t> randomPositions(std::mt19937& rng, int32_t n, int32_t count) {
  std::vector<int32_t> all(static_cast<std::size_t>(n));
  for (int32_t j = 0; j < n; ++j) all[static_cast<std::size_t>(j)] = j;
  std::shuffle(all.begin(), all.end(), rng);
  all.resize(static_cast<std::size_t>(count));
  return all;
}

// Adds a nonzero random value at each position.
inline void addErrors(std::mt19937& rng, Bytes& word, const std::vector<int32_t>& positions, uint32_t order) {
  for (int32_t j : positions)
    word[static_cast<std::size_t>(j)] ^= static_cast<uint8_t>(1 + rng() % (order - 1));
}

// Replaces each position's symbol by any value, its own included.
inline void eraseSymbols(std::mt19937& rng, Bytes& word, const std::vector<int32_t>& positions,
                         uint32_t order) {
  for (int32_t j : positions) word[static_cast<std::size_t>(j)] = static_cast<uint8_t>(rng() % order);
}

}  // namespace codec
