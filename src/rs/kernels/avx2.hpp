// The AVX2 building blocks the kernels share: 32-byte vectors, products by
// y, nibble tables, and products by a variable element through in-lane
// shuffles. Included only by the AVX2 kernel files, and compiled for AVX2
// like them.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/target.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <immintrin.h>

#include <bit>
#include <cstring>

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace avx2 {

using Vector = __m256i;
inline constexpr int32_t kWidth = 32;
inline constexpr int32_t kMaxStride = rsRoundUp(kRsMaxParity, kWidth);
inline constexpr int32_t kMaxVectors = kMaxStride / kWidth;

inline Vector loadVector(const uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const Vector*>(bytes));
}
inline void storeVector(uint8_t* bytes, Vector v) {
  _mm256_storeu_si256(reinterpret_cast<Vector*>(bytes), v);
}
inline Vector splat(uint32_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
inline Vector zero() { return _mm256_setzero_si256(); }

// 16 bytes, repeated in both halves: the in-lane shuffle's table.
inline Vector bothHalves(const uint8_t* bytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// What multiplying by y needs: the bit that overflows (bit m - 1) and the
// generating polynomial that cancels it.
struct TimesY {
  Vector topBit;
  Vector poly;
};

inline TimesY timesYOf(const GFContext_8u* field) {
  return {splat(field->order >> 1), splat(field->polyBits & 0xFFu)};
}

inline Vector timesY(Vector v, const TimesY& y) {
  const Vector carry = _mm256_cmpeq_epi8(_mm256_and_si256(v, y.topBit), y.topBit);
  return _mm256_add_epi8(v, v) ^ _mm256_and_si256(carry, y.poly);
}

// Entry v of a table is the sum of the rows of v's set bits. In Gray code
// order each entry is the one before it plus one row, so a single sum is
// live.
inline void storeNibbleTable(uint8_t* table, const Vector rows[4]) {
  Vector entry = zero();
  storeVector(table, entry);
  for (uint32_t i = 1; i < 16; ++i) {
    entry = entry ^ rows[std::countr_zero(i)];
    storeVector(table + (i ^ (i >> 1)) * kWidth, entry);
  }
}

// ---- Products by a variable element -------------------------------------

// The shuffle tables of c are row c & 15 of the product rows' low half
// plus row c >> 4 of their high half.
using ProductRows = RsProductRows;

inline void buildProductRows(const GFContext_8u* field, ProductRows& rows) {
  const TimesY y = timesYOf(field);
  const Vector nibbles = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4,
                                          5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  Vector raised = nibbles;
  for (int32_t b = 0; b < 4; ++b) raised = timesY(raised, y);
  Vector basis[8];
  basis[0] = _mm256_permute2x128_si256(nibbles, raised, 0x30);
  for (int32_t b = 1; b < 8; ++b) basis[b] = timesY(basis[b - 1], y);
  storeNibbleTable(rows.low[0], basis);
  storeNibbleTable(rows.high[0], basis + 4);
}

struct Product {
  Vector low;
  Vector high;
};

inline Product productBy(const ProductRows& rows, uint32_t c) {
  const uint8_t* a = rows.low[c & 15u];
  const uint8_t* b = rows.high[c >> 4];
  return {bothHalves(a) ^ bothHalves(b), bothHalves(a + 16) ^ bothHalves(b + 16)};
}

inline Vector times(Vector v, const Product& by) {
  const Vector mask = splat(15);
  const Vector low = _mm256_and_si256(v, mask);
  const Vector high = _mm256_and_si256(_mm256_srli_epi16(v, 4), mask);
  return _mm256_shuffle_epi8(by.low, low) ^ _mm256_shuffle_epi8(by.high, high);
}

// The vector moved one byte towards its end, previous's last byte coming in.
inline Vector shiftUpOne(Vector v, Vector previous) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(previous, v, 0x21), 15);
}

// Products of every lane by a constant of its own: bit k of a lane picks
// that lane's constant times y^k. Seven doublings bring each bit in turn to
// the sign, which the comparison turns into a mask.
struct LaneMultiples {
  Vector byBit[8];
};

inline LaneMultiples laneMultiplesOf(Vector constants, const TimesY& y) {
  LaneMultiples multiples;
  multiples.byBit[0] = constants;
  for (int32_t k = 1; k < 8; ++k) multiples.byBit[k] = timesY(multiples.byBit[k - 1], y);
  return multiples;
}

inline Vector timesLanes(Vector v, const LaneMultiples& by) {
  Vector product = zero();
  for (int32_t k = 7; k >= 0; --k) {
    product = product ^ _mm256_and_si256(_mm256_cmpgt_epi8(zero(), v), by.byBit[k]);
    v = _mm256_add_epi8(v, v);
  }
  return product;
}

}  // namespace avx2

RUKOT_TARGET_END()

#endif
