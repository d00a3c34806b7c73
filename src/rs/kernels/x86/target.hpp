// Compiling a region of a kernel file for a wider instruction set than the
// library's baseline. Only the functions between the two marks take it, so
// a file's headers, included before, keep their inline code runnable on any
// processor; the dispatcher calls the region only when the processor reports
// the set.
#pragma once

#define RUKOT_PRAGMA(text) _Pragma(#text)

// features: the target string, e.g. "avx2,bmi,bmi2".
#if defined(__clang__)
#define RUKOT_TARGET_BEGIN(features) \
  RUKOT_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define RUKOT_TARGET_END() RUKOT_PRAGMA(clang attribute pop)
#else
#define RUKOT_TARGET_BEGIN(features) RUKOT_PRAGMA(GCC push_options) RUKOT_PRAGMA(GCC target(features))
#define RUKOT_TARGET_END() RUKOT_PRAGMA(GCC pop_options)
#endif

// The instruction sets the AVX2 kernel files are compiled for.
#define RUKOT_AVX2_FEATURES "avx2,bmi,bmi2"

// The instruction sets the AVX-512 nibble-table kernel files are compiled
// for: AVX-512 F, BW and VL with what the AVX2 kernels take.
#define RUKOT_AVX512_FEATURES "avx512f,avx512bw,avx512vl,avx2,bmi,bmi2"
