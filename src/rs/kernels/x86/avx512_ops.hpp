// The AVX-512 primitives of the vector kernels: 64-byte vectors in four
// 16-byte lanes, which the in-lane shuffle and unpack instructions treat
// apart, on AVX-512 F, BW and VL alone (no GFNI, no VBMI). Included only by
// the AVX-512 kernel files, and compiled for AVX-512 like them.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/target.hpp"

#ifdef RUKOT_AVX512_KERNELS

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_AVX512_FEATURES)

namespace avx512 {

using Vector = __m512i;
inline constexpr int32_t kWidth = 64;
// Bit i for byte i of a vector.
using ByteMask = uint64_t;

// The lane moves below are written in their zero-masked forms under a mask
// of every element, which compile to the same instructions: g++ 12 warns
// that the plain forms' undefined pass-through operand is used
// uninitialised. The same holds for the first bytes' moves to a general
// register, which go through the 128-bit cast in g++'s headers.
inline constexpr __mmask16 kAllDwords = 0xFFFF;
inline constexpr __mmask8 kAllQwords = 0xFF;

inline Vector loadVector(const uint8_t* bytes) { return _mm512_loadu_si512(bytes); }
inline void storeVector(uint8_t* bytes, Vector v) { _mm512_storeu_si512(bytes, v); }
inline Vector splat(uint32_t byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
inline Vector zero() { return _mm512_setzero_si512(); }
inline Vector bitAnd(Vector a, Vector b) { return _mm512_and_si512(a, b); }
inline Vector doubled(Vector v) { return _mm512_add_epi8(v, v); }
// x in the bytes of v whose bit 7 is set, 0 elsewhere: the mask register
// picks the bytes, where a vector of 0xFF bytes would take two more
// instructions.
inline Vector ifSignSet(Vector v, Vector x) { return _mm512_maskz_mov_epi8(_mm512_movepi8_mask(v), x); }
// x in the bytes of v that have the single bit of bit set, 0 elsewhere.
inline Vector ifBitSet(Vector v, Vector bit, Vector x) {
  return _mm512_maskz_mov_epi8(_mm512_test_epi8_mask(v, bit), x);
}
// A bit test is one instruction into a mask register.
inline constexpr bool kBitTestsInMasks = true;
inline Vector broadcast16(const uint8_t* bytes) {
  return _mm512_maskz_broadcast_i32x4(kAllDwords, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}
inline Vector lookup(Vector table, Vector indices) { return _mm512_shuffle_epi8(table, indices); }
inline Vector highNibbles(Vector v) { return _mm512_and_si512(_mm512_srli_epi16(v, 4), splat(15)); }

// The vector moved one byte towards its end, previous's last byte coming
// in: each lane takes its first byte from the lane below, the first lane
// from previous's last.
inline Vector shiftUpOne(Vector v, Vector previous) {
  return _mm512_alignr_epi8(v, _mm512_maskz_alignr_epi64(kAllQwords, v, previous, 6), 15);
}

// The vector moved kStep bytes towards its start, next's first bytes coming
// in at the end: each lane takes its last bytes from the lane above.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm512_alignr_epi8(_mm512_maskz_alignr_epi64(kAllQwords, next, v, 2), v, kStep);
}

// Lane p of the result from lane p ^ g of v, for g below 4.
inline Vector partsExchanged(Vector v, int32_t g) {
  switch (g) {
    case 1:
      return _mm512_maskz_shuffle_i64x2(kAllQwords, v, v, 0xB1);
    case 2:
      return _mm512_maskz_shuffle_i64x2(kAllQwords, v, v, 0x4E);
    case 3:
      return _mm512_maskz_shuffle_i64x2(kAllQwords, v, v, 0x1B);
    default:
      return v;
  }
}

// Bit i set where byte i is 0.
inline ByteMask zeroBytes(Vector v) { return _mm512_testn_epi8_mask(v, v); }
inline uint32_t firstByte(Vector v) { return static_cast<uint32_t>(_mm512_cvtsi512_si32(v)) & 0xFFu; }
inline uint32_t secondByte(Vector v) { return (static_cast<uint32_t>(_mm512_cvtsi512_si32(v)) >> 8) & 0xFFu; }

// Lane h of the result from parts[h].
inline Vector joinParts(const Vector parts[4]) {
  const Vector low = _mm512_mask_blend_epi64(0x0C, parts[0], parts[1]);
  const Vector high = _mm512_mask_blend_epi64(0xC0, parts[2], parts[3]);
  return _mm512_mask_blend_epi64(0xF0, low, high);
}

// Within each lane, the low (or high) halves of a and b interleaved in units
// of kBits.
template <int kBits>
Vector interleaveLow(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm512_unpacklo_epi8(a, b);
  if constexpr (kBits == 16) return _mm512_unpacklo_epi16(a, b);
  if constexpr (kBits == 32) return _mm512_maskz_unpacklo_epi32(kAllDwords, a, b);
  if constexpr (kBits == 64) return _mm512_maskz_unpacklo_epi64(kAllQwords, a, b);
}
template <int kBits>
Vector interleaveHigh(Vector a, Vector b) {
  if constexpr (kBits == 8) return _mm512_unpackhi_epi8(a, b);
  if constexpr (kBits == 16) return _mm512_unpackhi_epi16(a, b);
  if constexpr (kBits == 32) return _mm512_maskz_unpackhi_epi32(kAllDwords, a, b);
  if constexpr (kBits == 64) return _mm512_maskz_unpackhi_epi64(kAllQwords, a, b);
}

#define RUKOT_VECTOR_PRIMITIVES 1
#include "rs/kernels/vector/ops-inl.hpp"

}  // namespace avx512

RUKOT_TARGET_END()

#endif
