#include "gf/field.hpp"
#include "poly/binary_steps.hpp"
#include "poly/tests.hpp"

namespace {

enum { kPower, kBase, kProduct, kScratchCount };

// The largest degree whose group order 2^n - 1 fits the 32-bit exponents.
constexpr int32_t kLargestDegree = 32;

// power = base^e mod modulus by the left-to-right binary method; product
// receives each square and product before its remainder.
void polyGFPowMod_8u(PolyView& power, const PolyView& base, uint32_t e, const PolyView& modulus,
                     PolyView& product) {
  if (e == 0) {
    power.coeffs[0] = 1;
    power.degree = 0;
    return;
  }
  polyCopyNormalised(base, power);
  for (int32_t i = 30 - static_cast<int32_t>(leadingZeroCount(e)); i >= 0; --i) {
    binMul(power, power, product);
    binMod(product, modulus, power);
    if ((e >> i) & 1u) {
      binMul(power, base, product);
      binMod(product, modulus, power);
    }
  }
}

// Whether x^e = 1 modulo f; base is reset to x because each power starts
// from it unreduced.
bool isPowerOfXOne(const PolyView& f, uint32_t e, PolyView* scratch) {
  binSetX(scratch[kBase]);
  polyGFPowMod_8u(scratch[kPower], scratch[kBase], e, f, scratch[kProduct]);
  return binIsOne(scratch[kPower]);
}

// x has order exactly e = 2^n - 1 modulo f when x^e = 1 and x^(e/p) != 1 for
// every prime p dividing e. Writes the answer as the order test proceeds.
void orderTest(const PolyView& f, uint32_t e, PolyView* scratch, int32_t* result) {
  if (!isPowerOfXOne(f, e, scratch)) {
    *result = 0;
    return;
  }
  *result = 1;
  const int32_t n = f.degree;
  const uint32_t* factors = primeFactorList(n);
  const int32_t count = primeFactorCount(n);
  for (int32_t i = 1; i < count; ++i) {
    const uint32_t t = e / factors[i];
    // x^t of degree t < n is already reduced and is not 1.
    if (t < static_cast<uint32_t>(n)) continue;
    if (isPowerOfXOne(f, t, scratch)) {
      *result = 0;
      return;
    }
  }
}

}  // namespace

int32_t polyPrimitive(const PolyView& f, int32_t irreducibleKnown, int32_t* result) {
  if (irreducibleKnown == 1) {
    *result = 1;
  } else {
    const int32_t status = polyIrreducible(f, result);
    if (status != StatusOk || *result == 0) return status;
  }
  const int32_t n = f.degree;
  if (n == 0) return StatusOk;
  const uint32_t e = n >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << n) - 1;
  PolyView scratch[kScratchCount] = {binScratch(n), binScratch(n), binScratch(2 * n)};
  if (!binAllObtained(scratch, kScratchCount)) {
    binRelease(scratch, kScratchCount);
    return StatusNoMemory;
  }
  orderTest(f, e, scratch, result);
  binRelease(scratch, kScratchCount);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFPrimitive_8u(const PolyGF_8u* poly, int32_t irreducibleKnown,
                                                    int32_t* result) {
  if (poly == nullptr || result == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  const PolyView f = polyViewOf(poly);
  // Beyond degree 32 the group order 2^n - 1 no longer fits the exponents
  // and prime factor rows the test works with, and its answers would be
  // wrong; such degrees are refused rather than answered.
  if (f.degree > kLargestDegree) return StatusBadArgument;
  if (!polyIsBinary(f)) return StatusBadArgument;
  return polyPrimitive(f, irreducibleKnown, result);
}
