// The portable kernel family, in plain C++ that every machine runs: the
// parity register on 8-byte words and the decoders on logarithm tables.
#pragma once

#include <cstdint>

#include "rs/kernels/decode_steps.hpp"
#include "rs/kernels/kernels.hpp"

namespace portable {

// The family interface kernels.hpp describes.
void parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
            const GFContext_8u* field, uint8_t* parity);
// The same within a quarter of the tables' stack, for the decoders, which
// hold much else besides; for parityCount <= kRsCompactMaxParity.
void parityCompact(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                   const GFContext_8u* field, uint8_t* parity);

bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder);

// The decoding steps one by one.
extern const RsDecodeSteps kSteps;

}  // namespace portable

// Parity from the message's values at the generator's roots, for codes
// with at most kRsParityByValuesUpTo parity symbols, which every family
// with vector syndromes takes: rsGeneratorRoots finds the roots root *
// alpha^i of a generator as built, or returns false, and rsParityFromValues
// takes values[i] = M(roots[i]) to the parity rsParityOf gives.
bool rsGeneratorRoots(const uint8_t* generator, int32_t parityCount, const GFContext_8u* field,
                      uint8_t* roots);
void rsParityFromValues(const uint8_t* values, const uint8_t* roots, const uint8_t* generator,
                        int32_t parityCount, const GFContext_8u* field, uint8_t* parity);
