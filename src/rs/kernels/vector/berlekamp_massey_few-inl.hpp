// The Berlekamp-Massey iteration of codes with few parity symbols, up to
// kRsFewParity, in one register each: T, the locator, the correction and
// their products with T all fit in the first 16 bytes of a vector. The iteration through memory
// loads T at byte offsets across the stores that just wrote it and takes
// the evaluator from such loads again, each load waiting until those
// stores reach memory; here T is read once. vector_decode.hpp includes this
// inside its anonymous namespace, after its own helpers. No include guard:
// each decoding file takes its own copy.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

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
