// The Euclidean decoder. The key equation is solved for the errors alone on
// the erasure-modified syndromes T = S * Gamma; the erasures are joined to
// the positions and, through their factors, to the locator afterwards.
//
// Buffer, for rho erasures in use: R (n bytes); S, then T, then a remainder,
// then the exponents (n - k + rho + 1); the evaluator (n - k + 1); the
// quotients, then the locator and its derivative (n - k + 1); x^(n-k+1), then
// a remainder (n - k + 2). The reported size covers rho = n - k.
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/plain/plain.hpp"
#include "rs/rs.hpp"

namespace {

// Enough for every Bezout coefficient of a code with n <= 255: their degrees
// stay at most n - k.
constexpr int32_t kLocalCapacity = 256;

void rsSetMonomial(PolyView& p, int32_t degree) {
  std::memset(p.coeffs, 0, static_cast<std::size_t>(degree));
  p.coeffs[degree] = 1;
  p.degree = degree;
}

// T = S * Gamma mod x^(parityCount + 1).
void rsModifySyndromes(PolyView& s, const int32_t* erasures, int32_t erasureCount, const RSDecoder& decoder) {
  rsMulErasureFactors_8u(s, erasures, erasureCount, decoder);
  s.degree = std::min(s.degree, rsParityCount(decoder));
  polyNormalise(s);
}

// The erasures' exponents after the errors' found ones.
void rsAppendErasures(uint8_t* positions, const int32_t* erasures, int32_t erasureCount, int32_t n) {
  for (int32_t l = 0; l < erasureCount; ++l) positions[l] = static_cast<uint8_t>(n - 1 - erasures[l]);
}

}  // namespace

bool plain::decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                     const RSDecoder& decoder, uint8_t* buffer) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);

  PolyView word = rsLoadWord(codeword, buffer, decoder);
  PolyView s = {buffer + n, parityCount + erasureCount + 1, 0, field};
  rsSyndromes_8u(s, word, decoder.roots, parityCount);
  if (rsIsCleanWord(s)) {
    rsRestoreWord(word, codeword);
    return true;
  }
  // S turns into T and then working storage, and the final check needs it.
#ifdef RUKOT_SMALL_STACK
  uint8_t* syndromes = rsSmallStackSyndromes(buffer, rsEELayoutSize(n, decoder.dataLength), parityCount);
#else
  std::array<uint8_t, kLocalCapacity> syndromeStorage{};
  uint8_t* syndromes = syndromeStorage.data();
#endif
  std::copy(s.coeffs, s.coeffs + parityCount + 1, syndromes);

  PolyView omega = {s.coeffs + s.capacity, parityCount + 1, 0, field};
  PolyView lambda = {omega.coeffs + omega.capacity, parityCount + 1, 0, field};
  PolyView m = {lambda.coeffs + lambda.capacity, parityCount + 2, 0, field};
  polySetZero(omega);
  polySetZero(lambda);
  rsSetMonomial(m, parityCount + 1);
  if (erasureCount > 0) rsModifySyndromes(s, erasures, erasureCount, decoder);
#ifdef RUKOT_SMALL_STACK
  uint8_t* bezout = rsSmallStackBezout(buffer, rsEELayoutSize(n, decoder.dataLength), parityCount);
  rsEuclidIn_8u(lambda, omega, s, m, (erasureCount + parityCount) / 2, bezout, parityCount + 1);
#else
  rsEuclid_8u(lambda, omega, s, m, (erasureCount + parityCount) / 2);
#endif

  uint8_t* positions = s.coeffs;
  const int32_t found = rsChienSearch_8u(positions, lambda);
  if (found != lambda.degree) {
    rsRestoreWord(word, codeword);
    return false;
  }
  rsAppendErasures(positions + found, erasures, erasureCount, n);
  rsMulErasureFactors_8u(lambda, erasures, erasureCount, decoder);
  polyDerive(lambda, lambda);
  if (!rsCorrectWord(word, lambda, omega, positions, found + erasureCount, erasureCount, syndromes,
                     decoder)) {
    rsRestoreWord(word, codeword);
    return false;
  }
  rsStoreWord(word, codeword);
  return true;
}

void rsEuclid_8u(PolyView& lambda, PolyView& omega, PolyView& t, PolyView& m, int32_t threshold) {
  std::array<uint8_t, 3 * kLocalCapacity> bezout;
  rsEuclidIn_8u(lambda, omega, t, m, threshold, bezout.data(), kLocalCapacity);
}

void rsEuclidIn_8u(PolyView& lambda, PolyView& omega, PolyView& t, PolyView& m, int32_t threshold,
                   uint8_t* bezout, int32_t regionSize) {
  const GFContext_8u* field = t.field;
  PolyView tPrevious = {bezout, regionSize, 0, field};
  PolyView tCurrent = {bezout + regionSize, regionSize, 0, field};
  PolyView tNext = {bezout + 2 * regionSize, regionSize, 0, field};
  polySetZero(tPrevious);
  polySetZero(tNext);
  tCurrent.coeffs[0] = 1;

  // The first remainder goes to omega's storage, the next to m's, then to
  // t's, and round again: each takes the place of the dividend just used up.
  PolyView* dividend = &m;
  PolyView* divisor = &t;
  PolyView* spare = &omega;
  // Every division lowers the divisor's degree, and the threshold is never
  // negative, so each divisor here has degree at least 1.
  while (divisor->degree > threshold) {
    polyDivide(*dividend, *divisor, &lambda, *spare);
    polyMul(lambda, tCurrent, tNext);
    polyAdd(tNext, tPrevious, tNext);
    std::swap(tPrevious, tCurrent);
    std::swap(tCurrent, tNext);
    PolyView* usedUp = dividend;
    dividend = divisor;
    divisor = spare;
    spare = usedUp;
  }
  polyCopyNormalised(*divisor, omega);
  polyCopyNormalised(tCurrent, lambda);
}
