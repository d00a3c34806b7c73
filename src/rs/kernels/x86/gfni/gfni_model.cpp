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

#include "gf/field.hpp"
#include "rs/kernels/portable/portable.hpp"
#include "rs/kernels/x86/gfni/model.hpp"

namespace gfnimodel {

namespace {

using Ops = gfni::ModelOps;

// The syndromes are not handed on: the portable decoders start afresh.
bool finishDecoding(RsAlgorithm algorithm, const uint8_t*, const int32_t* erasures, int32_t erasureCount,
                    uint8_t* codeword, const RSDecoder& decoder) {
  return portable::decode(algorithm, erasures, erasureCount, codeword, decoder);
}

}  // namespace

#include "rs/kernels/x86/gfni/codec-inl.hpp"

}  // namespace gfnimodel

#endif
