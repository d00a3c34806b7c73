// The coefficient-wise operations: sum, shifts by powers of x, the formal
// derivative and evaluation. Sums need no field, since in characteristic 2
// adding two elements is XOR; only evaluation reads a field's tables.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "poly/poly.hpp"

void polyAdd(const PolyView& a, const PolyView& b, PolyView& r) {
  const PolyView& longer = a.degree >= b.degree ? a : b;
  const PolyView& shorter = a.degree >= b.degree ? b : a;
  // Taken before r is written: r may be the very view a or b.
  const int32_t top = longer.degree;
  const int32_t common = shorter.degree;
  for (int32_t i = 0; i <= common; ++i) {
    r.coeffs[i] = static_cast<uint8_t>(longer.coeffs[i] ^ shorter.coeffs[i]);
  }
  if (r.coeffs != longer.coeffs) {
    std::memcpy(r.coeffs + common + 1, longer.coeffs + common + 1, static_cast<std::size_t>(top - common));
  }
  r.degree = polyNormalisedDegree(r.coeffs, top);
}

void polyShiftLeft(const PolyView& s, int32_t k, PolyView& r) {
  const int32_t d = s.degree;
  // memmove moves the block as if from the top down, so r may be s.
  std::memmove(r.coeffs + k, s.coeffs, static_cast<std::size_t>(d) + 1);
  std::memset(r.coeffs, 0, static_cast<std::size_t>(k));
  r.degree = polyNormalisedDegree(r.coeffs, d + k);
}

void polyShiftRight(const PolyView& s, int32_t k, PolyView& r) {
  const int32_t d = s.degree;
  if (k > d) {
    polySetZero(r);
    return;
  }
  std::memmove(r.coeffs, s.coeffs + k, static_cast<std::size_t>(d - k) + 1);
  r.degree = polyNormalisedDegree(r.coeffs, d - k);
}

void polyDerive(const PolyView& s, PolyView& r) {
  const int32_t d = s.degree;
  if (d == 0) {
    polySetZero(r);
    return;
  }
  // The coefficient of x^i is (i + 1) * s[i + 1], which in characteristic 2
  // is s[i + 1] for even i and 0 for odd i. Ascending order reads s[i + 1]
  // before slot i + 1 is written, so r may be s.
  for (int32_t i = 0; i < d; ++i) r.coeffs[i] = i % 2 == 0 ? s.coeffs[i + 1] : 0;
  r.degree = polyNormalisedDegree(r.coeffs, d - 1);
}

uint8_t polyValue(const PolyView& p, uint32_t x) {
  uint8_t v = p.coeffs[p.degree];
  for (int32_t i = p.degree - 1; i >= 0; --i) v = static_cast<uint8_t>(p.coeffs[i] ^ gfMul(p.field, v, x));
  return v;
}

extern "C" RUKOT_API int32_t ruksPolyGFAdd_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result) {
  if (result == nullptr || a == nullptr || b == nullptr) return StatusNullPointer;
  if (!polyIsIntact(a) || !polyIsIntact(b) || !polyIsIntact(result)) return StatusContextMismatch;
  if (std::max(a->degree, b->degree) >= result->capacity) return StatusNoRoom;
  PolyView sum = polyViewOf(result);
  polyAdd(polyViewOf(a), polyViewOf(b), sum);
  polyStore(result, sum);
  return StatusOk;
}

// In characteristic 2 subtraction is addition: one entry point, two names.
extern "C" RUKOT_API int32_t ruksPolyGFSub_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* result)
    __attribute__((alias("ruksPolyGFAdd_8u")));

extern "C" RUKOT_API int32_t ruksPolyGFShlC_8u(const PolyGF_8u* src, int32_t k, PolyGF_8u* result) {
  if (result == nullptr || src == nullptr) return StatusNullPointer;
  if (!polyIsIntact(src) || !polyIsIntact(result)) return StatusContextMismatch;
  if (k < 0) return StatusNegativeShift;
  // In 64 bits, so that a degree beyond the 32-bit range also counts as no room.
  if (int64_t{src->degree} + k >= result->capacity) return StatusNoRoom;
  PolyView shifted = polyViewOf(result);
  polyShiftLeft(polyViewOf(src), k, shifted);
  polyStore(result, shifted);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFShrC_8u(const PolyGF_8u* src, int32_t k, PolyGF_8u* result) {
  if (result == nullptr || src == nullptr) return StatusNullPointer;
  if (!polyIsIntact(src) || !polyIsIntact(result)) return StatusContextMismatch;
  if (k < 0) return StatusNegativeShift;
  if (src->degree - k >= result->capacity) return StatusNoRoom;
  PolyView shifted = polyViewOf(result);
  polyShiftRight(polyViewOf(src), k, shifted);
  polyStore(result, shifted);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFDerive_8u(const PolyGF_8u* src, PolyGF_8u* result) {
  if (result == nullptr || src == nullptr) return StatusNullPointer;
  if (!polyIsIntact(src) || !polyIsIntact(result)) return StatusContextMismatch;
  // The derivative has degree at most d - 1, so d slots are enough.
  if (src->degree > result->capacity) return StatusNoRoom;
  PolyView derivative = polyViewOf(result);
  polyDerive(polyViewOf(src), derivative);
  polyStore(result, derivative);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFValue_8u(const PolyGF_8u* poly, int32_t x, uint8_t* value) {
  if (value == nullptr || poly == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  const PolyView p = polyViewOf(poly);
  if (lowByte(x) >= p.field->order) return StatusOutOfRange;
  *value = polyValue(p, lowByte(x));
  return StatusOk;
}
