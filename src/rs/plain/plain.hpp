// The plain codec, kept simple as the reference every kernel family must
// match: the encoder after its entry checks, and the decoders with the
// erasures in use, which work in the caller's buffer as its documented
// layout says. The dispatcher sends here what no family takes, and records
// that are not as built, since the plain routines define what such a record
// does.
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "rs/rs.hpp"

namespace plain {

void encode(const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context, uint8_t* buffer);

// Each decoder; returns whether the word was accepted.
bool decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder,
              uint8_t* buffer);
bool decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder,
              uint8_t* buffer);

inline bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                   const RSDecoder& decoder, uint8_t* buffer) {
  return algorithm == RsAlgorithm::BerlekampMassey
             ? decodeBM(erasures, erasureCount, codeword, decoder, buffer)
             : decodeEE(erasures, erasureCount, codeword, decoder, buffer);
}

}  // namespace plain
