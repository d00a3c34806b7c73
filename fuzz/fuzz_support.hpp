// What the fuzz targets share: a reader that turns the fuzzer's bytes into
// arguments, a check that aborts with the failed condition (libFuzzer keeps
// the input that caused it), and reference field arithmetic that is
// independent of the library's tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rukot.h"
#include "support/gf2_reference.hpp"

#define FUZZ_REQUIRE(condition)                                                                \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: requirement failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                            \
    }                                                                                          \
  } while (0)

// The references' own branches would only distract the fuzzer from the
// library's, and their coverage hooks would cost most of its time. Other
// compilers build the targets only to replay corpora, without such hooks.
#if defined(__clang__)
#define FUZZ_REFERENCE __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_REFERENCE
#endif

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The fuzzer's bytes, consumed from the front. An exhausted input yields
// zeros, so every input decodes to some complete sequence of calls.
struct Input {
  const uint8_t* data;
  std::size_t size;
  std::size_t used;
};

inline bool exhausted(const Input& in) { return in.used >= in.size; }

inline uint8_t takeByte(Input& in) { return exhausted(in) ? 0 : in.data[in.used++]; }

inline int32_t takeInt32(Input& in) {
  uint32_t value = 0;
  for (int32_t i = 0; i < 4; ++i) value |= uint32_t{takeByte(in)} << (8 * i);
  return static_cast<int32_t>(value);
}

// A small value in one byte; the byte 0xFF announces a full 32-bit value,
// so edges such as negative numbers and INT32_MAX cost five bytes.
inline int32_t takeSmallOrWide(Input& in) {
  const uint8_t first = takeByte(in);
  return first == 0xFF ? takeInt32(in) : first;
}

// A field GF(2^m) as the reference sees it. Its tables are built here by
// bit-serial multiplication (carry-less product and reduction), sharing no
// code with the library's, and turn the many products of a fuzz input into
// look-ups.
struct RefField {
  int32_t m;
  uint32_t polyBits;
  uint8_t alpha;  // as the library stores it
  // exp[i] = alpha^i for i up to twice the group order, so that the sum of
  // two logarithms needs no reduction.
  std::array<uint8_t, 512> exp;
  std::array<uint8_t, 256> log;
};

inline uint32_t orderOf(const RefField& f) { return uint32_t{1} << f.m; }
inline uint32_t groupOrderOf(const RefField& f) { return orderOf(f) - 1; }
// alpha as an element: in GF(2) the library stores 2, which stands for 1.
inline uint8_t alphaElementOf(const RefField& f) { return f.m == 1 ? 1 : f.alpha; }

// The hot loop of every reference: a and b must be elements.
FUZZ_REFERENCE inline uint8_t refMul(const RefField& f, uint32_t a, uint32_t b) {
  if (a == 0 || b == 0) return 0;
  return f.exp[uint32_t{f.log[a]} + f.log[b]];
}

// a^e, with 0^e = 0 for every e.
FUZZ_REFERENCE inline uint8_t refPow(const RefField& f, uint32_t a, uint64_t e) {
  if (a == 0) return 0;
  return f.exp[(uint64_t{f.log[a]} * (e % groupOrderOf(f))) % groupOrderOf(f)];
}

inline uint8_t refInv(const RefField& f, uint32_t a) { return refPow(f, a, groupOrderOf(f) - 1); }

inline uint8_t refDiv(const RefField& f, uint32_t a, uint32_t b) { return refMul(f, a, refInv(f, b)); }

// The generating polynomials that define a field of degree m: every
// irreducible binary polynomial of degree m.
inline const std::vector<uint32_t>& irreduciblePolys(int32_t m) {
  static const std::vector<std::vector<uint32_t>> table = [] {
    std::vector<std::vector<uint32_t>> rows(9);
    for (int32_t degree = 1; degree <= 8; ++degree) {
      for (uint32_t bits = 1u << degree; bits < (2u << degree); ++bits) {
        if (gf2ref::isIrreducible(bits)) rows[static_cast<std::size_t>(degree)].push_back(bits);
      }
    }
    return rows;
  }();
  return table[static_cast<std::size_t>(m)];
}

// The element the library must take as alpha: x itself when the polynomial
// is primitive, else the smallest element of full order; 2 stands in for
// GF(2), where no element passes the test.
inline uint8_t expectedAlpha(int32_t m, uint32_t polyBits) {
  if (m == 1 || gf2ref::xHasFullOrder(polyBits)) return 2;
  const uint32_t groupOrder = (uint32_t{1} << m) - 1;
  for (uint32_t a = 2; a <= groupOrder; ++a) {
    if (gf2ref::elementOrder(a, polyBits, m) == groupOrder) return static_cast<uint8_t>(a);
  }
  return 2;
}

// The reference field on a generating polynomial the library accepted.
inline RefField makeRefField(int32_t m, uint32_t polyBits) {
  RefField f{m, polyBits, expectedAlpha(m, polyBits), {}, {}};
  const uint8_t alpha = alphaElementOf(f);
  const uint32_t groupOrder = groupOrderOf(f);
  uint32_t x = 1;
  for (uint32_t j = 0; j < groupOrder; ++j) {
    f.exp[j] = static_cast<uint8_t>(x);
    f.log[x] = static_cast<uint8_t>(j);
    x = gf2ref::elementMul(x, alpha, polyBits, m);
  }
  for (uint32_t j = groupOrder; j < f.exp.size(); ++j) f.exp[j] = f.exp[j - groupOrder];
  return f;
}

// The status ruksGFInit_8u owes for m and the m + 1 coefficient bytes c.
inline int32_t expectedFieldInitStatus(int32_t m, const uint8_t* c) {
  if (m < 1 || m > 8) return StatusOutOfRange;
  if (c[m] != 1) return StatusBadArgument;
  uint32_t bits = 0;
  for (int32_t i = m; i >= 0; --i) {
    if (c[i] > 1) return StatusBadArgument;
    bits = 2 * bits + c[i];
  }
  return gf2ref::isIrreducible(bits) ? StatusOk : StatusBadArgument;
}

inline uint32_t bitsOfCoeffs(const uint8_t* c, int32_t m) {
  uint32_t bits = 0;
  for (int32_t i = m; i >= 0; --i) bits = 2 * bits + c[i];
  return bits;
}

// A field chosen by the input: an irreducible polynomial of a degree in
// 1 .. 8 picked from the table.
struct BuiltField {
  Bytes block;
  RefField ref;
};

inline const GFContext_8u* asField(const Bytes& block) {
  return reinterpret_cast<const GFContext_8u*>(block.data());
}

inline BuiltField buildPickedField(int32_t m, uint8_t pick) {
  const std::vector<uint32_t>& candidates = irreduciblePolys(m);
  const uint32_t bits = candidates[pick % candidates.size()];
  int32_t size = 0;
  FUZZ_REQUIRE(ruksGFGetSize_8u(m, &size) == StatusOk);
  BuiltField built{Bytes(static_cast<std::size_t>(size)), makeRefField(m, bits)};
  const Bytes c = gf2ref::bytesOf(bits, m);
  FUZZ_REQUIRE(ruksGFInit_8u(m, c.data(), reinterpret_cast<GFContext_8u*>(built.block.data())) == StatusOk);
  return built;
}

}  // namespace fuzz
