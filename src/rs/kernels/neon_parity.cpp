// The parity kernel on 16-byte NEON vectors, the AVX2 kernel's layout at
// half the width.
#include "rs/kernels/neon.hpp"

#ifdef RUKOT_NEON_KERNELS

#include <cstring>

namespace {

using namespace neon;

uint64_t lowEightBytes(Vector v) { return vgetq_lane_u64(vreinterpretq_u64_u8(v), 0); }

#include "rs/kernels/parity_loop.hpp"

// 16 bytes in reverse order.
Vector reversed(Vector v) {
  const Vector eightsTurned = vrev64q_u8(v);
  return vextq_u8(eightsTurned, eightsTurned, 8);
}

// The generator's low coefficients highest first: byte u of the register
// layout is g's coefficient of x^(G-1-u).
void loadGenerator(const uint8_t* generator, int32_t parityCount, int32_t vectors, Vector* basis) {
  alignas(kWidth) uint8_t padded[kMaxStride] = {};
  std::memcpy(padded + kMaxStride - parityCount, generator, static_cast<std::size_t>(parityCount));
  for (int32_t i = 0; i < vectors; ++i)
    basis[i] = reversed(loadVector(padded + kMaxStride - (i + 1) * kWidth));
  basis[vectors] = zero();
}

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries) {
  // A spare vector of zeros feeds the last vector's shift.
  Vector basis[kMaxVectors + 1];
  loadGenerator(generator, parityCount, vectors, basis);
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = firstByte(basis[0]);
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        basis[i] = shiftDown<1>(basis[i], basis[i + 1]) ^ loadVector(entryOf(own, 2 * last, top & 15u)) ^
                   loadVector(entryOf(own, 2 * last + 1, top >> 4));
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i)
      storeSymbolTables(entries + static_cast<std::size_t>(i) * block, symbol, basis[i], y);
  }
}

}  // namespace

void rsParityNeon(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

#endif
