// The parity kernel on 16-byte SSSE3 vectors, the AVX2 kernel's layout at
// half the width. Every function here is compiled for SSSE3 and runs only
// when the processor reports it; the headers come first so that none of
// their inline code takes the wider instruction set.
#include "rs/kernels/x86/ssse3.hpp"
#include "rs/kernels/x86/ssse3_ops.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <cstring>

RUKOT_TARGET_BEGIN("ssse3")

namespace {

using namespace ssse3;

uint64_t lowEightBytes(Vector v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); }

#include "rs/kernels/vector/parity_loop-inl.hpp"

// 16 bytes in reverse order.
Vector reversed(Vector v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

#include "rs/kernels/vector/parity_tables_in_registers-inl.hpp"

}  // namespace

void ssse3::parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                   const GFContext_8u* field, uint8_t* parity) {
  parityOnVectors(symbols, length, generator, parityCount, field, parity);
}

RUKOT_TARGET_END()

#endif
