/*
 * Offers single-element arithmetic to callers: each entry checks its arguments, then computes with
 * XOR or the field's inline tables. gfCheckElements comes first because the lookups rely on its
 * verdict on the record and the element range. Zero is refused after that, where an operation has
 * no answer for it. result is written only when StatusOk is returned, so a failed call leaves it
 * as it was.
 */
#include <initializer_list>

#include "gf/field.hpp"

namespace {

// The checks every element function shares, for its element arguments in
// argument order.
int32_t gfCheckElements(const uint8_t* result, const GFContext_8u* field,
                        std::initializer_list<int32_t> elements) {
  if (result == nullptr || field == nullptr) return StatusNullPointer;
  if (!gfIsIntact(field)) return StatusContextMismatch;
  for (int32_t element : elements) {
    // Higher bytes are ignored: 0x103 is taken as 3, and -1 as 255, which only a field of order
    // 256 accepts.
    if (lowByte(element) >= field->order) return StatusOutOfRange;
  }
  return StatusOk;
}

}  // namespace

extern "C" RUKOT_API int32_t ruksGFAdd_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a, b});
  if (status != StatusOk) return status;
  *result = static_cast<uint8_t>(lowByte(a) ^ lowByte(b));
  return StatusOk;
}

// In characteristic 2 subtraction is addition: one entry point, two names.
extern "C" RUKOT_API int32_t ruksGFSub_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field)
    __attribute__((alias("ruksGFAdd_8u")));

// Each element is its own negative in characteristic 2, so the checked low byte is the answer.
extern "C" RUKOT_API int32_t ruksGFNeg_8u(int32_t a, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a});
  if (status != StatusOk) return status;
  *result = static_cast<uint8_t>(lowByte(a));
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFMul_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a, b});
  if (status != StatusOk) return status;
  *result = gfMul(field, lowByte(a), lowByte(b));
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFDiv_8u(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a, b});
  if (status != StatusOk) return status;
  // gfDiv would return 0 for a zero divisor, so the refusal has to come before it.
  if (lowByte(b) == 0) return StatusDivisionByZero;
  *result = gfDiv(field, lowByte(a), lowByte(b));
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFInv_8u(int32_t a, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a});
  if (status != StatusOk) return status;
  if (lowByte(a) == 0) return StatusDivisionByZero;
  *result = gfInv(field, lowByte(a));
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFPow_8u(int32_t a, int32_t e, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a});
  if (status != StatusOk) return status;
  const uint32_t base = lowByte(a);
  // Zero has no logarithm, so it is answered here: 0 for any exponent, 0 and negatives included.
  if (base == 0) {
    *result = 0;
    return StatusOk;
  }
  // A negative exponent is first raised by (2^m - 1) * 2^32, a multiple of
  // the group order larger than any 32-bit magnitude, so -1 acts as 2^m - 2.
  const int32_t m = field->degree;
  const uint64_t groupOrder = field->order - 1;
  const int64_t shifted = int64_t{e} + (e < 0 ? static_cast<int64_t>(groupOrder << 32) : 0);
  const uint32_t r = gfReduceModOrder(static_cast<uint64_t>(shifted), m);
  if (r == 0) {
    *result = 1;
    return StatusOk;
  }
  // The second reduction keeps the index below 2^m - 1. In GF(8) on x^3 + x + 1, 3 to the power -1
  // has r = 6 and logarithm 3, so 18 reduces to 4 and exp[4] gives 6.
  const uint32_t s = gfReduceModOrder(uint64_t{gfLogTable(field)[base]} * r, m);
  *result = gfExpTable(field)[s];
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFExpAlpha_8u(int32_t e, uint8_t* result, const GFContext_8u* field) {
  // The exponent goes through the element check, so its low byte must be below 2^m; 2^m - 1 is
  // allowed and yields 1.
  const int32_t status = gfCheckElements(result, field, {e});
  if (status != StatusOk) return status;
  *result = gfExpTable(field)[lowByte(e)];
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksGFLogAlpha_8u(int32_t a, uint8_t* result, const GFContext_8u* field) {
  const int32_t status = gfCheckElements(result, field, {a});
  if (status != StatusOk) return status;
  // The table holds only the filler 0xFF for 0, so no logarithm could be returned.
  if (lowByte(a) == 0) return StatusBadArgument;
  *result = gfLogTable(field)[lowByte(a)];
  return StatusOk;
}
