/*
 * Builds a field record in caller memory from a generating polynomial over GF(2). ruksGFInit_8u
 * writes to the record only once the polynomial has passed every test. It then sets the header, in
 * which alpha depends on polyBits, and gfFillTables derives both tables from that header. The
 * block must have at least the bytes ruksGFGetSize_8u reports.
 */
#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "poly/tests.hpp"

namespace {

// coeffs holds m + 1 entries, lowest power first; the polynomial must be monic with coefficients 0
// or 1.
bool isFieldShape(int32_t m, const uint8_t* coeffs) {
  if (coeffs[m] != 1) return false;
  for (int32_t i = m - 1; i >= 0; --i) {
    if (coeffs[i] > 1) return false;
  }
  return true;
}

// The smallest primitive element; none exists in GF(2), where the tables
// come out the same whatever alpha is, so 2 stands in as for a primitive
// polynomial.
uint8_t gfChooseAlpha(int32_t isPrimitive, uint32_t polyBits, int32_t m) {
  if (isPrimitive == 1) return 2;
  const uint32_t order = uint32_t{1} << m;
  for (uint32_t a = 1; a < order; ++a) {
    // For x^4 + x^3 + x^2 + x + 1, 2 has order 5 and fails, so 3 is chosen.
    if (gfIsPrimitiveElement(a, polyBits, m) == 1) return static_cast<uint8_t>(a);
  }
  return 2;
}

void gfFillTables(GFContext_8u* field) {
  const int32_t m = field->degree;
  const uint32_t n = field->order - 1;
  uint8_t* exp = inlineData(field, kGFHeaderSize);
  uint8_t* log = exp + field->order;
  uint32_t x = 1;
  // x visits each nonzero element once because alpha is primitive; in GF(2) the single step j = 0
  // is enough.
  for (uint32_t j = 0; j < n; ++j) {
    exp[j] = static_cast<uint8_t>(x);
    log[x] = static_cast<uint8_t>(j);
    x = gfBitMulMod(x, field->alpha, field->polyBits, m);
  }
  // Closes the cycle: gfMul, gfDiv and gfInv can reach index n, as when an element is divided by
  // itself.
  exp[n] = 1;
  log[0] = 0xFF;
  log[1] = 0;
}

}  // namespace

extern "C" RUKOT_API int32_t ruksGFInit_8u(int32_t m, const uint8_t* coeffs, GFContext_8u* field) {
  if (field == nullptr || coeffs == nullptr) return StatusNullPointer;
  if (m < 1 || m > 8) return StatusOutOfRange;
  if (!isFieldShape(m, coeffs)) return StatusBadArgument;

  // The tests only read the caller's coefficients, in place.
  const PolyView generator = {const_cast<uint8_t*>(coeffs), m + 1, m, binaryFieldRef()};
  int32_t isIrreducible = 0;
  int32_t status = polyIrreducible(generator, &isIrreducible);
  if (status != StatusOk) return status;
  if (isIrreducible != 1) return StatusBadArgument;
  int32_t isPrimitive = 0;
  status = polyPrimitive(generator, 1, &isPrimitive);
  if (status != StatusOk) return status;

  field->tag = TagGF;
  field->degree = m;
  field->order = uint32_t{1} << m;
  field->polyBits = gfBitsFromCoeffs(coeffs, m);
  field->alpha = gfChooseAlpha(isPrimitive, field->polyBits, m);
  field->reserved[0] = field->reserved[1] = field->reserved[2] = 0;
  field->expTableOffset = kGFHeaderSize;
  field->logTableOffset = kGFHeaderSize + field->order;
  gfFillTables(field);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFGetSize_8u(int32_t m, int32_t* size) {
  if (size == nullptr) return StatusNullPointer;
  if (m < 1 || m > 8) return StatusOutOfRange;
  *size = gfRecordSize(m);
  return StatusOk;
}
