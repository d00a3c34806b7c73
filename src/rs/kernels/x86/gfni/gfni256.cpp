// The GFNI kernels on processors with GFNI and AVX2 but no AVX-512: the
// bodies of gfni512 on 64-byte vectors of two 32-byte halves, worked by the
// VEX forms of the Galois-field instructions. Every function here is
// compiled for AVX2 with GFNI, without AVX-512, and runs only when the
// processor reports them; the headers come first so that none of their
// inline code takes the wider instruction set. A decoder's steps after the
// syndromes are the AVX2 kernels', but for the root search, the erasures'
// factors and the error values in fields of 256 elements.
#include "rs/kernels/x86/gfni/gfni.hpp"
#include "rs/kernels/x86/gfni/vex256.hpp"

#ifdef RUKOT_GFNI256_KERNELS

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "gf/field.hpp"

RUKOT_TARGET_BEGIN(RUKOT_GFNI256_FEATURES)

namespace gfni256 {

namespace {

namespace later = avx2;
using Ops = gfni::Vex256Ops;

}  // namespace

#include "rs/kernels/x86/gfni/later_steps-inl.hpp"

}  // namespace gfni256

RUKOT_TARGET_END()

#endif
