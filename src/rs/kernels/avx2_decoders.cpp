// The decoders on AVX2 kernels: syndromes, erasure factors, the
// Berlekamp-Massey and Euclidean iterations, root search and error values
// all in vectors. They give exactly the plain decoders' results, for
// decoders whose roots are as their initialisation left them.
//
// They never write the scratch buffer: syndromes, locators and positions
// live on the stack, and the codeword changes only once the whole
// correction has passed every check.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "rs/kernels/kernels.hpp"

#ifdef RUKOT_AVX2_KERNELS

namespace {

// Syndromes S_1 .. S_(n-k) after the constant 1 of S; whether all are 0.
bool rsWordIsClean(const uint8_t* codeword, const RSDecoder& decoder, const RsProductRows& rows, uint8_t* s) {
  const int32_t parityCount = rsParityCount(decoder);
  std::memset(s, 0, kRsPolyBytes);
  s[0] = 1;
  rsSyndromesAvx2(codeword, decoder.codeLength, decoder.roots, parityCount, decoder.field, rows, s + 1);
  uint8_t seen = 0;
  for (int32_t i = 1; i <= parityCount; ++i) seen = static_cast<uint8_t>(seen | s[i]);
  return seen == 0;
}

// Every polynomial of the decoders has degree n - k + 1 at most.
int32_t rsDegreeOf(const uint8_t* p, const RSDecoder& decoder) {
  return rsDegreeAvx2(p, rsParityCount(decoder) + 1);
}

int32_t rsRootSearch(const uint8_t* locator, int32_t degree, const RSDecoder& decoder,
                     const RsProductRows& rows, uint8_t* positions) {
  if (degree <= kRsChienMaxDegree) return rsChienAvx2(locator, degree, decoder.field, rows, positions);
  const PolyView view = {const_cast<uint8_t*>(locator), kRsPolyBytes, degree, decoder.field};
  return rsChienSearch_8u(positions, view);
}

// The errata found and what the error values need.
struct Correction {
  const uint8_t* positions;
  int32_t count;
  int32_t erasureCount;
  const uint8_t* locator;  // the errata locator
  const uint8_t* evaluator;
};

// The checks of the plain path's last step, then Forney's values added in.
// The plain path tests that the values reproduce the syndromes; for a
// locator with deg L distinct roots, deg L <= n - k, and evaluator
// W = S L mod x^(n-k+1), that holds exactly when deg W <= deg L: then W / L
// splits into partial fractions over the roots, whose power series are the
// syndromes of the values Forney's formula gives.
bool rsApplyCorrection(const Correction& c, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  if (!rsErrataFitCode(c.positions, c.count, c.erasureCount, decoder)) return false;
  const int32_t locatorDegree = rsDegreeOf(c.locator, decoder);
  if (rsDegreeOf(c.evaluator, decoder) > locatorDegree) return false;

  alignas(32) uint8_t derivative[kRsPolyBytes] = {};
  for (int32_t j = 0; j + 1 <= locatorDegree; j += 2) derivative[j] = c.locator[j + 1];
  const uint32_t groupOrder = field->order - 1;
  uint8_t inverses[kRsPolyBytes];
  for (int32_t j = 0; j < c.count; ++j) inverses[j] = gfExpTable(field)[groupOrder - c.positions[j]];
  uint8_t deltas[kRsPolyBytes];
  uint8_t omegas[kRsPolyBytes];
  rsValuesAtAvx2(derivative, rsDegreeOf(derivative, decoder), inverses, c.count, field, deltas);
  rsValuesAtAvx2(c.evaluator, rsDegreeOf(c.evaluator, decoder), inverses, c.count, field, omegas);
  if (std::any_of(deltas, deltas + c.count, [](uint8_t delta) { return delta == 0; })) return false;

  // Y = X^(2-b) W(X^-1) / L'(X^-1), as the plain error-value step has it.
  const uint32_t t =
      gfReduceModOrder(uint64_t{groupOrder} + 2 - gfLogTable(field)[decoder.roots[0]], field->degree);
  for (int32_t j = 0; j < c.count; ++j) {
    const uint32_t e = c.positions[j];
    const uint8_t scale = t == 0 ? 1 : gfExpTable(field)[gfReduceModOrder(uint64_t{e} * t, field->degree)];
    codeword[n - 1 - e] ^= gfDiv(field, gfMul(field, scale, omegas[j]), deltas[j]);
  }
  return true;
}

}  // namespace

bool rsDecodeBMAvx2(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows rows;
  rsProductRowsAvx2(field, rows);
  alignas(32) uint8_t s[kRsPolyBytes];
  if (rsWordIsClean(codeword, decoder, rows, s)) return true;
  alignas(32) uint8_t lambda[kRsPolyBytes] = {1};
  alignas(32) uint8_t omega[kRsPolyBytes];
  rsMulErasureFactorsAvx2(lambda, parityCount, erasures, erasureCount, decoder.codeLength, field, rows);
  rsBerlekampMasseyAvx2(lambda, erasureCount, s, parityCount, field, rows, omega);
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = rsDegreeOf(lambda, decoder);
  const int32_t found = rsRootSearch(lambda, degree, decoder, rows, positions);
  if (found != degree) return false;
  return rsApplyCorrection({positions, found, erasureCount, lambda, omega}, codeword, decoder);
}

bool rsDecodeEEAvx2(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                    const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows rows;
  rsProductRowsAvx2(field, rows);
  alignas(32) uint8_t s[kRsPolyBytes];
  if (rsWordIsClean(codeword, decoder, rows, s)) return true;
  // T = S * Gamma mod x^(n-k+1): the syndromes with the erasures' factors.
  rsMulErasureFactorsAvx2(s, parityCount, erasures, erasureCount, n, field, rows);
  alignas(32) uint8_t lambda[kRsPolyBytes];
  alignas(32) uint8_t omega[kRsPolyBytes];
  rsEuclidAvx2(s, parityCount, (erasureCount + parityCount) / 2, field, rows, lambda, omega);
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = rsDegreeOf(lambda, decoder);
  const int32_t found = rsRootSearch(lambda, degree, decoder, rows, positions);
  if (found != degree) return false;
  // The errors' locator has at most ceil((n - k - rho) / 2) roots, so the
  // erasures fit after them.
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  rsMulErasureFactorsAvx2(lambda, parityCount, erasures, erasureCount, n, field, rows);
  return rsApplyCorrection({positions, found + erasureCount, erasureCount, lambda, omega}, codeword, decoder);
}

#endif
