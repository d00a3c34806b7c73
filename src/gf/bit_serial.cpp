/*
 * Does field arithmetic by shifts and XOR on packed bits, with no table, so it works from the
 * polynomial alone. Powers are chains of gfBitMulMod, and the primitivity test is a series of such
 * powers. gfReduceModOrder stands apart: it works on exponents, not elements.
 */
#include <bit>

#include "gf/field.hpp"

uint32_t gfBitsFromCoeffs(const uint8_t* coeffs, int32_t degree) {
  if (degree < 0 || degree > 31) return 0;
  // Plain integer arithmetic from the top, so a byte above 1 carries upward.
  uint32_t bits = 0;
  for (int32_t i = degree; i >= 0; --i) bits = 2 * bits + coeffs[i];
  return bits;
}

uint32_t gfBitMulMod(uint32_t a, uint32_t b, uint32_t polyBits, int32_t m) {
  if (a == 0 || b == 0) return 0;
  const uint32_t mask = (uint32_t{1} << m) - 1;
  const uint32_t reduction = polyBits & mask;
  a &= mask;
  b &= mask;
  uint32_t r = 0;
  for (int32_t i = m - 1; i >= 0; --i) {
    r <<= 1;
    // A bit shifted up to place m is swapped for the polynomial's lower bits. With m = 3 and
    // polyBits 11, 3 times 6 takes r through 3, 5 and 1.
    if ((r >> m) & 1u) r = (r & mask) ^ reduction;
    if ((b >> i) & 1u) r ^= a;
  }
  return r;
}

uint32_t leadingZeroCount(uint32_t x) { return static_cast<uint32_t>(std::countl_zero(x)); }

uint32_t gfBitPowMod(uint32_t a, uint32_t e, uint32_t polyBits, int32_t m) {
  if (a == 0) return 0;
  if (e == 0) return 1;
  const int32_t top = 31 - static_cast<int32_t>(leadingZeroCount(e));
  // Starting at a accounts for the top bit of e: e = 5 goes a, a^2, then a^4 times a.
  uint32_t r = a;
  for (int32_t i = top - 1; i >= 0; --i) {
    r = gfBitMulMod(r, r, polyBits, m);
    if ((e >> i) & 1u) r = gfBitMulMod(r, a, polyBits, m);
  }
  return r;
}

int32_t gfIsPrimitiveElement(uint32_t a, uint32_t polyBits, int32_t m) {
  const uint32_t groupOrder = (uint32_t{1} << m) - 1;
  const uint32_t* factors = primeFactorList(m);
  const int32_t count = primeFactorCount(m);
  if (count <= 1) return 1;
  // The last entry is 2^m - 1 itself, so the last exponent tried is 1 and the
  // element 1 never passes.
  for (int32_t i = 1; i < count; ++i) {
    if (gfBitPowMod(a, groupOrder / factors[i], polyBits, m) == 1) return 0;
  }
  return 1;
}

uint32_t gfReduceModOrder(uint64_t value, int32_t m) {
  const uint64_t n = (uint64_t{1} << m) - 1;
  while (value >= n) {
    // Taking n off first lets n itself end at 0; folding alone would keep 7 at 7 for m = 3 and
    // never finish.
    const uint64_t t = value - n;
    value = (t >> m) + (t & n);
  }
  return static_cast<uint32_t>(value);
}
