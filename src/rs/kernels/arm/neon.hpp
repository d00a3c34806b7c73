// The NEON kernel family: 16-byte vectors, and the decoders of the small fields. Defined in the
// family's kernel files, each compiled for its instruction set; the
// dispatcher calls them only where available() holds.
#pragma once

#include <cstdint>

#include "rs/kernels/decode_steps.hpp"
#include "rs/kernels/kernels.hpp"

#ifdef RUKOT_NEON_KERNELS

namespace neon {

// Every aarch64 processor has NEON.
inline bool available() { return true; }

// The family interface kernels.hpp describes.
void parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
            const GFContext_8u* field, uint8_t* parity);
void messageValues(const uint8_t* symbols, int32_t length, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, uint8_t* values);
bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder);
// decode for fields of at most kRsSmallFieldOrder elements.
bool decodeSmallField(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder);
// The decoding steps one by one.
extern const RsDecodeSteps kSteps;
// The small fields' decoding steps one by one, for fields of at most
// kRsSmallFieldOrder elements and polynomials of degree 15 at most.
extern const RsDecodeSteps kSmallFieldSteps;

}  // namespace neon

#endif
