// The AVX2 primitives of the vector kernels: 32-byte vectors in two 16-byte
// lanes, which the in-lane shuffle and unpack instructions treat apart.
// Included only by the AVX2 kernel files, and compiled for AVX2 like them.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/target.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace avx2 {

using Vector = __m256i;
inline constexpr int32_t kWidth = 32;
// Bit i for byte i of a vector.
using ByteMask = uint32_t;

inline Vector loadVector(const uint8_t* bytes) {
  return _mm256_loadu_si256(reinterpret_cast<const Vector*>(bytes));
}
inline void storeVector(uint8_t* bytes, Vector v) {
  _mm256_storeu_si256(reinterpret_cast<Vector*>(bytes), v);
}
inline Vector splat(uint32_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
inline Vector zero() { return _mm256_setzero_si256(); }
inline Vector bitAnd(Vector a, Vector b) { return _mm256_and_si256(a, b); }
inline Vector doubled(Vector v) { return _mm256_add_epi8(v, v); }
inline Vector equalBytes(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
inline Vector signBytes(Vector v) { return _mm256_cmpgt_epi8(zero(), v); }

// x in the bytes of v whose bit 7 is set, 0 elsewhere.
inline Vector ifSignSet(Vector v, Vector x) { return bitAnd(signBytes(v), x); }
// x in the bytes of v that have the single bit of bit set, 0 elsewhere.
inline Vector ifBitSet(Vector v, Vector bit, Vector x) { return bitAnd(equalBytes(bitAnd(v, bit), bit), x); }
// A bit test costs a compare and an and: lane products double the word.
inline constexpr bool kBitTestsInMasks = false;

inline Vector broadcast16(const uint8_t* bytes) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}
inline Vector lookup(Vector table, Vector indices) { return _mm256_shuffle_epi8(table, indices); }
inline Vector highNibbles(Vector v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), splat(15)); }

// The vector moved one byte towards its end, previous's last byte coming in.
inline Vector shiftUpOne(Vector v, Vector previous) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(previous, v, 0x21), 15);
}

// The vector moved kStep bytes towards its start, next's first bytes coming
// in at the end.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, kStep);
}

// Lane p of the result from lane p ^ g of v, for g below 2: the two lanes
// exchanged where g is 1.
inline Vector partsExchanged(Vector v, int32_t g) { return g == 0 ? v : _mm256_permute2x128_si256(v, v, 1); }

// Bit i set where byte i is 0.
inline ByteMask zeroBytes(Vector v) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, zero())));
}
inline uint32_t firstByte(Vector v) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(v))) & 0xFFu;
}
inline uint32_t secondByte(Vector v) {
  return (static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(v))) >> 8) & 0xFFu;
}

// Lane h of the result from parts[h].
inline Vector joinParts(const Vector parts[2]) { return _mm256_blend_epi32(parts[0], parts[1], 0xF0); }

// Within each lane, the low (or high) halves of a and b interleaved in units
// of kBits.
template <int kBits>
Vector interleaveLow(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm256_unpacklo_epi8(a, b);
  if constexpr (kBits == 16) return _mm256_unpacklo_epi16(a, b);
  if constexpr (kBits == 32) return _mm256_unpacklo_epi32(a, b);
  if constexpr (kBits == 64) return _mm256_unpacklo_epi64(a, b);
}
template <int kBits>
Vector interleaveHigh(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm256_unpackhi_epi8(a, b);
  if constexpr (kBits == 16) return _mm256_unpackhi_epi16(a, b);
  if constexpr (kBits == 32) return _mm256_unpackhi_epi32(a, b);
  if constexpr (kBits == 64) return _mm256_unpackhi_epi64(a, b);
}

#define RUKOT_VECTOR_PRIMITIVES 1
#include "rs/kernels/vector/ops-inl.hpp"

}  // namespace avx2

RUKOT_TARGET_END()

#endif
