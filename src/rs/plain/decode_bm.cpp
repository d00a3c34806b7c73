// The Berlekamp-Massey decoder. Started from the erasure locator, the
// iteration keeps it as a factor, so the locator it ends with covers errors
// and erasures alike.
//
// Buffer: R (n bytes), S then the exponents found (n - k + 1), W then the
// evaluator (n - k + 1), the locator then its derivative (n - k + 1).
#include <algorithm>
#include <array>
#include <cstring>

#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/plain/plain.hpp"
#include "rs/rs.hpp"

namespace {

// Enough for the correction polynomial of any code with n <= 255: its degree
// stays at most n - k + 1.
constexpr int32_t kLocalCapacity = 256;

// Slots above a view's degree are not part of its value.
uint8_t rsCoeffOf(const PolyView& p, int32_t i) { return i <= p.degree ? p.coeffs[i] : 0; }

// The syndrome S_(r+1) that lambda's recurrence fails to predict.
uint8_t rsDiscrepancy(const PolyView& lambda, const PolyView& s, int32_t r) {
  uint8_t delta = 0;
  for (int32_t i = 0; i <= lambda.degree; ++i) {
    delta = static_cast<uint8_t>(delta ^ gfMul(s.field, lambda.coeffs[i], rsCoeffOf(s, r + 1 - i)));
  }
  return delta;
}

// w = lambda + delta * b.
void rsAddScaled(const PolyView& lambda, uint8_t delta, const PolyView& b, PolyView& w) {
  const int32_t top = std::max(lambda.degree, b.degree);
  for (int32_t i = 0; i <= top; ++i) {
    w.coeffs[i] = static_cast<uint8_t>(rsCoeffOf(lambda, i) ^ gfMul(lambda.field, delta, rsCoeffOf(b, i)));
  }
  w.degree = top;
  polyNormalise(w);
}

// b = p * factor.
void rsScale(const PolyView& p, uint8_t factor, PolyView& b) {
  for (int32_t i = 0; i <= p.degree; ++i) b.coeffs[i] = gfMul(p.field, p.coeffs[i], factor);
  b.degree = p.degree;
  polyNormalise(b);
}

// w = s * lambda mod x^(parityCount + 1); s's constant 1 makes w's constant
// term lambda's.
void rsEvaluator(const PolyView& s, const PolyView& lambda, int32_t parityCount, PolyView& w) {
  const int32_t top = std::min(s.degree + lambda.degree, parityCount);
  std::memset(w.coeffs, 0, static_cast<std::size_t>(top) + 1);
  for (int32_t i = 0; i <= s.degree; ++i) {
    for (int32_t j = 0; j <= lambda.degree && i + j <= top; ++j) {
      w.coeffs[i + j] = static_cast<uint8_t>(w.coeffs[i + j] ^ gfMul(s.field, s.coeffs[i], lambda.coeffs[j]));
    }
  }
  w.degree = top;
  polyNormalise(w);
}

}  // namespace

bool plain::decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                     const RSDecoder& decoder, uint8_t* buffer) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  const int32_t regionSize = parityCount + 1;

  PolyView word = rsLoadWord(codeword, buffer, decoder);
  PolyView s = {buffer + n, regionSize, 0, field};
  rsSyndromes_8u(s, word, decoder.roots, parityCount);
  if (rsIsCleanWord(s)) {
    rsRestoreWord(word, codeword);
    return true;
  }
  // The exponents found overwrite S, and the final check needs it.
#ifdef RUKOT_SMALL_STACK
  uint8_t* syndromes = rsSmallStackSyndromes(buffer, rsBMLayoutSize(n, decoder.dataLength), parityCount);
#else
  std::array<uint8_t, kLocalCapacity> syndromeStorage{};
  uint8_t* syndromes = syndromeStorage.data();
#endif
  std::copy(s.coeffs, s.coeffs + regionSize, syndromes);

  PolyView w = {s.coeffs + regionSize, regionSize, 0, field};
  PolyView lambda = {w.coeffs + regionSize, regionSize, 0, field};
  polySetZero(w);
  lambda.coeffs[0] = 1;
  rsMulErasureFactors_8u(lambda, erasures, erasureCount, decoder);
  rsBerlekampMassey_8u(lambda, w, s, decoder);

  uint8_t* positions = s.coeffs;
  const int32_t found = rsChienSearch_8u(positions, lambda);
  bool corrected = false;
  if (found == lambda.degree) {
    polyDerive(lambda, lambda);
    corrected = rsCorrectWord(word, lambda, w, positions, found, erasureCount, syndromes, decoder);
  }
  if (!corrected) {
    rsRestoreWord(word, codeword);
    return false;
  }
  rsStoreWord(word, codeword);
  return true;
}

void rsBerlekampMassey_8u(PolyView& lambda, PolyView& w, const PolyView& s, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  const int32_t erasureCount = lambda.degree;

  std::array<uint8_t, kLocalCapacity> bStorage{};
  PolyView b = {bStorage.data(), kLocalCapacity, 0, field};
  polyShiftLeft(lambda, 1, b);

  // p = length - 1 - erasureCount throughout, so length < r - p is
  // Massey's 2 * length <= r + erasureCount, counted from the erasures.
  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    const uint8_t delta = rsDiscrepancy(lambda, s, r);
    if (delta != 0) {
      rsAddScaled(lambda, delta, b, w);
      if (length < r - p) {
        const int32_t newLength = r - p;
        p = r - length;
        rsScale(lambda, gfInv(field, delta), b);
        length = newLength;
      }
      polyCopyNormalised(w, lambda);
    }
    polyShiftLeft(b, 1, b);
  }
  rsEvaluator(s, lambda, parityCount, w);
}
