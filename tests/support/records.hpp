// Owning blocks for records in the tests and the benchmark: ask the size,
// allocate, initialise.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "rukot.h"

struct FreeBlock {
  void operator()(void* block) const { std::free(block); }
};

template <typename Record>
using Owned = std::unique_ptr<Record, FreeBlock>;

// A primitive generating polynomial of each degree 1 .. 8 (index m), the
// field the tests reach for first.
inline constexpr uint32_t kPrimitivePolys[9] = {0, 0x3, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D};

// The coefficient bytes c[0 .. m] of a generating polynomial given as bits.
inline std::vector<uint8_t> coeffsFromBits(uint32_t polyBits, int32_t m) {
  std::vector<uint8_t> c(static_cast<std::size_t>(m) + 1);
  for (int32_t i = 0; i <= m; ++i) c[static_cast<std::size_t>(i)] = (polyBits >> i) & 1u;
  return c;
}

// A field of degree m on polyBits; null if ruksGFInit_8u refuses it.
inline Owned<GFContext_8u> makeField(uint32_t polyBits, int32_t m) {
  int32_t size = 0;
  if (ruksGFGetSize_8u(m, &size) != StatusOk) return nullptr;
  Owned<GFContext_8u> field(static_cast<GFContext_8u*>(std::malloc(static_cast<std::size_t>(size))));
  const std::vector<uint8_t> c = coeffsFromBits(polyBits, m);
  if (ruksGFInit_8u(m, c.data(), field.get()) != StatusOk) return nullptr;
  return field;
}

inline Owned<GFContext_8u> makeField(uint32_t polyBits) {
  int32_t m = 0;
  while ((polyBits >> (m + 1)) != 0) ++m;
  return makeField(polyBits, m);
}

// A polynomial of the given capacity - 1 holding coeffs with stored degree
// coeffs.size() - 1 (not normalised), or the zero polynomial if coeffs is
// empty.
inline Owned<PolyGF_8u> makePoly(const GFContext_8u* field, int32_t maxDegree,
                                 const std::vector<uint8_t>& coeffs = {}) {
  int32_t size = 0;
  if (ruksPolyGFGetSize_8u(maxDegree, &size) != StatusOk) return nullptr;
  Owned<PolyGF_8u> poly(static_cast<PolyGF_8u*>(std::malloc(static_cast<std::size_t>(size))));
  if (ruksPolyGFInit_8u(field, maxDegree, poly.get()) != StatusOk) return nullptr;
  if (!coeffs.empty()) {
    uint8_t* slots = nullptr;
    ruksPolyGFGetRef_8u(&slots, nullptr, nullptr, poly.get());
    // Written through the handed-out pointer so that tests can store bytes
    // that are not field elements, which ruksPolyGFSetCoeffs_8u refuses.
    ruksPolyGFSetDegree_8u(static_cast<int32_t>(coeffs.size()) - 1, poly.get());
    for (std::size_t i = 0; i < coeffs.size(); ++i) slots[i] = coeffs[i];
  }
  return poly;
}

// The coefficients 0 .. stored degree of a polynomial.
inline std::vector<uint8_t> coeffsOf(PolyGF_8u* poly) {
  uint8_t* slots = nullptr;
  int32_t degree = 0;
  ruksPolyGFGetRef_8u(&slots, &degree, nullptr, poly);
  return std::vector<uint8_t>(slots, slots + degree + 1);
}

inline Owned<RSEncodeContext_8u> makeEncoder(const GFContext_8u* field, int32_t n, int32_t k, int32_t root) {
  int32_t size = 0;
  if (ruksRSEncodeGetSize_8u(n, k, &size) != StatusOk) return nullptr;
  Owned<RSEncodeContext_8u> encoder(
      static_cast<RSEncodeContext_8u*>(std::malloc(static_cast<std::size_t>(size))));
  if (ruksRSEncodeInit_8u(n, k, field, root, encoder.get()) != StatusOk) return nullptr;
  return encoder;
}

inline Owned<RSDecodeContext_8u> makeDecoder(const GFContext_8u* field, int32_t n, int32_t k, int32_t root) {
  int32_t size = 0;
  if (ruksRSDecodeGetSize_8u(n, k, &size) != StatusOk) return nullptr;
  Owned<RSDecodeContext_8u> decoder(
      static_cast<RSDecodeContext_8u*>(std::malloc(static_cast<std::size_t>(size))));
  if (ruksRSDecodeInit_8u(n, k, field, root, decoder.get()) != StatusOk) return nullptr;
  return decoder;
}
