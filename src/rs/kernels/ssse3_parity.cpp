// The parity kernel on 16-byte SSSE3 vectors, the AVX2 kernel's layout at
// half the width. Every function here is compiled for SSSE3 and runs only
// when the processor reports it; the headers come first so that none of
// their inline code takes the wider instruction set.
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/target.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <tmmintrin.h>

#include <bit>
#include <cstring>

RUKOT_TARGET_BEGIN("ssse3")

namespace {

using Vector = __m128i;
constexpr int32_t kWidth = 16;
constexpr int32_t kMaxStride = rsRoundUp(kRsMaxParity, kWidth);
constexpr int32_t kMaxVectors = kMaxStride / kWidth;

Vector loadVector(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(bytes)); }
void storeVector(uint8_t* bytes, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(bytes), v); }
Vector splat(uint32_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
Vector zero() { return _mm_setzero_si128(); }

// What multiplying by y needs: the bit that overflows (bit m - 1) and the
// generating polynomial that cancels it.
struct TimesY {
  Vector topBit;
  Vector poly;
};

TimesY timesYOf(const GFContext_8u* field) {
  return {splat(field->order >> 1), splat(field->polyBits & 0xFFu)};
}

Vector timesY(Vector v, const TimesY& y) {
  const Vector carry = _mm_cmpeq_epi8(_mm_and_si128(v, y.topBit), y.topBit);
  return _mm_add_epi8(v, v) ^ _mm_and_si128(carry, y.poly);
}

// Entry v of a table is the sum of the rows of v's set bits. In Gray code
// order each entry is the one before it plus one row, so a single sum is
// live.
void storeNibbleTable(uint8_t* table, const Vector rows[4]) {
  Vector entry = zero();
  storeVector(table, entry);
  for (uint32_t i = 1; i < 16; ++i) {
    entry = entry ^ rows[std::countr_zero(i)];
    storeVector(table + (i ^ (i >> 1)) * kWidth, entry);
  }
}

// The register moved kStep bytes towards its top, next's first bytes
// coming in at the bottom.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm_alignr_epi8(next, v, kStep);
}

uint64_t lowEightBytes(Vector v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); }

#include "rs/kernels/parity_loop.hpp"

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries) {
  // A spare vector of zeros lets the shift below read past the register.
  alignas(kWidth) uint8_t basis[kMaxStride + kWidth] = {};
  // The generator's low coefficients highest first, as the register holds
  // its coefficients.
  for (int32_t u = 0; u < parityCount; ++u) basis[u] = generator[parityCount - 1 - u];
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = basis[0];
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        storeVector(basis + i * kWidth, loadVector(basis + i * kWidth + 1) ^
                                            loadVector(entryOf(own, 2 * last, top & 15u)) ^
                                            loadVector(entryOf(own, 2 * last + 1, top >> 4)));
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i)
      storeSymbolTables(entries + static_cast<std::size_t>(i) * block, symbol, loadVector(basis + i * kWidth),
                        y);
  }
}

}  // namespace

void rsParitySsse3(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                   const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

RUKOT_TARGET_END()

#endif
