// The AVX2 kernel family: 32-byte vectors. Defined in the
// family's kernel files, each compiled for its instruction set; the
// dispatcher calls them only where available() holds.
#pragma once

#include <cstdint>

#include "rs/kernels/decode_steps.hpp"
#include "rs/kernels/kernels.hpp"

#ifdef RUKOT_AVX2_KERNELS

namespace avx2 {

// The kernels also use BMI2's shifts, which every AVX2 processor has.
inline bool available() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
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

}  // namespace avx2

#endif
