// Greatest common divisor by Euclid's algorithm, and the nonzero roots by
// trying every nonzero element.
#include <algorithm>

#include "gf/field.hpp"
#include "poly/poly.hpp"

namespace {

// The working polynomials of the gcd hold up to degree 255.
constexpr int32_t kWorkingCapacity = 256;

bool polyIsZero(const PolyView& p) { return p.degree == 0 && p.coeffs[0] == 0; }

// The operands are copied into two working polynomials before result is
// written, so result may share storage with either. Three buffers take
// turns as dividend, divisor and home of the next remainder: the roles move,
// the coefficients do not. Each remainder is normalised and lower than its
// divisor, so the division never meets a zero top coefficient. Whatever
// lands in result (the first remainder, a copy of the lower operand, a later
// remainder or the answer) needs no more slots than the lower nonzero
// operand's degree plus one, which is what the entry checks.
void polyGcd(const PolyView& a, const PolyView& b, PolyView& result) {
  uint8_t firstCoeffs[kWorkingCapacity];
  uint8_t secondCoeffs[kWorkingCapacity];
  PolyView first{firstCoeffs, kWorkingCapacity, 0, a.field};
  PolyView second{secondCoeffs, kWorkingCapacity, 0, b.field};
  polyCopyNormalised(a, first);
  polyCopyNormalised(b, second);
  PolyView* dividend = &first;
  PolyView* divisor = &second;
  PolyView* next = &result;
  while (!polyIsZero(*divisor)) {
    polyDivide(*dividend, *divisor, nullptr, *next);
    PolyView* const spent = dividend;
    dividend = divisor;
    divisor = next;
    next = spent;
  }
  polyCopyNormalised(*dividend, result);
}

// Stops once as many roots as the stored degree are found, which is all a
// nonzero polynomial can have and all the caller made room for.
int32_t polyRoots(const PolyView& p, uint8_t* roots) {
  int32_t found = 0;
  for (uint32_t x = 1; x < p.field->order && found < p.degree; ++x) {
    if (polyValue(p, x) == 0) roots[found++] = static_cast<uint8_t>(x);
  }
  return found;
}

PolyView normalisedViewOf(const PolyGF_8u* poly) {
  PolyView p = polyViewOf(poly);
  polyNormalise(p);
  return p;
}

}  // namespace

extern "C" RUKOT_API int32_t ruksPolyGFGCD_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result) {
  if (a == nullptr || b == nullptr || result == nullptr) return StatusNullPointer;
  if (!polyIsIntact(a) || !polyIsIntact(b) || !polyIsIntact(result)) return StatusContextMismatch;
  if (std::min(a->degree, b->degree) >= result->capacity) return StatusNoRoom;
  const PolyView first = normalisedViewOf(a);
  const PolyView second = normalisedViewOf(b);
  if (first.degree >= kWorkingCapacity || second.degree >= kWorkingCapacity) return StatusNoRoom;
  // With one operand zero the answer is the other one, whose degree the
  // check on the lower stored degree does not bound.
  if (polyIsZero(first) && second.degree >= result->capacity) return StatusNoRoom;
  if (polyIsZero(second) && first.degree >= result->capacity) return StatusNoRoom;
  PolyView gcd = polyViewOf(result);
  polyGcd(first, second, gcd);
  polyStore(result, gcd);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFRoots_8u(const PolyGF_8u* poly, uint8_t* roots, int32_t* count) {
  if (roots == nullptr || count == nullptr || poly == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  *count = polyRoots(polyViewOf(poly), roots);
  return StatusOk;
}
