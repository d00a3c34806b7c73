// The decoding kernels and the decoders on them, written once for any
// vector width, one file per decoding step in the order the decoders run
// them. An instruction set's decoding file (x86/avx2_decode.cpp,
// x86/ssse3_decode.cpp, arm/neon_decode.cpp) includes this inside its
// namespace and target region, after <algorithm>, <bit>, <cstring>,
// gf/field.hpp, its family header and its primitives (its *_ops.hpp, with
// vector/ops-inl.hpp and shiftUpOne, shiftDown, zeroBytes, firstByte,
// secondByte, joinParts, partsExchanged, interleaveLow and interleaveHigh),
// so that every function here is compiled for that set. It defines the
// family's decode and messageValues and its table of steps, kSteps.
//
// The decoders give exactly the plain decoders' results. They never write
// the scratch buffer: syndromes, locators and positions live on the stack,
// and the codeword changes only once the whole correction has passed every
// check. No include guard: each decoding file takes its own copy.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

// clang-format off
#include "rs/kernels/vector/helpers-inl.hpp"
#include "rs/kernels/vector/syndromes-inl.hpp"
#include "rs/kernels/vector/erasure_factors-inl.hpp"
#include "rs/kernels/vector/berlekamp_massey-inl.hpp"
#include "rs/kernels/vector/euclid-inl.hpp"
#include "rs/kernels/vector/root_search-inl.hpp"
#include "rs/kernels/vector/correction-inl.hpp"
#include "rs/kernels/vector/decoders-inl.hpp"
// clang-format on
