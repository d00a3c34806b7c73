// Product, and division with remainder by a window that runs inside the
// remainder's own storage, so that neither needs working memory.
#include <cstring>

#include "gf/field.hpp"
#include "poly/poly.hpp"

namespace {

// Division by the constant c: every dividend coefficient times 1/c. The
// inverse of 0 is 0, which makes the quotient by the zero polynomial zero.
void polyDivideByConstant(const PolyView& a, uint8_t c, PolyView* q, PolyView& r) {
  if (q != nullptr) {
    const uint8_t inverse = gfInv(a.field, c);
    for (int32_t i = 0; i <= a.degree; ++i) q->coeffs[i] = gfMul(a.field, a.coeffs[i], inverse);
    q->degree = polyNormalisedDegree(q->coeffs, a.degree);
  }
  polySetZero(r);
}

// Long division for 1 <= deg b <= deg a. Before the step for x^i the window
// w = r's first deg b slots holds the running remainder's coefficients of
// x^(i - deg b + 1) .. x^i, lowest first. Each step cancels the top one,
// shifts the window down a place and takes in the dividend's coefficient of
// x^(i - deg b), so the dividend is only read.
void polyLongDivide(const PolyView& a, const PolyView& b, PolyView* q, PolyView& r) {
  const GFContext_8u* field = a.field;
  const int32_t dA = a.degree;
  const int32_t dB = b.degree;
  const uint8_t lead = b.coeffs[dB];
  uint8_t* w = r.coeffs;
  std::memcpy(w, a.coeffs + dA - dB + 1, static_cast<std::size_t>(dB));
  for (int32_t i = dA; i >= dB; --i) {
    const uint8_t digit = gfDiv(field, w[dB - 1], lead);
    for (int32_t k = dB - 1; k >= 1; --k)
      w[k] = static_cast<uint8_t>(w[k - 1] ^ gfMul(field, b.coeffs[k], digit));
    w[0] = static_cast<uint8_t>(a.coeffs[i - dB] ^ gfMul(field, b.coeffs[0], digit));
    if (q != nullptr) q->coeffs[i - dB] = digit;
  }
  // The quotient keeps the full degree: its top digit is zero only when the
  // dividend's stored top coefficient is.
  if (q != nullptr) q->degree = dA - dB;
  r.degree = polyNormalisedDegree(w, dB - 1);
}

bool isOperand(const PolyGF_8u* output, const PolyGF_8u* dividend, const PolyGF_8u* divisor) {
  return output == dividend || output == divisor;
}

// The divisor as division uses it: a zero top coefficient would be divided
// by, so the view stops at the highest nonzero one.
PolyView normalisedViewOf(const PolyGF_8u* divisor) {
  PolyView b = polyViewOf(divisor);
  polyNormalise(b);
  return b;
}

}  // namespace

void polyMul(const PolyView& a, const PolyView& b, PolyView& r) {
  const int32_t n = a.degree + b.degree;
  std::memset(r.coeffs, 0, static_cast<std::size_t>(n) + 1);
  for (int32_t j = 0; j <= b.degree; ++j) {
    for (int32_t i = 0; i <= a.degree; ++i) {
      r.coeffs[i + j] = static_cast<uint8_t>(r.coeffs[i + j] ^ gfMul(a.field, a.coeffs[i], b.coeffs[j]));
    }
  }
  r.degree = polyNormalisedDegree(r.coeffs, n);
}

void polyDivide(const PolyView& a, const PolyView& b, PolyView* q, PolyView& r) {
  if (b.degree == 0) {
    polyDivideByConstant(a, b.coeffs[0], q, r);
  } else if (b.degree > a.degree) {
    if (q != nullptr) polySetZero(*q);
    std::memcpy(r.coeffs, a.coeffs, static_cast<std::size_t>(a.degree) + 1);
    r.degree = a.degree;
  } else {
    polyLongDivide(a, b, q, r);
  }
}

extern "C" RUKOT_API int32_t ruksPolyGFMul_8u(const PolyGF_8u* a, const PolyGF_8u* b, PolyGF_8u* product) {
  if (product == nullptr || a == nullptr || b == nullptr) return StatusNullPointer;
  if (!polyIsIntact(a) || !polyIsIntact(b) || !polyIsIntact(product)) return StatusContextMismatch;
  // The product is cleared before the factors are read.
  if (product == a || product == b) return StatusBadArgument;
  if (int64_t{a->degree} + b->degree >= product->capacity) return StatusNoRoom;
  PolyView r = polyViewOf(product);
  polyMul(polyViewOf(a), polyViewOf(b), r);
  polyStore(product, r);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFDiv_8u(const PolyGF_8u* dividend, const PolyGF_8u* divisor,
                                              PolyGF_8u* quotient, PolyGF_8u* remainder) {
  if (dividend == nullptr || divisor == nullptr || quotient == nullptr || remainder == nullptr) {
    return StatusNullPointer;
  }
  if (!polyIsIntact(dividend) || !polyIsIntact(divisor) || !polyIsIntact(quotient) ||
      !polyIsIntact(remainder)) {
    return StatusContextMismatch;
  }
  // The window overwrites the remainder while the operands are still read.
  if (isOperand(quotient, dividend, divisor) || isOperand(remainder, dividend, divisor) ||
      quotient == remainder) {
    return StatusBadArgument;
  }
  const PolyView b = normalisedViewOf(divisor);
  if (dividend->degree - b.degree >= quotient->capacity) return StatusNoRoom;
  if (b.degree >= remainder->capacity) return StatusNoRoom;
  PolyView q = polyViewOf(quotient);
  PolyView r = polyViewOf(remainder);
  polyDivide(polyViewOf(dividend), b, &q, r);
  polyStore(quotient, q);
  polyStore(remainder, r);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksPolyGFMod_8u(const PolyGF_8u* dividend, const PolyGF_8u* divisor,
                                              PolyGF_8u* remainder) {
  if (remainder == nullptr || dividend == nullptr || divisor == nullptr) return StatusNullPointer;
  if (!polyIsIntact(dividend) || !polyIsIntact(divisor) || !polyIsIntact(remainder))
    return StatusContextMismatch;
  if (isOperand(remainder, dividend, divisor)) return StatusBadArgument;
  const PolyView b = normalisedViewOf(divisor);
  if (b.degree >= remainder->capacity) return StatusNoRoom;
  PolyView r = polyViewOf(remainder);
  polyDivide(polyViewOf(dividend), b, nullptr, r);
  polyStore(remainder, r);
  return StatusOk;
}
