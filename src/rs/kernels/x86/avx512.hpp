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

// The steps the GFNI decoders go on with after their syndromes, called by
// name (kSteps lists them), and the last step from the roots found on
// (vector/correction-inl.hpp).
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

}  // namespace avx512

#endif
