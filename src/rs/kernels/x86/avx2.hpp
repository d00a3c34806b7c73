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

// The steps the 32-byte GFNI decoders go on with after their syndromes,
// called by name (kSteps lists them), and the last step from the roots
// found on (vector/correction-inl.hpp).
const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local);
void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field, const RsProductRows& rows);
void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const GFContext_8u* field,
                     const RsProductRows& rows, uint8_t* sigma, uint8_t* omega);
void euclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
            const RsProductRows& rows, uint8_t* lambda, uint8_t* omega);
int32_t degreeOf(const uint8_t* p, int32_t limit);
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions);
bool correctFromRoots(uint8_t* sigma, const uint8_t* omega, uint8_t* positions, int32_t found,
                      const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder, const RsProductRows& rows);

}  // namespace avx2

#endif
