// The 64-byte instructions the GFNI kernels use, on AVX-512 (BW, VL, VBMI)
// with GFNI: the same operations as the model in model.hpp. Included only
// by the file of the real kernels, and compiled for those sets like it.
#pragma once

#include "rs/kernels/kernels.hpp"
#include "rs/kernels/x86/target.hpp"

#ifdef RUKOT_GFNI_KERNELS

#include <immintrin.h>

#include <cstdint>

// The sets the 64-byte GFNI kernels are compiled for; their decoders'
// later steps run on the AVX2 kernels, which every such processor has.
#define RUKOT_GFNI512_FEATURES "avx512f,avx512bw,avx512vl,avx512vbmi,gfni,avx2,bmi,bmi2"

RUKOT_TARGET_BEGIN(RUKOT_GFNI512_FEATURES)

namespace gfni {

struct Avx512Ops {
  using Vector = __m512i;

  // clang before 20 encodes the affine instructions' matrix operand, when
  // it folds a splat of a word in memory into it, with the one-byte offset
  // scaled by 1 where the processor scales it by 8: such a word 8 bytes
  // into a record is then read from 64 bytes in. Splats of the maps' second
  // word are exactly that, so the operand is kept in a register there.
  static void inRegister([[maybe_unused]] Vector& v) {
#if defined(__clang__) && __clang_major__ < 20
    __asm__("" : "+v"(v));
#endif
  }

  static __mmask64 firstBytes(int32_t count) {
    return count >= 64 ? ~__mmask64{0} : (__mmask64{1} << count) - 1;
  }

  static Vector zero() { return _mm512_setzero_si512(); }
  static Vector load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static Vector loadFirst(const uint8_t* p, int32_t count) {
    return _mm512_maskz_loadu_epi8(firstBytes(count), p);
  }
  static void storeFirst(uint8_t* p, int32_t count, Vector v) {
    _mm512_mask_storeu_epi8(p, firstBytes(count), v);
  }
  static Vector splatByte(uint32_t byte) { return _mm512_set1_epi8(static_cast<char>(byte)); }
  static Vector splatQword(uint64_t word) { return _mm512_set1_epi64(static_cast<long long>(word)); }
  static Vector splatEightBytes(const uint8_t* p) {
    long long word;
    __builtin_memcpy(&word, p, 8);
    return _mm512_set1_epi64(word);
  }
  static Vector xorOf(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
  static Vector addBytes(Vector a, Vector b) { return _mm512_add_epi8(a, b); }
  static Vector keepFirst(Vector a, int32_t count) { return _mm512_maskz_mov_epi8(firstBytes(count), a); }
  static Vector keepMasked(Vector a, uint64_t keep) { return _mm512_maskz_mov_epi8(keep, a); }
  static Vector affine(Vector x, Vector matrices) {
    inRegister(matrices);
    return _mm512_gf2p8affine_epi64_epi8(x, matrices, 0);
  }
  static Vector affineOfInverse(Vector x, Vector matrices) {
    inRegister(matrices);
    return _mm512_gf2p8affineinv_epi64_epi8(x, matrices, 0);
  }
  static Vector aesProducts(Vector a, Vector b) { return _mm512_gf2p8mul_epi8(a, b); }
  // The zero-masking forms with every lane kept: g++ 12's unmasked ones
  // pass an undefined vector that its warnings then report.
  static Vector permute(Vector table, Vector indices) {
    return _mm512_maskz_permutexvar_epi8(~__mmask64{0}, indices, table);
  }
  template <int32_t kBytes>
  static Vector shiftUpInWords(Vector a) {
    return _mm512_maskz_slli_epi64(0xFF, a, 8 * kBytes);
  }
  static uint64_t zeroLanes(Vector a) { return _mm512_testn_epi8_mask(a, a); }
  static bool isZero(Vector a) { return _mm512_test_epi8_mask(a, a) == 0; }
};

}  // namespace gfni

RUKOT_TARGET_END()

#endif
