// The AVX-512 kernel family: 64-byte vectors and nibble tables, for
// processors with AVX-512 F, BW and VL, with or without GFNI. Defined in
// the family's kernel files, each compiled for its instruction set; the
// dispatcher calls them only where available() holds.
#pragma once

#include <cstdint>

#include "rs/kernels/decode_steps.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/avx2.hpp"

#ifdef RUKOT_AVX512_KERNELS

namespace avx512 {

inline bool available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && avx2::available();
}

// The family interface kernels.hpp describes.
void parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
            const GFContext_8u* field, uint8_t* parity);
void messageValues(const uint8_t* symbols, int32_t length, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, uint8_t* values);
bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder);

// The decoding steps one by one.
extern const RsDecodeSteps kSteps;

#include "rs/kernels/vector/steps_by_name-inl.hpp"

}  // namespace avx512

#endif
