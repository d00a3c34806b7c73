// The GFNI kernels on 64-byte AVX-512 vectors. Every function here is
// compiled for AVX-512 with GFNI and runs only when the processor reports
// them; the headers come first so that none of their inline code takes the
// wider instruction set. A decoder's steps after the syndromes are the
// AVX-512 nibble kernels', but for the root search, the erasures' factors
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

using Ops = gfni::Avx512Ops;

bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder);

}  // namespace

#include "rs/kernels/x86/gfni/codec-inl.hpp"

namespace {

// From the syndromes t = S on: Berlekamp-Massey in one register where the
// code allows; otherwise as the AVX-512 decoders go on from theirs, but for
// the steps of fields of 256 elements after the iteration.
bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = avx512::productRowsOf(field, built);
  const gfni::AesMaps* maps = gfni::aesMapsOf(field);
  if (maps != nullptr && parityCount <= kMaxParityInRegisters)
    return decodeInAes(euclid, t, erasures, erasureCount, codeword, decoder, *maps);
  // The erasures' locator once for both products, where one vector holds it.
  const bool factorsInAes = maps != nullptr && erasureCount > 0 && parityCount < kLanes;
  const Vector erasureLocator =
      factorsInAes ? erasureLocatorInAes(erasures, erasureCount, n, field, Ops::splatQword(maps->toAes))
                   : Ops::zero();
  if (factorsInAes) {
    withErasureFactors(t, degreeBelow(t, parityCount), parityCount, erasureLocator, erasureCount, *maps);
  } else if (erasureCount > 0) {
    avx512::mulErasureFactors(t, parityCount, erasures, erasureCount, n, field, rows);
  }
  alignas(32) uint8_t sigma[kRsPolyBytes];
  alignas(32) uint8_t omega[kRsPolyBytes];
  if (euclid) {
    const int32_t threshold = (erasureCount + parityCount) / 2;
    avx512::euclid(t, parityCount, threshold, field, rows, sigma, omega);
  } else {
    avx512::berlekampMassey(t, erasureCount, parityCount, field, rows, sigma, omega);
  }
  // The errors' locator's roots; the erasures, which it leaves room for,
  // come after them.
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = avx512::degreeOf(sigma, parityCount + 1);
  const int32_t found = maps != nullptr ? rootsInAes(sigma, degree, n, field, *maps, positions)
                                        : avx512::rootSearch(sigma, degree, n, field, rows, positions);
  if (found != degree) return false;
  if (maps == nullptr) {
    return avx512::correctFromRoots(sigma, omega, positions, found, erasures, erasureCount, codeword, decoder,
                                    rows);
  }
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  // The errata locator: the errors' times the erasures' factors.
  if (factorsInAes) {
    withErasureFactors(sigma, degreeBelow(sigma, parityCount), parityCount, erasureLocator, erasureCount,
                       *maps);
  } else if (erasureCount > 0) {
    avx512::mulErasureFactors(sigma, parityCount, erasures, erasureCount, n, field, rows);
  }
  return correctInAes(positions, found + erasureCount, erasureCount, sigma, omega, codeword, decoder, *maps);
}

}  // namespace

}  // namespace gfni512

RUKOT_TARGET_END()

#endif
