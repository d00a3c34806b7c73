// The NEON primitives of the vector kernels: 16-byte vectors, with
// vqtbl1q_u8 as the table lookup. NEON is part of every aarch64 processor,
// so these need no target region.
#pragma once

#include "rs/kernels/kernels.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <arm_neon.h>

#include <bit>
#include <cstring>

#include "gf/field.hpp"

namespace neon {

using Vector = uint8x16_t;
inline constexpr int32_t kWidth = 16;
// Bit i for byte i of a vector.
using ByteMask = uint32_t;

inline Vector loadVector(const uint8_t* bytes) { return vld1q_u8(bytes); }
inline void storeVector(uint8_t* bytes, Vector v) { vst1q_u8(bytes, v); }
inline Vector splat(uint32_t byte) { return vdupq_n_u8(static_cast<uint8_t>(byte)); }
inline Vector zero() { return vdupq_n_u8(0); }
inline Vector bitAnd(Vector a, Vector b) { return vandq_u8(a, b); }
inline Vector doubled(Vector v) { return vaddq_u8(v, v); }
inline Vector equalBytes(Vector a, Vector b) { return vceqq_u8(a, b); }
inline Vector signBytes(Vector v) { return vreinterpretq_u8_s8(vshrq_n_s8(vreinterpretq_s8_u8(v), 7)); }

// x in the bytes of v whose bit 7 is set, 0 elsewhere.
inline Vector ifSignSet(Vector v, Vector x) { return bitAnd(signBytes(v), x); }
// x in the bytes of v that have the single bit of bit set, 0 elsewhere.
inline Vector ifBitSet(Vector v, Vector bit, Vector x) { return bitAnd(equalBytes(bitAnd(v, bit), bit), x); }
// A bit test costs a compare and an and: lane products double the word.
inline constexpr bool kBitTestsInMasks = false;

inline Vector broadcast16(const uint8_t* bytes) { return loadVector(bytes); }
inline Vector lookup(Vector table, Vector indices) { return vqtbl1q_u8(table, indices); }
inline Vector highNibbles(Vector v) { return vshrq_n_u8(v, 4); }

// The vector moved one byte towards its end, previous's last byte coming in.
inline Vector shiftUpOne(Vector v, Vector previous) { return vextq_u8(previous, v, 15); }

// The vector moved kStep bytes towards its start, next's first bytes coming
// in at the end.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return vextq_u8(v, next, kStep);
}

// Part p of the result from part p ^ g of v: one part, nothing to move.
inline Vector partsExchanged(Vector v, int32_t /*g*/) { return v; }

// Bit i set where byte i is 0: each zero byte keeps its own bit of a byte
// of weights, and each half's weights add up to its 8 bits.
inline ByteMask zeroBytes(Vector v) {
  static constexpr uint8_t kWeights[16] = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
  const Vector bits = vandq_u8(vceqzq_u8(v), vld1q_u8(kWeights));
  return uint32_t{vaddv_u8(vget_low_u8(bits))} | (uint32_t{vaddv_u8(vget_high_u8(bits))} << 8);
}
inline uint32_t firstByte(Vector v) { return vgetq_lane_u8(v, 0); }
inline uint32_t secondByte(Vector v) { return vgetq_lane_u8(v, 1); }

inline Vector joinParts(const Vector parts[1]) { return parts[0]; }

// The low (or high) halves of a and b interleaved in units of kBits.
template <int kBits>
Vector interleaveLow(Vector a, Vector b) {
  if constexpr (kBits == 8) return vzip1q_u8(a, b);
  if constexpr (kBits == 16)
    return vreinterpretq_u8_u16(vzip1q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
  if constexpr (kBits == 32)
    return vreinterpretq_u8_u32(vzip1q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
  if constexpr (kBits == 64)
    return vreinterpretq_u8_u64(vzip1q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}
template <int kBits>
Vector interleaveHigh(Vector a, Vector b) {
  if constexpr (kBits == 8) return vzip2q_u8(a, b);
  if constexpr (kBits == 16)
    return vreinterpretq_u8_u16(vzip2q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
  if constexpr (kBits == 32)
    return vreinterpretq_u8_u32(vzip2q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
  if constexpr (kBits == 64)
    return vreinterpretq_u8_u64(vzip2q_u64(vreinterpretq_u64_u8(a), vreinterpretq_u64_u8(b)));
}

#define RUKOT_VECTOR_PRIMITIVES 1
#include "rs/kernels/vector/ops-inl.hpp"

}  // namespace neon

#endif
