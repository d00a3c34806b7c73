// The parity kernel on 16-byte NEON vectors, the AVX2 kernel's layout at
// half the width.
#include "rs/kernels/arm/neon.hpp"
#include "rs/kernels/arm/neon_ops.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <cstring>

namespace {

using namespace neon;

uint64_t lowEightBytes(Vector v) { return vgetq_lane_u64(vreinterpretq_u64_u8(v), 0); }

#include "rs/kernels/vector/parity_loop-inl.hpp"

// 16 bytes in reverse order.
Vector reversed(Vector v) {
  const Vector eightsTurned = vrev64q_u8(v);
  return vextq_u8(eightsTurned, eightsTurned, 8);
}

#include "rs/kernels/vector/parity_tables_in_registers-inl.hpp"

}  // namespace

void neon::parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

#endif
