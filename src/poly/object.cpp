/*
 * Manages the polynomial record that callers hold: sizing it, initialising it, filling it,
 * changing its degree and copying it. A record starts with the size query and initialisation,
 * since the later entries refuse one that is not intact. Arithmetic works on a PolyView that
 * points into the record's own coefficient slots, so results land there directly and polyStore
 * only has to bring the degree and field up to date.
 */
#include <cstring>
#include <limits>

#include "gf/field.hpp"
#include "poly/poly.hpp"

namespace {

// The largest maximum degree whose record size still fits the 32-bit size.
constexpr int32_t kLargestMaxDegree = std::numeric_limits<int32_t>::max() - int32_t{kPolyHeaderSize} - 1;

bool isMaxDegree(int32_t maxDegree) { return maxDegree >= 0 && maxDegree <= kLargestMaxDegree; }

bool fitsCapacity(const PolyGF_8u* poly, int32_t degree) { return degree >= 0 && degree < poly->capacity; }

}  // namespace

// The scan stops at index 0 without testing it, so an all-zero array gives degree 0. For {5, 3, 0,
// 0} and degree 3 it steps down to 1.
int32_t polyNormalisedDegree(const uint8_t* coeffs, int32_t degree) {
  while (degree > 0 && coeffs[degree] == 0) --degree;
  return degree;
}

void polyInitRecord(const GFContext_8u* field, int32_t maxDegree, PolyGF_8u* poly) {
  poly->tag = TagPolyGF;
  poly->capacity = maxDegree + 1;
  poly->degree = 0;
  storeFieldRef(poly->fieldRef, field);
  // Only the constant slot is cleared. Higher slots stay unset, which is harmless to the value
  // while the degree is below them.
  polyCoeffs(poly)[0] = 0;
}

PolyView polyViewOf(const PolyGF_8u* poly) {
  // The cast lets one view type serve inputs and outputs alike; keeping an input unwritten is up
  // to the routine that receives the view.
  return {const_cast<uint8_t*>(polyCoeffs(poly)), poly->capacity, poly->degree, loadFieldRef(poly->fieldRef)};
}

void polyStore(PolyGF_8u* poly, const PolyView& view) {
  poly->degree = view.degree;
  storeFieldRef(poly->fieldRef, view.field);
}

void polyCopyNormalised(const PolyView& src, PolyView& dst) {
  const int32_t degree = polyNormalisedDegree(src.coeffs, src.degree);
  // memmove: a view copied onto its own storage stays unchanged.
  std::memmove(dst.coeffs, src.coeffs, static_cast<std::size_t>(degree) + 1);
  dst.degree = degree;
  dst.field = src.field;
}

extern "C" RUKOT_API int32_t ruksPolyGFGetSize_8u(int32_t maxDegree, int32_t* size) {
  if (size == nullptr) return StatusNullPointer;
  if (!isMaxDegree(maxDegree)) return StatusBadArgument;
  *size = polyRecordSize(maxDegree);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFInit_8u(const GFContext_8u* field, int32_t maxDegree,
                                               PolyGF_8u* poly) {
  if (field == nullptr || poly == nullptr) return StatusNullPointer;
  if (!isMaxDegree(maxDegree)) return StatusBadArgument;
  if (!gfIsIntact(field)) return StatusContextMismatch;
  polyInitRecord(field, maxDegree, poly);
  return StatusOk;
}

// Each output may be null to skip it. The coefficient pointer leads into the record itself, so
// writing through it changes the polynomial.
extern "C" RUKOT_API int32_t ruksPolyGFGetRef_8u(uint8_t** coeffs, int32_t* degree,
                                                 const GFContext_8u** field, PolyGF_8u* poly) {
  if (poly == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  if (coeffs != nullptr) *coeffs = polyCoeffs(poly);
  if (degree != nullptr) *degree = poly->degree;
  if (field != nullptr) *field = loadFieldRef(poly->fieldRef);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFSetCoeffs_8u(const uint8_t* coeffs, int32_t degree, PolyGF_8u* poly) {
  if (coeffs == nullptr || poly == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  if (!fitsCapacity(poly, degree)) return StatusBadArgument;
  const uint32_t order = loadFieldRef(poly->fieldRef)->order;
  // Every coefficient is checked before the first is stored, so a rejected array leaves the record
  // as it was.
  for (int32_t i = 0; i <= degree; ++i) {
    if (coeffs[i] >= order) return StatusOutOfRange;
  }
  std::memmove(polyCoeffs(poly), coeffs, static_cast<std::size_t>(degree) + 1);
  // The degree is kept as given, even when the top coefficients are zero.
  poly->degree = degree;
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFSetDegree_8u(int32_t degree, PolyGF_8u* poly) {
  if (poly == nullptr) return StatusNullPointer;
  if (!polyIsIntact(poly)) return StatusContextMismatch;
  if (!fitsCapacity(poly, degree)) return StatusBadArgument;
  // Growing adds zero top coefficients, so the value does not change.
  if (degree > poly->degree) {
    // Slots above the old degree may hold leftovers from a longer polynomial. Going from degree 2
    // to 5 clears the three slots 3 to 5.
    std::memset(polyCoeffs(poly) + poly->degree + 1, 0, static_cast<std::size_t>(degree - poly->degree));
  }
  poly->degree = degree;
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFCopy_8u(const PolyGF_8u* src, PolyGF_8u* dst) {
  if (src == nullptr || dst == nullptr) return StatusNullPointer;
  if (!polyIsIntact(src) || !polyIsIntact(dst)) return StatusContextMismatch;
  const PolyView from = polyViewOf(src);
  // Room is judged by the normalised degree: a source of stored degree 9 whose highest nonzero
  // coefficient is at 3 fits a capacity of 4.
  if (polyNormalisedDegree(from.coeffs, from.degree) >= dst->capacity) return StatusNoRoom;
  PolyView to = polyViewOf(dst);
  polyCopyNormalised(from, to);
  polyStore(dst, to);
  return StatusOk;
}
