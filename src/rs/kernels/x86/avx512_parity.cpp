// The kernels on 64-byte AVX-512 vectors. Every function here is compiled
// for AVX-512 and runs only when the processor reports it; the headers come
// first so that none of their inline code takes the wider instruction set.
#include "rs/kernels/x86/avx512.hpp"
#include "rs/kernels/x86/avx512_ops.hpp"

#ifdef RUKOT_AVX512_KERNELS

#include <cstring>

RUKOT_TARGET_BEGIN(RUKOT_AVX512_FEATURES)

namespace {

using namespace avx512;

// The first of the vector's eight 64-bit elements.
uint64_t lowEightBytes(Vector v) { return static_cast<uint64_t>(v[0]); }

#include "rs/kernels/vector/parity_loop-inl.hpp"

// 64 bytes in reverse order: each lane reversed in place, then the order
// of the lanes.
Vector reversed(Vector v) {
  alignas(16) static constexpr uint8_t kBackwards[16] = {15, 14, 13, 12, 11, 10, 9, 8,
                                                         7,  6,  5,  4,  3,  2,  1, 0};
  const Vector inLanes = _mm512_shuffle_epi8(v, broadcast16(kBackwards));
  return partsExchanged(inLanes, 3);
}

#include "rs/kernels/vector/parity_tables_in_registers-inl.hpp"

}  // namespace

void avx512::parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                    const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

RUKOT_TARGET_END()

#endif
