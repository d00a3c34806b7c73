// The decoding kernels and the decoders on 16-byte SSSE3 vectors. Every
// function here is compiled for SSSE3 and runs only when the processor
// reports it; the headers come first so that none of their inline code
// takes the wider instruction set.
#include "rs/kernels/x86/ssse3.hpp"
#include "rs/kernels/x86/ssse3_ops.hpp"

#ifdef RUKOT_SSSE3_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN("ssse3")

namespace ssse3 {

#include "rs/kernels/vector/decode-inl.hpp"

}  // namespace ssse3

RUKOT_TARGET_END()

#endif
