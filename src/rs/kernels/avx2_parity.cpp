// The kernels on 32-byte AVX2 vectors. Every function here is compiled for
// AVX2 and runs only when the processor reports it; the headers come first
// so that none of their inline code takes the wider instruction set.
#include "rs/kernels/avx2.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <cstring>

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace {

using namespace avx2;

uint64_t lowEightBytes(Vector v) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(v)));
}

#include "rs/kernels/parity_loop.hpp"

// 32 bytes in reverse order.
Vector reversed(Vector v) {
  const Vector backwards = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                            12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, backwards), 0x4E);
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
      const uint32_t top = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(basis[0]))) & 0xFFu;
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

void rsParityAvx2(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

RUKOT_TARGET_END()

#endif
