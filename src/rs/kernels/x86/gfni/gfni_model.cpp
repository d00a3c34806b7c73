// The GFNI kernels on the software model of their instructions, in the
// test build only: the tests run them as one more kernel on every machine,
// so that the kernels' logic meets the plain routines everywhere. What the
// real family leaves to the AVX2 kernels, the model leaves to the portable
// ones, which every machine has.
#include "rs/kernels/x86/gfni/gfni.hpp"

#ifdef RUKOT_TESTING

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "gf/field.hpp"
#include "rs/kernels/portable/portable.hpp"
#include "rs/kernels/x86/gfni/model.hpp"

namespace gfnimodel {

namespace {

using Ops = gfni::ModelOps;

bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder);

}  // namespace

#include "rs/kernels/x86/gfni/codec-inl.hpp"

namespace {

// The steps the real family takes after the syndromes; where it leaves
// them to the AVX2 kernels, the syndromes are not handed on and the
// portable decoders start afresh.
bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder) {
  const gfni::AesMaps* maps = gfni::aesMapsOf(decoder.field);
  if (maps != nullptr && rsParityCount(decoder) <= kMaxParityInRegisters)
    return decodeInAes(euclid, t, erasures, erasureCount, codeword, decoder, *maps);
  return portable::decode(euclid ? RsAlgorithm::Euclid : RsAlgorithm::BerlekampMassey, erasures, erasureCount,
                          codeword, decoder);
}

}  // namespace

}  // namespace gfnimodel

#endif
