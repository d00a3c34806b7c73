// The decoding kernels and the decoders on 32-byte AVX2 vectors. Every
// function here is compiled for AVX2 and runs only when the processor
// reports it; the headers come first so that none of their inline code
// takes the wider instruction set.
#include "rs/kernels/x86/avx2.hpp"
#include "rs/kernels/x86/avx2_ops.hpp"

#ifdef RUKOT_AVX2_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_AVX2_FEATURES)

namespace avx2 {

#include "rs/kernels/vector/decode-inl.hpp"

}  // namespace avx2

RUKOT_TARGET_END()

#endif
