// The key equation by Berlekamp-Massey: the iteration in registers of the
// polynomial's width, a narrow first run, and for codes of up to
// kRsFewParity parity symbols the iteration in one register.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// Whether the first window bytes of the rows, the discrepancies of the
// rounds still to run, are all 0. Then none of those rounds lengthens and
// each only scales lambda by gamma, which the final
// division by lambda's constant term takes out again, and the rows stay 0
// through them: the rounds may stop here with the same locator. A word
// with v errors comes there after 2 v rounds.
template <int32_t kRows>
bool discrepanciesVanish(const Vector (&d)[kRows], int32_t window) {
  ByteMask nonzero = 0;
  for (int32_t v = 0; v < kRows; ++v) {
    nonzero |=
        ~zeroBytes(bitAnd(d[v], firstBytesMask(std::clamp(window - v * kWidth, 0, kWidth)))) & kAllBytes;
  }
  return nonzero == 0;
}

// The rounds from one such test to the next: a test every round made the
// words at the capability, which run every round, a few percent slower;
// stopping up to three rounds late costs the others little.
constexpr int32_t kRoundsPerCheck = 4;

// The iteration with lambda and b in kVectors registers each and the
// shifted discrepancy rows in kRows: d holds the coefficients from r + 1 up
// of lambda t, e those of b t, so the discrepancy is always d's first byte,
// and each round moves d down by one where b moves up. Of t only the
// parityCount - erasureCount coefficients after erasureCount matter, so d
// and e may take fewer vectors than lambda and b. Every update is computed
// and selected, so the rounds take no data-dependent branch.
//
// The rounds divide by no discrepancy: lambda becomes gamma lambda - delta
// x b, with gamma the discrepancy of the last lengthening round and b the
// lambda before it. Each lambda, b and discrepancy is then a nonzero
// multiple of the one the dividing rounds find, with the same lengthening
// rounds, and lambda's constant term is that multiple, so dividing by it
// at the end gives the same locator; the chain from one discrepancy to the
// next holds no logarithm, and the next discrepancy is read before d moves
// down. Returns the final register length.
template <int32_t kVectors, int32_t kRows>
int32_t iterateBerlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                               const GFContext_8u* field, const ProductRows& rows, uint8_t* sigma) {
  alignas(kWidth) static constexpr uint8_t kOne[kWidth] = {1};
  Vector l[kVectors];
  Vector b[kVectors];
  Vector d[kRows];
  Vector e[kRows];
  for (int32_t v = 0; v < kVectors; ++v) {
    l[v] = zero();
    b[v] = zero();
  }
  for (int32_t v = 0; v < kRows; ++v) {
    d[v] = loadVector(t + erasureCount + 1 + v * kWidth);
    e[v] = loadVector(t + erasureCount + v * kWidth);
  }
  // lambda = 1 and b = x.
  l[0] = loadVector(kOne);
  b[0] = shiftUpOne(l[0], zero());
  Product byGamma = productBy(rows, 1);

  int32_t length = erasureCount;
  int32_t p = -1;
  uint32_t delta = firstByte(d[0]);
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    const bool lengthens = (delta != 0) & (length < r - p);
    const Product by = productBy(rows, delta);
    const Vector swap = splat(lengthens ? 0xFFu : 0u);
    for (int32_t v = 0; v < kRows; ++v) {
      const Vector nextD = times(d[v], byGamma) ^ times(e[v], by);
      e[v] = select(swap, d[v], e[v]);
      d[v] = nextD;
    }
    // The next round's discrepancy, byte 1 of d before the move.
    delta = secondByte(d[0]);
    for (int32_t v = 0; v < kVectors; ++v) {
      const Vector nextL = times(l[v], byGamma) ^ times(b[v], by);
      b[v] = select(swap, l[v], b[v]);
      l[v] = nextL;
    }
    byGamma = {select(swap, by.low, byGamma.low), select(swap, by.high, byGamma.high)};
    // Conditional moves rather than branches: whether a round lengthens
    // follows the word.
    const int32_t newLength = r - p;
    p = lengthens ? r - length : p;
    length = lengthens ? newLength : length;
    for (int32_t v = kVectors - 1; v >= 0; --v) b[v] = shiftUpOne(b[v], v > 0 ? b[v - 1] : zero());
    for (int32_t v = 0; v < kRows; ++v) d[v] = shiftDown<1>(d[v], v + 1 < kRows ? d[v + 1] : zero());
    if ((r - erasureCount) % kRoundsPerCheck == kRoundsPerCheck - 1 &&
        discrepanciesVanish(d, parityCount - 1 - r))
      break;
  }
  const Product byInverse = productBy(rows, gfInv(field, firstByte(l[0])));
  for (int32_t v = 0; v < kVectors; ++v) storeVector(sigma + v * kWidth, times(l[v], byInverse));
  return length;
}

// The iteration for a power of two of vectors, with d and e in the fewest
// of half as many, as many or twice as many that hold rowVectors.
template <int32_t kVectors>
int32_t iterateBerlekampMasseyOn(int32_t rowVectors, const uint8_t* t, int32_t erasureCount,
                                 int32_t parityCount, const GFContext_8u* field, const ProductRows& rows,
                                 uint8_t* sigma) {
  if constexpr (kVectors > 1) {
    if (rowVectors <= kVectors / 2) {
      return iterateBerlekampMassey<kVectors, kVectors / 2>(t, erasureCount, parityCount, field, rows, sigma);
    }
  }
  if constexpr (2 * kVectors <= kMaxVectors) {
    if (rowVectors > kVectors) {
      return iterateBerlekampMassey<kVectors, 2 * kVectors>(t, erasureCount, parityCount, field, rows, sigma);
    }
  }
  return iterateBerlekampMassey<kVectors, kVectors>(t, erasureCount, parityCount, field, rows, sigma);
}

// The iteration with lambda and b in vectors registers each, a power of two
// up to kMaxVectors.
int32_t iterateBerlekampMasseyIn(int32_t vectors, int32_t rowVectors, const uint8_t* t, int32_t erasureCount,
                                 int32_t parityCount, const GFContext_8u* field, const ProductRows& rows,
                                 uint8_t* sigma) {
  if (vectors == 1)
    return iterateBerlekampMasseyOn<1>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if (vectors == 2)
    return iterateBerlekampMasseyOn<2>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if (vectors == 4)
    return iterateBerlekampMasseyOn<4>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if constexpr (kMaxVectors == 16) {
    if (vectors == 16)
      return iterateBerlekampMasseyOn<16>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  }
  return iterateBerlekampMasseyOn<8>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
}

// The Berlekamp-Massey iteration of codes with few parity symbols, up to
// kRsFewParity, in one register each: T, the locator, the correction and
// their products with T all fit in the first 16 bytes of a vector. The iteration through memory
// loads T at byte offsets across the stores that just wrote it and takes
// the evaluator from such loads again, each load waiting until those
// stores reach memory; here T is read once.
// The rounds are those of iterateBerlekampMassey, without divisions: lambda
// becomes gamma lambda - delta x b. The products w = lambda T and c = b T
// follow lambda and b through the same steps, so that at the end w over
// lambda's constant term is the evaluator sigma T; lambda T has degree
// 2 (n - k) at most, inside the 16 bytes, and is cut to n - k + 1 terms.
void fewBerlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                        const GFContext_8u* field, const ProductRows& rows, uint8_t* sigma, uint8_t* omega) {
  alignas(kWidth) static constexpr uint8_t kOne[kWidth] = {1};
  // T is zero above its degree, parityCount at most.
  const Vector tVector = loadVector(t);
  // d: the coefficients of lambda T from r + 1 up, e: those of b T from r.
  Vector e = tVector;
  for (int32_t i = 0; i < erasureCount; ++i) e = shiftDown<1>(e, zero());
  Vector d = shiftDown<1>(e, zero());
  Vector l = loadVector(kOne);
  Vector b = shiftUpOne(l, zero());
  Vector w = tVector;
  Vector c = shiftUpOne(tVector, zero());
  Product byGamma = productBy(rows, 1);

  int32_t length = erasureCount;
  int32_t p = -1;
  uint32_t delta = firstByte(d);
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    const bool lengthens = (delta != 0) & (length < r - p);
    const Product by = productBy(rows, delta);
    const Vector swap = splat(lengthens ? 0xFFu : 0u);
    const Vector nextD = times(d, byGamma) ^ times(e, by);
    e = select(swap, d, e);
    d = nextD;
    // The next round's discrepancy, byte 1 of d before the move.
    delta = secondByte(d);
    const Vector nextL = times(l, byGamma) ^ times(b, by);
    b = select(swap, l, b);
    l = nextL;
    const Vector nextW = times(w, byGamma) ^ times(c, by);
    c = select(swap, w, c);
    w = nextW;
    byGamma = {select(swap, by.low, byGamma.low), select(swap, by.high, byGamma.high)};
    const int32_t newLength = r - p;
    p = lengthens ? r - length : p;
    length = lengthens ? newLength : length;
    b = shiftUpOne(b, zero());
    c = shiftUpOne(c, zero());
    d = shiftDown<1>(d, zero());
  }
  const Product byInverse = productBy(rows, gfInv(field, firstByte(l)));
  storeVector(sigma, times(l, byInverse));
  storeVector(omega, bitAnd(times(w, byInverse), firstBytesMask(parityCount + 1)));
}

}  // namespace

void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const GFContext_8u* field,
                     const RsProductRows& rows, uint8_t* sigma, uint8_t* omega) {
  if (parityCount <= kRsFewParity)
    return fewBerlekampMassey(t, erasureCount, parityCount, field, rows, sigma, omega);
  const int32_t used = bytesInUse(parityCount);
  const int32_t vectors = roundedVectors(used / kWidth);
  // t after used zeros, and zeros after it as far as the iteration's loads
  // from coefficient erasureCount + 1 on reach.
  alignas(kWidth) uint8_t padded[3 * kMaxStride];
  uint8_t* tPadded = padded + used;
  zeroVectors(padded, 2 * used + vectors * kWidth);
  // t is zero above its degree, parityCount at most.
  copyVectors(tPadded, t, used);
  const int32_t rowVectors = std::max(vectorsFor(parityCount - erasureCount), 1);
  // The errors' locator has degree at most length - erasureCount, and a
  // word the code corrects leaves at most half the remaining parity, so
  // lambda and b first run in fewer vectors. A coefficient of b beyond them
  // could only enter lambda with a nonzero discrepancy, which would raise
  // lambda's degree past them too: so while the final length keeps lambda
  // inside, the narrow run is exact; otherwise it runs again in full.
  const int32_t narrow = roundedVectors(vectorsFor((parityCount - erasureCount) / 2 + 1));
  const int32_t length =
      iterateBerlekampMasseyIn(narrow, rowVectors, tPadded, erasureCount, parityCount, field, rows, sigma);
  if (narrow < vectors && length - erasureCount >= narrow * kWidth) {
    iterateBerlekampMasseyIn(vectors, rowVectors, tPadded, erasureCount, parityCount, field, rows, sigma);
  } else if (narrow * kWidth < used) {
    zeroVectors(sigma + narrow * kWidth, used - narrow * kWidth);
  }
  clearAbove(sigma, parityCount + 1, used);
  productTruncated(sigma, degreeOf(sigma, parityCount + 1), tPadded, parityCount, rows, omega);
}
