// The decoding kernels and the decoders on 64-byte AVX-512 vectors. Every
// function here is compiled for AVX-512 and runs only when the processor
// reports it; the headers come first so that none of their inline code
// takes the wider instruction set.
#include "rs/kernels/x86/avx512.hpp"
#include "rs/kernels/x86/avx512_ops.hpp"

#ifdef RUKOT_AVX512_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_AVX512_FEATURES)

namespace avx512 {

#include "rs/kernels/vector/decode-inl.hpp"

}  // namespace avx512

RUKOT_TARGET_END()

#endif
