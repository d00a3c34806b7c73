// The SSSE3 primitives of the vector kernels: 16-byte vectors. Included
// only by the SSSE3 kernel files, and compiled for SSSE3 like them.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/target.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <tmmintrin.h>

#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN("ssse3")

namespace ssse3 {

using Vector = __m128i;
inline constexpr int32_t kWidth = 16;
// Bit i for byte i of a vector.
using ByteMask = uint32_t;

inline Vector loadVector(const uint8_t* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const Vector*>(bytes));
}
inline void storeVector(uint8_t* bytes, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(bytes), v); }
inline Vector splat(uint32_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
inline Vector zero() { return _mm_setzero_si128(); }
inline Vector bitAnd(Vector a, Vector b) { return _mm_and_si128(a, b); }
inline Vector doubled(Vector v) { return _mm_add_epi8(v, v); }
inline Vector equalBytes(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
inline Vector signBytes(Vector v) { return _mm_cmpgt_epi8(zero(), v); }

// x in the bytes of v whose bit 7 is set, 0 elsewhere.
inline Vector ifSignSet(Vector v, Vector x) { return bitAnd(signBytes(v), x); }
// x in the bytes of v that have the single bit of bit set, 0 elsewhere.
inline Vector ifBitSet(Vector v, Vector bit, Vector x) { return bitAnd(equalBytes(bitAnd(v, bit), bit), x); }
// A bit test costs a compare and an and: lane products double the word.
inline constexpr bool kBitTestsInMasks = false;

inline Vector broadcast16(const uint8_t* bytes) { return loadVector(bytes); }
inline Vector lookup(Vector table, Vector indices) { return _mm_shuffle_epi8(table, indices); }
inline Vector highNibbles(Vector v) { return _mm_and_si128(_mm_srli_epi16(v, 4), splat(15)); }

// The vector moved one byte towards its end, previous's last byte coming in.
inline Vector shiftUpOne(Vector v, Vector previous) { return _mm_alignr_epi8(v, previous, 15); }

// The vector moved kStep bytes towards its start, next's first bytes coming
// in at the end.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm_alignr_epi8(next, v, kStep);
}

// Part p of the result from part p ^ g of v: one part, nothing to move.
inline Vector partsExchanged(Vector v, int32_t /*g*/) { return v; }

// Bit i set where byte i is 0.
inline ByteMask zeroBytes(Vector v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero())));
}
inline uint32_t firstByte(Vector v) { return static_cast<uint32_t>(_mm_cvtsi128_si32(v)) & 0xFFu; }
inline uint32_t secondByte(Vector v) { return (static_cast<uint32_t>(_mm_cvtsi128_si32(v)) >> 8) & 0xFFu; }

inline Vector joinParts(const Vector parts[1]) { return parts[0]; }

// The low (or high) halves of a and b interleaved in units of kBits.
template <int kBits>
Vector interleaveLow(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm_unpacklo_epi8(a, b);
  if constexpr (kBits == 16) return _mm_unpacklo_epi16(a, b);
  if constexpr (kBits == 32) return _mm_unpacklo_epi32(a, b);
  if constexpr (kBits == 64) return _mm_unpacklo_epi64(a, b);
}
template <int kBits>
Vector interleaveHigh(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm_unpackhi_epi8(a, b);
  if constexpr (kBits == 16) return _mm_unpackhi_epi16(a, b);
  if constexpr (kBits == 32) return _mm_unpackhi_epi32(a, b);
  if constexpr (kBits == 64) return _mm_unpackhi_epi64(a, b);
}

#define RUKOT_VECTOR_PRIMITIVES 1
#include "rs/kernels/vector/ops-inl.hpp"

}  // namespace ssse3

RUKOT_TARGET_END()

#endif
