// What the kernel families share: which of them the build compiles, the
// per-call table plan of the parity kernels, the product rows of the
// decoding kernels, and the one interface every family offers the
// dispatcher. Each family declares its functions in its own header
// (portable/portable.hpp, x86/avx2.hpp, x86/avx512.hpp, x86/ssse3.hpp, x86/gfni/gfni.hpp,
// arm/neon.hpp).
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "rs/kernels/quadratic.hpp"
#include "rs/rs.hpp"

// The build may limit which vector kernels it compiles (RUKOT_KERNELS in
// the CMake project, which then defines RUKOT_KERNELS_CHOSEN and the sets it
// keeps); otherwise every set the target processor family can have.
#ifndef RUKOT_KERNELS_CHOSEN
#if defined(__x86_64__)
#define RUKOT_SSSE3_KERNELS 1
#define RUKOT_AVX2_KERNELS 1
#define RUKOT_AVX512_KERNELS 1
#define RUKOT_GFNI256_KERNELS 1
#define RUKOT_GFNI_KERNELS 1
#elif defined(__aarch64__)
#define RUKOT_NEON_KERNELS 1
#endif
#endif

// The parity register runs step symbols per iteration. Their sum is folded
// in through one table per 4-bit half of each symbol: entry v of table q is
// the register's change when half q holds v and the others are 0. The tables
// are built per call, sized to the parity count rounded up to the kernel's
// width: their size is bounded, and small messages take smaller steps. The
// bound keeps the full step up to 64 parity symbols; beyond, each iteration
// has enough table reads over its several vectors that half the step costs
// little.
inline constexpr int32_t kRsTableBudget = 16384;
inline constexpr int32_t kRsMaxStep = 8;

// stride: bytes per table entry, the parity count rounded up to the kernel's
// vector width.
inline constexpr int32_t rsTableBytes(int32_t step, int32_t stride) { return 2 * step * 16 * stride; }

inline int32_t rsParityStep(int32_t stride, int32_t length, int32_t budget = kRsTableBudget) {
  int32_t step = kRsMaxStep;
  // A step of s symbols costs tables of 32 s entries against length / s
  // iterations: below about 16 s symbols the smaller step wins.
  while (step > 1 && (rsTableBytes(step, stride) > budget || length < 16 * step)) step /= 2;
  return step;
}

// The vector kernels keep one table per symbol of a chunk: its high halves
// read the same table, their sum then multiplied by y^4. Half the budget
// holds the full step up to 64 parity symbols; a wider step would wait on
// more tables than its fewer iterations save.
inline constexpr int32_t kRsVectorTableBudget = kRsTableBudget / 2;

inline constexpr int32_t rsVectorTableBytes(int32_t step, int32_t stride) { return step * 16 * stride; }

inline int32_t rsVectorParityStep(int32_t stride, int32_t length) {
  int32_t step = kRsMaxStep;
  while (step > 1 && (rsVectorTableBytes(step, stride) > kRsVectorTableBudget || length < 8 * step))
    step /= 2;
  return step;
}

inline constexpr int32_t rsRoundUp(int32_t value, int32_t width) {
  return (value + width - 1) / width * width;
}

// The portable parity's compact form keeps within a quarter of the tables'
// stack, for the decoders, which hold much else besides; for parityCount <=
// kRsCompactMaxParity, whose tables of one symbol fit.
inline constexpr int32_t kRsCompactTableBudget = kRsTableBudget / 4;
inline constexpr int32_t kRsCompactMaxParity = 128;
static_assert(rsTableBytes(1, rsRoundUp(kRsCompactMaxParity, 8)) <= kRsCompactTableBudget);

// The parity from the message's values at the generator's roots
// (portable/parity_by_values.cpp) serves codes with up to this many parity
// symbols.
inline constexpr int32_t kRsParityByValuesUpTo = 4;

// Codes with up to this many parity symbols keep the vector kernels'
// polynomials in one register: their syndromes are read back byte by byte
// and their Berlekamp-Massey iteration never goes through memory.
inline constexpr int32_t kRsFewParity = 4;

// Fields of at most 16 elements, whose words (n <= 15) fit one 16-byte
// vector and whose tables fit one register each: every polynomial one
// vector, products by table lookups, the results the portable decoders'.
// On SSSE3, which every AVX2 processor has as well, or NEON.
inline constexpr uint32_t kRsSmallFieldOrder = 16;
#if defined(RUKOT_SSSE3_KERNELS) || defined(RUKOT_NEON_KERNELS)
#define RUKOT_SMALL_FIELD_KERNELS 1
#endif

// The decoding kernels take polynomials as ascending coefficients in
// kRsPolyBytes bytes, zero above their degree.
inline constexpr int32_t kRsPolyBytes = 256;

// Products by any element through its 4-bit halves: row a of low holds
// a * v for v = 0 .. 15, then a * (v y^4); row a of high the same for a y^4.
// One decoder call builds them once for all its kernels.
struct RsProductRows {
  alignas(32) uint8_t low[16][32];
  alignas(32) uint8_t high[16][32];
};

#if defined(RUKOT_AVX2_KERNELS) || defined(RUKOT_SSSE3_KERNELS) || defined(RUKOT_NEON_KERNELS)
// The rows of a field of 256 elements whose polynomial is irreducible, as
// the vector kernels would build them; nullptr for every other field.
const RsProductRows* rsBuiltInProductRows(const GFContext_8u* field);
#endif

// Every kernel family offers the same functions, in a namespace of its own
// (portable::, ssse3::, avx2::, avx512::, neon::, gfni256::, gfni512:: and in the test build
// gfnimodel::), which the dispatcher calls in one switch per operation:
//   parity(symbols, length, generator, parityCount, field, parity): the
//     parity rsParityOf defines, for a generator as built;
//   decode(algorithm, erasures, erasureCount, codeword, decoder): a decoder
//     with the erasures in use, for decoders whose roots are as built;
//     returns whether the word was accepted, as the plain decoders do, and
//     never writes the scratch buffer;
// and the vector families besides
//   available(): whether this processor runs them,
//   messageValues(symbols, length, roots, count, field, values): values[i]
//     = M(roots[i]) for the message M and consecutive roots, by the vector
//     syndromes,
//   kSteps: their decoding steps one by one (decode_steps.hpp),
// and the 16-byte sets decodeSmallField, decode's signature, for fields of
// at most kRsSmallFieldOrder elements. The GFNI families have available,
// parity and decode alone, for the codes the dispatcher gives them
// (x86/gfni/gfni.hpp).
