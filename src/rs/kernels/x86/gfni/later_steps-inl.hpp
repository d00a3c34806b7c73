// The GFNI bodies of a real family: codec-inl.hpp, and the decoders' steps
// after the syndromes, Berlekamp-Massey or Euclid in one register where the
// code allows, otherwise the steps of the nibble-table family named later
// (AVX-512's or AVX2's), but for those of fields of 256 elements after the
// iteration. The family's file includes this inside its namespace and
// target region, with Ops and later defined and the headers codec-inl.hpp
// names included. No include guard: each family takes its own copy.

namespace {

bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder);

}  // namespace

#include "rs/kernels/x86/gfni/codec-inl.hpp"

namespace {

// From the syndromes t = S on: Berlekamp-Massey in one register where the
// code allows; otherwise as the later family's decoders go on from theirs, but for
// the steps of fields of 256 elements after the iteration.
bool finishDecoding(bool euclid, uint8_t* t, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = later::productRowsOf(field, built);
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
    later::mulErasureFactors(t, parityCount, erasures, erasureCount, n, field, rows);
  }
  alignas(32) uint8_t sigma[kRsPolyBytes];
  alignas(32) uint8_t omega[kRsPolyBytes];
  if (euclid) {
    const int32_t threshold = (erasureCount + parityCount) / 2;
    later::euclid(t, parityCount, threshold, field, rows, sigma, omega);
  } else {
    later::berlekampMassey(t, erasureCount, parityCount, field, rows, sigma, omega);
  }
  // The errors' locator's roots; the erasures, which it leaves room for,
  // come after them.
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = later::degreeOf(sigma, parityCount + 1);
  const int32_t found = maps != nullptr ? rootsInAes(sigma, degree, n, field, *maps, positions)
                                        : later::rootSearch(sigma, degree, n, field, rows, positions);
  if (found != degree) return false;
  if (maps == nullptr) {
    return later::correctFromRoots(sigma, omega, positions, found, erasures, erasureCount, codeword, decoder,
                                   rows);
  }
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  // The errata locator: the errors' times the erasures' factors.
  if (factorsInAes) {
    withErasureFactors(sigma, degreeBelow(sigma, parityCount), parityCount, erasureLocator, erasureCount,
                       *maps);
  } else if (erasureCount > 0) {
    later::mulErasureFactors(sigma, parityCount, erasures, erasureCount, n, field, rows);
  }
  return correctInAes(positions, found + erasureCount, erasureCount, sigma, omega, codeword, decoder, *maps);
}

}  // namespace
