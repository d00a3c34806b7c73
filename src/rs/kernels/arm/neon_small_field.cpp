// The decoders of fields of at most 16 elements on 16-byte NEON vectors: the
// byte operations the shared body needs beyond the vector primitives, then
// the body.
#include "rs/kernels/arm/neon.hpp"
#include "rs/kernels/arm/neon_ops.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

namespace neon {
namespace {

namespace isa = neon;

isa::Vector added(isa::Vector a, isa::Vector b) { return vaddq_u8(a, b); }
isa::Vector subtracted(isa::Vector a, isa::Vector b) { return vsubq_u8(a, b); }
isa::Vector smaller(isa::Vector a, isa::Vector b) { return vminq_u8(a, b); }
isa::Vector greater(isa::Vector a, isa::Vector b) { return vcgtq_u8(a, b); }
// vcreate_u8 takes lane 0 from the low byte.
isa::Vector fromHalves(uint64_t low, uint64_t high) { return vcombine_u8(vcreate_u8(low), vcreate_u8(high)); }
isa::Vector loadHalves(const uint8_t* low, const uint8_t* high) {
  return vcombine_u8(vld1_u8(low), vld1_u8(high));
}
int32_t lanesSet(isa::Vector mask) { return vaddvq_u8(vshrq_n_u8(mask, 7)); }
// The XOR of all 16 lanes: the halves folded, then the 8 bytes of the
// 64-bit lane.
uint8_t laneSum(isa::Vector v) {
  uint64_t folded = vget_lane_u64(vreinterpret_u64_u8(veor_u8(vget_low_u8(v), vget_high_u8(v))), 0);
  folded ^= folded >> 32;
  folded ^= folded >> 16;
  folded ^= folded >> 8;
  return static_cast<uint8_t>(folded);
}

}  // namespace

#define RUKOT_SMALL_FIELD_PRIMITIVES 1
#include "rs/kernels/small_field/decode-inl.hpp"
#undef RUKOT_SMALL_FIELD_PRIMITIVES

}  // namespace neon

#endif
