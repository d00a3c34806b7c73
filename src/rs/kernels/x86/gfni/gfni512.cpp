// The GFNI kernels on 64-byte AVX-512 vectors. Every function here is
// compiled for AVX-512 with GFNI and runs only when the processor reports
// them; the headers come first so that none of their inline code takes the
// wider instruction set. A decoder's steps after the syndromes are the
// 64-byte nibble kernels', but for the root search, the erasures' factors
// and the error values in fields of 256 elements.
#include "rs/kernels/x86/gfni/avx512.hpp"
#include "rs/kernels/x86/gfni/gfni.hpp"

#ifdef RUKOT_GFNI_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_GFNI512_FEATURES)

namespace gfni512 {

namespace {

namespace later = avx512;
using Ops = gfni::Avx512Ops;

}  // namespace

#include "rs/kernels/x86/gfni/later_steps-inl.hpp"

}  // namespace gfni512

RUKOT_TARGET_END()

#endif
