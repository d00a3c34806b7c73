// Independent reference arithmetic for the tests: polynomials over GF(2) held
// as integers (bit i the coefficient of x^i), multiplied carry-less and
// reduced by long division. It shares no code and no method with the
// library's shift-and-add routines, so the two can judge each other.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace gf2ref {

// Degree of a nonzero polynomial; -1 for the zero polynomial.
inline int32_t degreeOf(uint64_t p) { return static_cast<int32_t>(std::bit_width(p)) - 1; }

// Carry-less product; the operands' degrees must sum to less than 64.
inline uint64_t clmul(uint64_t a, uint64_t b) {
  uint64_t product = 0;
  for (; b != 0; b >>= 1, a <<= 1) {
    if (b & 1u) product ^= a;
  }
  return product;
}

// a mod modulus for a nonzero modulus.
inline uint64_t polyMod(uint64_t a, uint64_t modulus) {
  const int32_t dm = degreeOf(modulus);
  for (int32_t d = degreeOf(a); d >= dm; d = degreeOf(a)) a ^= modulus << (d - dm);
  return a;
}

inline uint64_t polyGcd(uint64_t a, uint64_t b) {
  while (b != 0) {
    const uint64_t r = polyMod(a, b);
    a = b;
    b = r;
  }
  return a;
}

// a * b mod modulus, deg modulus <= 32.
inline uint64_t mulMod(uint64_t a, uint64_t b, uint64_t modulus) {
  return polyMod(clmul(polyMod(a, modulus), polyMod(b, modulus)), modulus);
}

// base^e mod modulus by right-to-left squaring, deg modulus <= 32.
inline uint64_t powMod(uint64_t base, uint64_t e, uint64_t modulus) {
  uint64_t result = polyMod(1, modulus);
  uint64_t square = polyMod(base, modulus);
  for (; e != 0; e >>= 1) {
    if (e & 1u) result = mulMod(result, square, modulus);
    square = mulMod(square, square, modulus);
  }
  return result;
}

// Irreducibility over GF(2) by trial division with every polynomial of
// degree 1 .. deg f / 2. Constants are not irreducible.
inline bool isIrreducible(uint64_t f) {
  const int32_t n = degreeOf(f);
  if (n < 1) return false;
  const uint64_t limit = uint64_t{1} << (n / 2 + 1);
  for (uint64_t divisor = 2; divisor < limit; ++divisor) {
    if (polyMod(f, divisor) == 0) return false;
  }
  return true;
}

// The distinct primes dividing value, ascending, by trial division.
inline std::vector<uint64_t> distinctPrimes(uint64_t value) {
  std::vector<uint64_t> primes;
  for (uint64_t p = 2; p * p <= value; ++p) {
    if (value % p != 0) continue;
    primes.push_back(p);
    while (value % p == 0) value /= p;
  }
  if (value > 1) primes.push_back(value);
  return primes;
}

// Whether x has order exactly 2^n - 1 modulo f, n = deg f in 1 .. 63, by
// the prime factors of the group order.
inline bool xHasFullOrder(uint64_t f) {
  const int32_t n = degreeOf(f);
  const uint64_t groupOrder = (uint64_t{1} << n) - 1;
  if (powMod(2, groupOrder, f) != 1) return false;
  for (uint64_t p : distinctPrimes(groupOrder)) {
    if (powMod(2, groupOrder / p, f) == 1) return false;
  }
  return true;
}

// The multiplicative order of x modulo f by repeated multiplication, or 0
// when no power of x up to x^(2^n - 1) is 1. For small degrees only.
inline uint64_t orderOfX(uint64_t f) {
  const int32_t n = degreeOf(f);
  const uint64_t limit = (uint64_t{1} << n) - 1;
  uint64_t power = polyMod(2, f);
  for (uint64_t k = 1; k <= limit; ++k) {
    if (power == 1) return k;
    power = polyMod(power << 1, f);
  }
  return 0;
}

// Element arithmetic in GF(2^m) on a generating polynomial whose bit m is
// implied, as the library takes it: operands and polynomial masked to m bits.
inline uint32_t elementMul(uint32_t a, uint32_t b, uint32_t polyBits, int32_t m) {
  const uint64_t mask = (uint64_t{1} << m) - 1;
  const uint64_t modulus = (polyBits & mask) | (mask + 1);
  return static_cast<uint32_t>(polyMod(clmul(a & mask, b & mask), modulus));
}

inline uint32_t elementPow(uint32_t a, uint64_t e, uint32_t polyBits, int32_t m) {
  uint32_t result = 1;
  for (; e != 0; e >>= 1) {
    if (e & 1u) result = elementMul(result, a, polyBits, m);
    a = elementMul(a, a, polyBits, m);
  }
  return result;
}

// The multiplicative order of a nonzero element by repeated multiplication.
inline uint32_t elementOrder(uint32_t a, uint32_t polyBits, int32_t m) {
  uint32_t power = a;
  for (uint32_t k = 1; k < (uint32_t{1} << m); ++k) {
    if (power == 1) return k;
    power = elementMul(power, a, polyBits, m);
  }
  return 0;
}

// The coefficient bytes c[0 .. degree] of a binary polynomial.
inline std::vector<uint8_t> bytesOf(uint64_t bits, int32_t degree) {
  std::vector<uint8_t> c(static_cast<std::size_t>(degree) + 1);
  for (int32_t i = 0; i <= degree; ++i) c[static_cast<std::size_t>(i)] = (bits >> i) & 1u;
  return c;
}

}  // namespace gf2ref
