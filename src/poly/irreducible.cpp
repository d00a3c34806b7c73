#include "poly/binary_steps.hpp"
#include "poly/tests.hpp"

namespace {

enum { kCopy, kWork, kSquare, kPower, kScratchCount };

// One step of Ben-Or's test: raise r to the Q-th power modulo g, Q = 2^m,
// and report whether gcd(r - x, f) = 1. Consumes g, w and s.
bool benOrStep(const PolyView& f, int32_t m, PolyView* scratch) {
  PolyView& g = scratch[kCopy];
  PolyView& w = scratch[kWork];
  PolyView& s = scratch[kSquare];
  PolyView& r = scratch[kPower];
  // The gcd below overwrites g's buffer, so g is copied afresh every step.
  polyCopyNormalised(f, g);
  for (int32_t i = 0; i < m; ++i) {
    binMul(r, r, s);
    binMod(s, g, r);
  }
  binSetX(w);
  // A sum is XOR in every field, so the general routine serves GF(2) too.
  polyAdd(r, w, s);
  PolyView* gcd = binGCD(&s, &g, &w);
  polyCopyNormalised(*gcd, w);
  return binIsOne(w);
}

}  // namespace

bool polyIsBinary(const PolyView& f) {
  for (int32_t i = 0; i <= f.degree; ++i) {
    if (f.coeffs[i] > 1) return false;
  }
  return true;
}

int32_t polyIrreducible(const PolyView& f, int32_t* result) {
  const int32_t n = f.degree;
  if (n <= 1) {
    *result = 1;
    return StatusOk;
  }
  PolyView scratch[kScratchCount] = {binScratch(n), binScratch(n), binScratch(int64_t{2} * n - 2),
                                     binScratch(n - 1)};
  if (!binAllObtained(scratch, kScratchCount)) {
    binRelease(scratch, kScratchCount);
    return StatusNoMemory;
  }
  const int32_t m = f.field->degree;
  binSetX(scratch[kPower]);
  int32_t irreducible = 1;
  // x^(Q^k) builds on x^(Q^(k-1)): r is carried from step to step.
  for (int32_t k = 1; k <= n / 2 && irreducible == 1; ++k) {
    if (!benOrStep(f, m, scratch)) irreducible = 0;
  }
  binRelease(scratch, kScratchCount);
  *result = irreducible;
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFIrreducible_8u(const PolyGF_8u* poly, int32_t* result) {
  if (poly == nullptr || result == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  const PolyView f = polyViewOf(poly);
  if (!polyIsBinary(f)) return StatusBadArgument;
  return polyIrreducible(f, result);
}
