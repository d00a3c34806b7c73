// Internal polynomial view and the routines that work on it.
//
// A PolyView names coefficient storage wherever it lives: the inline slots of
// a caller's record, a caller's coefficient array, a region of a codec's
// scratch buffer or a local array. Routines assume their preconditions (room,
// distinct storage where required); the exported entries check them.
#pragma once

#include <cstdint>

#include "frame/record.hpp"
#include "gf/field.hpp"

struct PolyView {
  uint8_t* coeffs;
  int32_t capacity;
  int32_t degree;
  const GFContext_8u* field;
};

inline uint8_t* polyCoeffs(PolyGF_8u* poly) { return inlineData(poly, kPolyHeaderSize); }
inline const uint8_t* polyCoeffs(const PolyGF_8u* poly) { return inlineData(poly, kPolyHeaderSize); }

// Whether a polynomial record may be read through: its tag, capacity >= 1,
// 0 <= degree < capacity, and a field reference to an intact field.
inline bool polyIsIntact(const PolyGF_8u* poly) {
  if (!hasTag(poly) || poly->capacity < 1 || poly->degree < 0 || poly->degree >= poly->capacity) return false;
  const GFContext_8u* field = loadFieldRef(poly->fieldRef);
  return field != nullptr && gfIsIntact(field);
}

// Makes a record the zero polynomial over field with maxDegree + 1 slots.
void polyInitRecord(const GFContext_8u* field, int32_t maxDegree, PolyGF_8u* poly);
// A view of a caller's record. The view of an input is only read.
PolyView polyViewOf(const PolyGF_8u* poly);
// Writes a result view's degree and field back into its record.
void polyStore(PolyGF_8u* poly, const PolyView& view);

// The highest index at or below degree with a nonzero coefficient, or 0.
int32_t polyNormalisedDegree(const uint8_t* coeffs, int32_t degree);
inline void polyNormalise(PolyView& p) { p.degree = polyNormalisedDegree(p.coeffs, p.degree); }
inline void polySetZero(PolyView& p) {
  p.coeffs[0] = 0;
  p.degree = 0;
}

// Every routine below reads what it needs from its inputs before it writes
// its result, so where a comment allows it the result may be the same view
// (or a view of the same storage) as an input.

// dst = src normalised; dst takes src's field. dst may be src.
void polyCopyNormalised(const PolyView& src, PolyView& dst);

// r = a + b. r may be a or b.
void polyAdd(const PolyView& a, const PolyView& b, PolyView& r);
// r = s * x^k, k >= 0. r may be s.
void polyShiftLeft(const PolyView& s, int32_t k, PolyView& r);
// r = s / x^k, k >= 0. r may be s.
void polyShiftRight(const PolyView& s, int32_t k, PolyView& r);
// r = s'. r may be s.
void polyDerive(const PolyView& s, PolyView& r);
// p(x) by Horner's rule in p's field.
uint8_t polyValue(const PolyView& p, uint32_t x);
// r = a * b in a's field; r distinct from a and b.
void polyMul(const PolyView& a, const PolyView& b, PolyView& r);
// Long division in a's field: r = a mod b and, when q is not null, q = a / b.
// b must be normalised (its top coefficient nonzero unless b is constant).
// The running remainder lives in r's first deg b slots and a is read in
// place, so q and r must be distinct from a and b and from each other.
void polyDivide(const PolyView& a, const PolyView& b, PolyView* q, PolyView& r);
