// The exported encode and decode calls: the record checks, then the
// dispatcher, which picks the code that runs. Both decoders share one
// routine that takes the algorithm.
#include <array>

#include "rs/dispatch.hpp"
#include "rs/plain/plain.hpp"
#include "rs/rs.hpp"

namespace {

int32_t rsDecode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                 const RSDecodeContext_8u* context, uint8_t* buffer) {
  const int32_t status = rsCheckDecodeArguments(erasures, erasureCount, codeword, context, buffer);
  if (status != StatusOk) return status;
  const int32_t inUse = rsErasuresInUse(erasures, erasureCount);
#ifdef RUKOT_SMALL_STACK
  // The plain routines alone, their working arrays in the buffer.
  uint8_t* roots =
      rsSmallStackRoots(buffer, rsLayoutSize(algorithm, context->codeLength, context->dataLength));
  return plain::decode(algorithm, erasures, inUse, codeword, rsDecoderWithRoots(context, roots), buffer)
             ? StatusOk
             : StatusDecodeFailure;
#else
  std::array<uint8_t, kRsMaxParity> roots;
  const RSDecoder decoder = rsDecoderWithRoots(context, roots.data());
  return rsDecodeOn(rsDecoderKernel(decoder), algorithm, erasures, inUse, codeword, decoder, buffer)
             ? StatusOk
             : StatusDecodeFailure;
#endif
}

}  // namespace

extern "C" RUKOT_API int32_t ruksRSEncode_8u(const uint8_t* message, uint8_t* codeword,
                                             const RSEncodeContext_8u* context, uint8_t* buffer) {
  const int32_t status = rsCheckEncodeArguments(message, codeword, context, buffer);
  if (status != StatusOk) return status;
#ifdef RUKOT_SMALL_STACK
  // The plain routine alone: the kernels build their tables on the stack.
  plain::encode(message, codeword, context, buffer);
#else
  rsEncodeOn(rsEncoderKernel(context), message, codeword, context, buffer);
#endif
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSDecodeBM_8u(const int32_t* erasures, int32_t erasureCount,
                                               uint8_t* codeword, const RSDecodeContext_8u* context,
                                               uint8_t* buffer) {
  return rsDecode(RsAlgorithm::BerlekampMassey, erasures, erasureCount, codeword, context, buffer);
}

extern "C" RUKOT_API int32_t ruksRSDecodeEE_8u(const int32_t* erasures, int32_t erasureCount,
                                               uint8_t* codeword, const RSDecodeContext_8u* context,
                                               uint8_t* buffer) {
  return rsDecode(RsAlgorithm::Euclid, erasures, erasureCount, codeword, context, buffer);
}
