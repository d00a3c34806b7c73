// The second step: the syndromes times the erasures' factors (1 + X x), in
// registers where the polynomial fits, else through memory; and the
// erasures' locator, their product, for the decoders to take once.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

void erasureFactorsInMemory(uint8_t* poly, int32_t vectors, const int32_t* erasures, int32_t erasureCount,
                            int32_t n, const GFContext_8u* field, const RsProductRows& rows) {
  for (int32_t l = 0; l < erasureCount; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    // p_i += X p_(i-1): vector v takes the top byte of vector v - 1 as it
    // was before this factor.
    Vector previous = zero();
    for (int32_t v = 0; v < vectors; ++v) {
      const Vector current = loadVector(poly + v * kWidth);
      storeVector(poly + v * kWidth, current ^ times(shiftUpOne(current, previous), by));
      previous = current;
    }
  }
}

// poly times (1 + X_p x) for the listed positions in kVectors registers,
// which hold the coefficients from 0, or where kAfterConstant those from
// 1: the factors keep the constant term, which a splat then brings into
// the first register's moves, so that a code with kWidth parity symbols
// takes one register where coefficients from 0 would take two.
template <int32_t kVectors, bool kAfterConstant>
void erasureFactorsInRegisters(uint8_t* poly, const int32_t* erasures, int32_t erasureCount, int32_t n,
                               const GFContext_8u* field, const RsProductRows& rows) {
  uint8_t* const first = poly + (kAfterConstant ? 1 : 0);
  const Vector incoming = kAfterConstant ? splat(poly[0]) : zero();
  Vector p[kVectors];
  for (int32_t v = 0; v < kVectors; ++v) p[v] = loadVector(first + v * kWidth);
  // Each factor raises the degree by one, so while the product's degree
  // stays within the first register the ones above it hold zeros and only
  // the first takes the factor.
  // The degree is read from the registers' bytes alone: those past them
  // may never have been written. With the coefficients from 1, a
  // polynomial of degree 0 counts as degree 1, which leaves one factor
  // fewer in the first register and the product the same.
  int32_t inFirst = 0;
  if constexpr (kVectors > 1) {
    const int32_t firstTop = kAfterConstant ? kWidth : kWidth - 1;
    const int32_t degree = (kAfterConstant ? 1 : 0) + degreeOf(first, kVectors * kWidth - 1);
    inFirst = std::clamp(firstTop - degree, 0, erasureCount);
  }
  for (int32_t l = 0; l < inFirst; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    p[0] = p[0] ^ times(shiftUpOne(p[0], incoming), by);
  }
  for (int32_t l = inFirst; l < erasureCount; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    // From the top down, so that register v - 1 is still as it was before
    // this factor.
    for (int32_t v = kVectors - 1; v >= 0; --v) {
      p[v] = p[v] ^ times(shiftUpOne(p[v], v > 0 ? p[v - 1] : incoming), by);
    }
  }
  for (int32_t v = 0; v < kVectors; ++v) storeVector(first + v * kWidth, p[v]);
}

}  // namespace

// On a 64-byte boundary, so that where its loops fall against the cache
// lines does not move with the code compiled before it: such a shift alone,
// the machine code unchanged, made the SSSE3 decoders of RS(255,127) with
// erasures 5 % slower.
[[gnu::aligned(64)]] void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures,
                                            int32_t erasureCount, int32_t n, const GFContext_8u* field,
                                            const RsProductRows& rows) {
  const int32_t vectors = vectorsFor(limit + 1);
  // Coefficients 1 to limit take a register fewer where limit is a
  // multiple of kWidth.
  const bool afterConstant = limit % kWidth == 0;
  static_assert(kRegisterVectors == 4);
  if (vectors == 1) {
    erasureFactorsInRegisters<1, false>(poly, erasures, erasureCount, n, field, rows);
  } else if (vectors == 2) {
    if (afterConstant) {
      erasureFactorsInRegisters<1, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<2, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 3) {
    if (afterConstant) {
      erasureFactorsInRegisters<2, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<3, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 4) {
    if (afterConstant) {
      erasureFactorsInRegisters<3, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<4, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 5 && afterConstant) {
    erasureFactorsInRegisters<4, true>(poly, erasures, erasureCount, n, field, rows);
  } else {
    erasureFactorsInMemory(poly, vectors, erasures, erasureCount, n, field, rows);
  }
  // Either way the stores reach no further than the vectors of limit + 1
  // coefficients.
  clearAbove(poly, limit, vectors * kWidth);
}

namespace {

// The product of the erasures' factors from first, every count-th: one
// register of the coefficients from 1, the constant being 1.
struct HalfLocators {
  Vector a;
  Vector b;
};

// The two halves of the erasures' locator, from the even and the odd
// places of the list, as two chains interleaved: each factor waits on the
// one before, so two chains of half the length take half the time. Each
// half of at most kWidth factors fits its register after the constant.
HalfLocators halfErasureLocators(const int32_t* erasures, int32_t erasureCount, int32_t n,
                                 const GFContext_8u* field, const RsProductRows& rows) {
  const Vector one = splat(1);
  HalfLocators h = {zero(), zero()};
  for (int32_t l = 0; l + 1 < erasureCount; l += 2) {
    const Product byA = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    const Product byB = productBy(rows, gfExpTable(field)[n - 1 - erasures[l + 1]]);
    h.a = h.a ^ times(shiftUpOne(h.a, one), byA);
    h.b = h.b ^ times(shiftUpOne(h.b, one), byB);
  }
  if (erasureCount % 2 == 1) {
    const Product byA = productBy(rows, gfExpTable(field)[n - 1 - erasures[erasureCount - 1]]);
    h.a = h.a ^ times(shiftUpOne(h.a, one), byA);
  }
  return h;
}

// Gamma, the product of the erasures' factors (1 + X x), mod x^(limit+1),
// in the bytes in use for limit = n - k, after as many zeros: the decoders
// multiply by it twice, the syndromes for the key equation and the errors'
// locator for the errata's, through products whose terms do not wait on
// each other where a factor at a time waits on the one before.
void erasureLocator(const int32_t* erasures, int32_t erasureCount, int32_t limit, int32_t n,
                    const GFContext_8u* field, const RsProductRows& rows, uint8_t* gamma) {
  const int32_t used = bytesInUse(limit);
  zeroVectors(gamma - used, 2 * used);
  gamma[0] = 1;
  if (erasureCount > 2 * kWidth)
    return mulErasureFactors(gamma, limit, erasures, erasureCount, n, field, rows);
  const HalfLocators h = halfErasureLocators(erasures, erasureCount, n, field, rows);
  // Each half with its constant, the second after zeros for the product.
  alignas(kWidth) uint8_t a[kRsPolyBytes];
  alignas(kWidth) uint8_t b[2 * kRsPolyBytes];
  uint8_t* const second = b + used;
  zeroVectors(a, used);
  zeroVectors(b, 2 * used);
  storeVector(a + 1, h.a);
  storeVector(second + 1, h.b);
  a[0] = 1;
  second[0] = 1;
  productTruncated(a, (erasureCount + 1) / 2, second, limit, rows, gamma);
}

}  // namespace
