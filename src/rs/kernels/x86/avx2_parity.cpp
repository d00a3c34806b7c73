// The kernels on 32-byte AVX2 vectors. Every function here is compiled for
// AVX2 and runs only when the processor reports it; the headers come first
// so that none of their inline code takes the wider instruction set.
#include "rs/kernels/x86/avx2.hpp"
#include "rs/kernels/x86/avx2_ops.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <cstring>

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace {

using namespace avx2;

uint64_t lowEightBytes(Vector v) {
  return static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(v)));
}

#include "rs/kernels/vector/parity_loop-inl.hpp"

// 32 bytes in reverse order.
Vector reversed(Vector v) {
  const Vector backwards = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                            12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, backwards), 0x4E);
}

#include "rs/kernels/vector/parity_tables_in_registers-inl.hpp"

}  // namespace

void avx2::parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

RUKOT_TARGET_END()

#endif
