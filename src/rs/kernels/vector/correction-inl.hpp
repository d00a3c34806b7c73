// The error values and the correction: Forney's values at the roots found,
// the check that the correction leaves a codeword, and the one write of the
// corrected word; values of a polynomial at many points.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// Every polynomial of the decoders has degree n - k + 1 at most.
int32_t degreeIn(const uint8_t* p, const RSDecoder& decoder) {
  return degreeOf(p, rsParityCount(decoder) + 1);
}

// a at the points in x[0] and b at those in x[1], count of them, in place:
// both arrays hold whole vectors, so each block is one load and one store.
// The two Horner chains are interleaved.
void valuesOfPairInPlace(const uint8_t* a, int32_t degreeA, const uint8_t* b, int32_t degreeB, int32_t count,
                         const GFContext_8u* field, uint8_t* const x[2]) {
  const TimesY y = timesYOf(field);
  const int32_t top = std::max(degreeA, degreeB);
  for (int32_t base = 0; base < count; base += kWidth) {
    const LaneMultiples byA = laneMultiplesOf(loadVector(x[0] + base), y);
    const LaneMultiples byB = laneMultiplesOf(loadVector(x[1] + base), y);
    Vector va = zero();
    Vector vb = zero();
    for (int32_t j = top; j >= 0; --j) {
      if (j <= degreeA) va = timesLanesByBitTests(va, byA) ^ splat(a[j]);
      if (j <= degreeB) vb = timesLanesByBitTests(vb, byB) ^ splat(b[j]);
    }
    storeVector(x[0] + base, va);
    storeVector(x[1] + base, vb);
  }
}

// What valuesOfPairInPlace computes for W and D = L's odd terms at more
// points than the halves below take, in vectors of two halves:
// interleaved Horner chains at z = X^-4, with x = X^-1, W(x) = sum_r x^r
// W_r(z), W_r taking W's terms r, r + 4, ..., and L'(x) = D(x^2) =
// D_0(z) + x^2 D_1(z), D_r taking L's terms 2r + 1, 2r + 5, ... One chain
// of W's n - k + 1 steps waits on every product before it; these six are a
// quarter as long and wait for none of the others. Their products test
// each bit at the sign, as timesLanes does: with the chains side by side
// latency no longer binds, and the bit tests' constants would not stay in
// the sixteen registers beside the lane multiples. On vectors of one part
// the squares' lane multiples and the joins cost more than they save, and
// valuesOfPairInPlace measured faster. x[0] holds the points X^-1, in
// whose place W's values go, and D's go in x[1].
constexpr int32_t kChains = 4;

// The number of steps of the chain of terms from, from + kChains, ... of a
// polynomial of degree degree, 0 for none.
int32_t chainSteps(int32_t from, int32_t degree) { return degree < from ? 0 : (degree - from) / kChains + 1; }

void valuesInChainsInPlace(const uint8_t* locator, int32_t locatorDegree, const uint8_t* evaluator,
                           int32_t evaluatorDegree, int32_t count, const GFContext_8u* field,
                           uint8_t* const x[2]) {
  const TimesY y = timesYOf(field);
  constexpr int32_t kShares = kChains / 2;
  int32_t wSteps[kChains];
  int32_t dSteps[kShares];
  int32_t top = 0;
  for (int32_t r = 0; r < kChains; ++r) {
    wSteps[r] = chainSteps(r, evaluatorDegree);
    top = std::max(top, wSteps[r]);
  }
  for (int32_t r = 0; r < kShares; ++r) {
    dSteps[r] = chainSteps(2 * r + 1, locatorDegree);
    top = std::max(top, dSteps[r]);
  }
  for (int32_t base = 0; base < count; base += kWidth) {
    // X^-2 and X^-4 as per-lane squares, whose lane multiples the joins
    // take as well.
    const Vector inverse = loadVector(x[0] + base);
    const LaneMultiples byX = laneMultiplesOf(inverse, y);
    const Vector square = timesLanes(inverse, byX);
    const LaneMultiples bySquare = laneMultiplesOf(square, y);
    const LaneMultiples byZ = laneMultiplesOf(timesLanes(square, bySquare), y);
    Vector w[kChains];
    Vector d[kShares];
    for (Vector& v : w) v = zero();
    for (Vector& v : d) v = zero();
    for (int32_t i = top - 1; i >= 0; --i) {
      for (int32_t r = 0; r < kChains; ++r) {
        if (i < wSteps[r]) w[r] = timesLanes(w[r], byZ) ^ splat(evaluator[r + kChains * i]);
      }
      for (int32_t r = 0; r < kShares; ++r) {
        if (i < dSteps[r]) d[r] = timesLanes(d[r], byZ) ^ splat(locator[2 * r + 1 + kChains * i]);
      }
    }
    // Horner's rule over the shares, at x for W and at x^2 for D.
    Vector sumW = w[kChains - 1];
    for (int32_t r = kChains - 2; r >= 0; --r) sumW = timesLanes(sumW, byX) ^ w[r];
    Vector sumD = d[kShares - 1];
    for (int32_t r = kShares - 2; r >= 0; --r) sumD = timesLanes(sumD, bySquare) ^ d[r];
    storeVector(x[0] + base, sumW);
    storeVector(x[1] + base, sumD);
  }
}

// What valuesOfPairInPlace computes for at most 16 points in vectors of
// two halves, W and L of degree 16 at most: W(x) = W_e(x^2) +
// x W_o(x^2) with W_e in the lower half and W_o in the upper, and D, the
// odd terms of L, in the upper half of a second chain, both over the
// squared points in each half. The chains are half as long as W's, and x
// W_o costs a single product more. A chain's coefficient i in both halves
// is one lookup of the polynomial's first 16 coefficients split into even
// and odd terms; W_16 starts the lower half's chain.
void valuesInHalvesInPlace(const uint8_t* locator, int32_t oddDegree, const uint8_t* evaluator,
                           int32_t evaluatorDegree, const GFContext_8u* field, uint8_t* const x[2]) {
  alignas(32) static constexpr uint8_t kEvenOdd[32] = {0, 2, 4, 6, 8, 10, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0};
  const Vector evenOdd = loadVector(kEvenOdd);
  const Vector w = lookup(broadcast16(evaluator), evenOdd);
  const Vector l = lookup(broadcast16(locator), evenOdd);
  const TimesY y = timesYOf(field);
  const LaneMultiples bySquare = laneMultiplesOf(broadcast16(x[0]), y);
  Vector halves = bitAnd(splat(evaluator[16]), firstBytesMask(16));
  Vector derivative = zero();
  const int32_t steps = std::max(std::min(evaluatorDegree / 2 + 1, 8), oddDegree + 1);
  for (int32_t i = steps - 1; i >= 0; --i) {
    const Vector at = splat(static_cast<uint32_t>(i));
    halves = timesLanesByBitTests(halves, bySquare) ^ lookup(w, at);
    derivative = timesLanesByBitTests(derivative, bySquare) ^ lookup(l, at);
  }
  const Vector oddShare = timesLanes(halves, laneMultiplesOf(broadcast16(x[1]), y));
  alignas(kWidth) uint8_t even[kWidth];
  alignas(kWidth) uint8_t odd[kWidth];
  storeVector(even, halves);
  storeVector(odd, oddShare);
  storeVector(x[0], derivative);
  // Past the points the lanes hold what their zero points give.
  for (int32_t j = 0; j < 16; ++j) {
    x[0][j] = x[0][16 + j];
    x[1][j] = static_cast<uint8_t>(even[j] ^ odd[16 + j]);
  }
}

// Up to this many errata take their values in logarithms rather than in
// vectors: every term of a value is then a table read of its own, where
// the vector chains of Horner's rule wait on each other.
constexpr int32_t kFewErrata = 4;

// values[j] = p(X_j^-power), X_j = alpha^positions[j], for power 1 or 2 and
// p of degree kFewErrata at most: the sum of p_i alpha^(-e i power), one
// product per nonzero term, none waiting for another.
void valuesAtInversePowers(const uint8_t* p, int32_t degree, const uint8_t* positions, int32_t count,
                           uint32_t power, const GFContext_8u* field, uint8_t* values) {
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  uint32_t logs[kFewErrata + 1];
  for (int32_t i = 0; i <= degree; ++i) logs[i] = logOf(field, p[i]);
  for (int32_t j = 0; j < count; ++j) {
    // The step -e power modulo q - 1, for e < n <= q - 1.
    uint32_t step = positions[j] == 0 ? 0 : groupOrder - positions[j];
    if (power == 2) step = step * 2 >= groupOrder ? step * 2 - groupOrder : step * 2;
    uint32_t sum = 0;
    uint32_t log = 0;
    for (int32_t i = 0; i <= degree; ++i) {
      const uint32_t at = logs[i] + log;
      if (p[i] != 0) sum ^= exp[at >= groupOrder ? at - groupOrder : at];
      log = log + step >= groupOrder ? log + step - groupOrder : log + step;
    }
    values[j] = static_cast<uint8_t>(sum);
  }
}

// The errata found and what the error values need.
struct Correction {
  const uint8_t* positions;
  int32_t count;
  int32_t erasureCount;
  const uint8_t* locator;  // the errata locator
  const uint8_t* evaluator;
};

// The values Y_j = X_j^t W(X_j^-1) / L'(X_j^-1) of at most kFewErrata
// errata, each as one sum over the terms of W: W_i alpha^(e (t - i) - log
// L'). Every term is a table read of its own, the logarithms of W are taken
// once for all errata, and no value waits for a logarithm of another value;
// false where the derivative vanishes at an erratum.
bool fewErrataValues(const Correction& c, const uint8_t* oddTerms, int32_t oddDegree, int32_t evaluatorDegree,
                     uint32_t t, const GFContext_8u* field, uint8_t* values) {
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  // A locator of degree 2 at most has the constant derivative L_1.
  uint8_t deltas[kFewErrata];
  if (oddDegree == 0) {
    for (uint8_t& delta : deltas) delta = oddTerms[0];
  } else {
    valuesAtInversePowers(oddTerms, oddDegree, c.positions, c.count, 2, field, deltas);
  }
  bool derivativeVanishes = false;
  for (int32_t j = 0; j < c.count; ++j) derivativeVanishes |= deltas[j] == 0;
  if (derivativeVanishes) return false;
  uint32_t logs[kFewErrata + 1];
  bool present[kFewErrata + 1];
  for (int32_t i = 0; i <= evaluatorDegree; ++i) {
    logs[i] = logOf(field, c.evaluator[i]);
    present[i] = c.evaluator[i] != 0;
  }
  for (int32_t j = 0; j < c.count; ++j) {
    // e t < 2^(2m), the step -e modulo q - 1 for e < n <= q - 1.
    const uint32_t e = c.positions[j];
    const uint32_t step = e == 0 ? 0 : groupOrder - e;
    uint32_t log = reducedModOrder(e * t + (groupOrder - logOf(field, deltas[j])), field);
    uint32_t sum = 0;
    for (int32_t i = 0; i <= evaluatorDegree; ++i) {
      const uint32_t at = logs[i] + log;
      if (present[i]) sum ^= exp[at >= groupOrder ? at - groupOrder : at];
      log = log + step >= groupOrder ? log + step - groupOrder : log + step;
    }
    values[j] = static_cast<uint8_t>(sum);
  }
  return true;
}

// The checks of the plain path's last step, then Forney's values added in.
// The plain path tests that the values reproduce the syndromes; for a
// locator with deg L distinct roots, deg L <= n - k, and evaluator
// W = S L mod x^(n-k+1), that holds exactly when deg W <= deg L: then W / L
// splits into partial fractions over the roots, whose power series are the
// syndromes of the values Forney's formula gives. A root listed twice makes
// the derivative vanish there, as a double root of the plain locator leaves
// its search short.
bool applyCorrection(const Correction& c, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  if (!rsErrataFitCode(c.positions, c.count, c.erasureCount, decoder)) return false;
  const int32_t locatorDegree = degreeIn(c.locator, decoder);
  const int32_t evaluatorDegree = degreeIn(c.evaluator, decoder);
  if (evaluatorDegree > locatorDegree) return false;

  // In characteristic 2 the derivative keeps the odd terms only: L'(x) =
  // D(x^2) with D_i = L_(2i+1), half as long a chain at the squared points.
  // Cleared, though only the terms taken are read: g++ -O3 cannot see that
  // every path that reads them takes them first, and warns.
  alignas(kWidth) uint8_t oddTerms[kRsPolyBytes] = {};
  const int32_t oddDegree = std::max((locatorDegree - 1) / 2, 0);
  const auto takeOddTerms = [&] {
    oddTerms[0] = 0;
    for (int32_t i = 0; 2 * i + 1 <= locatorDegree; ++i) oddTerms[i] = c.locator[2 * i + 1];
  };
  const uint32_t groupOrder = field->order - 1;
  // Y = X^(2-b) W(X^-1) / L'(X^-1), as the plain error-value step has it:
  // in logarithms e (2 - b) + log W - log L'.
  const uint32_t t = reducedModOrder(groupOrder + 2 - logOf(field, decoder.roots[0]), field);
  // The locator has degree count at most, and so has the evaluator.
  if (c.count <= kFewErrata && locatorDegree <= kFewErrata) {
    uint8_t values[kFewErrata];
    takeOddTerms();
    if (!fewErrataValues(c, oddTerms, oddDegree, evaluatorDegree, t, field, values)) return false;
    for (int32_t j = 0; j < c.count; ++j) codeword[n - 1 - c.positions[j]] ^= values[j];
    return true;
  }
  // L'(X^-1) = D(X^-2) and W(X^-1): the points X^-1 and X^-2, then in their
  // place the values.
  // The last vector's lanes past the errata start as zeros.
  alignas(kWidth) uint8_t deltas[kRsPolyBytes];
  alignas(kWidth) uint8_t omegas[kRsPolyBytes];
  const int32_t lastBlock = (c.count - 1) / kWidth * kWidth;
  storeVector(omegas + lastBlock, zero());
  if (kParts == 2 && c.count > 16) {
    for (int32_t j = 0; j < c.count; ++j) omegas[j] = gfExpTable(field)[groupOrder - c.positions[j]];
    uint8_t* const points[2] = {omegas, deltas};
    valuesInChainsInPlace(c.locator, locatorDegree, c.evaluator, evaluatorDegree, c.count, field, points);
  } else {
    storeVector(deltas + lastBlock, zero());
    for (int32_t j = 0; j < c.count; ++j) {
      const uint32_t e = groupOrder - c.positions[j];
      omegas[j] = gfExpTable(field)[e];
      deltas[j] = gfExpTable(field)[2 * e >= groupOrder ? 2 * e - groupOrder : 2 * e];
    }
    uint8_t* const points[2] = {deltas, omegas};
    if (kParts == 2 && evaluatorDegree <= 16 && locatorDegree <= 16) {
      valuesInHalvesInPlace(c.locator, oddDegree, c.evaluator, evaluatorDegree, field, points);
    } else {
      takeOddTerms();
      valuesOfPairInPlace(oddTerms, oddDegree, c.evaluator, evaluatorDegree, c.count, field, points);
    }
  }
  ByteMask vanishing = 0;
  for (int32_t base = 0; base < c.count; base += kWidth) {
    const int32_t here = std::min(kWidth, c.count - base);
    vanishing |= zeroBytes(loadVector(deltas + base)) & (kAllBytes >> (kWidth - here));
  }
  if (vanishing != 0) return false;

  for (int32_t j = 0; j < c.count; ++j) {
    const uint32_t e = c.positions[j];
    const uint32_t sum =
        reducedModOrder(e * t + logOf(field, omegas[j]) + (groupOrder - logOf(field, deltas[j])), field);
    if (omegas[j] != 0) codeword[n - 1 - e] ^= gfExpTable(field)[sum];
  }
  return true;
}

}  // namespace

// The decoders' last step once the errors' locator sigma has shown its
// found roots at these exponents: the erasures' exponents after them, which
// the errors' locator leaves room for (it has at most ceil((n - k - rho) /
// 2) roots), sigma times their factors (used up), then the checks and the
// values from that errata locator and the evaluator omega added in. Without
// erasures sigma, of degree n - k at most, is the errata locator as it
// stands. Outside the anonymous namespace for the GFNI decoders, which
// search the roots themselves.
bool correctFromRoots(uint8_t* sigma, const uint8_t* omega, uint8_t* positions, int32_t found,
                      const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder, const ProductRows& rows) {
  const int32_t n = decoder.codeLength;
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  if (erasureCount > 0)
    mulErasureFactors(sigma, rsParityCount(decoder), erasures, erasureCount, n, decoder.field, rows);
  return applyCorrection({positions, found + erasureCount, erasureCount, sigma, omega}, codeword, decoder);
}

namespace {

// From the errors' locator sigma (the errata locator over Gamma, which the
// decoder computed once, after zeros) and the errata evaluator: sigma's
// roots, the erasures' exponents after them, which the errors' locator
// leaves room for (it has at most ceil((n - k - rho) / 2) roots), then the
// checks and the values from the errata locator sigma Gamma. Without
// erasures sigma, of degree n - k at most, is the errata locator as it
// stands.
bool correctErrata(const uint8_t* sigma, const uint8_t* omega, const int32_t* erasures, int32_t erasureCount,
                   const uint8_t* gamma, uint8_t* codeword, const RSDecoder& decoder,
                   const ProductRows& rows) {
  const int32_t n = decoder.codeLength;
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = degreeIn(sigma, decoder);
  const int32_t found = rootSearch(sigma, degree, n, decoder.field, rows, positions);
  if (found != degree) return false;
  if (erasureCount == 0) return applyCorrection({positions, found, 0, sigma, omega}, codeword, decoder);
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  alignas(kWidth) uint8_t errata[kRsPolyBytes];
  productTruncated(sigma, degree, gamma, rsParityCount(decoder), rows, errata);
  return applyCorrection({positions, found + erasureCount, erasureCount, errata, omega}, codeword, decoder);
}

}  // namespace

void valuesAt(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
              const GFContext_8u* field, uint8_t* values) {
  const TimesY y = timesYOf(field);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t x[kWidth] = {};
    std::memcpy(x, points + base, static_cast<std::size_t>(here));
    const LaneMultiples by = laneMultiplesOf(loadVector(x), y);
    Vector v = splat(poly[degree]);
    for (int32_t j = degree - 1; j >= 0; --j) v = timesLanesByBitTests(v, by) ^ splat(poly[j]);
    alignas(kWidth) uint8_t out[kWidth];
    storeVector(out, v);
    std::memcpy(values + base, out, static_cast<std::size_t>(here));
  }
}
