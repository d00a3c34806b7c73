// Internal view of a field: its tables, the inline element arithmetic every
// other area uses, the bit-serial routines that build a field, and the
// constant data (the binary field, the prime factors of 2^k - 1).
#pragma once

#include <cstdint>

#include "frame/record.hpp"

// Whether a field record may be read through: its tag, m in 1 .. 8 and
// order = 2^m, the integers that bound every table index. The record lives
// in caller memory, so every entry asks this before it touches a table.
inline bool gfIsIntact(const GFContext_8u* field) {
  return hasTag(field) && field->degree >= 1 && field->degree <= 8 &&
         field->order == uint32_t{1} << field->degree;
}

inline const uint8_t* gfExpTable(const GFContext_8u* field) { return inlineData(field, kGFHeaderSize); }
inline const uint8_t* gfLogTable(const GFContext_8u* field) {
  return inlineData(field, kGFHeaderSize + field->order);
}

// Element arithmetic by the tables. Operands are masked to the field's low m
// bits first: callers may store any byte in a coefficient slot, and such a
// byte must never index past the 2^m entries of a table. Logarithms are
// masked too, since the tables sit in caller memory as well: with both
// logarithms at most 2^m - 1, one subtraction keeps a sum within the table.
// For true elements and intact tables the masks change nothing.
inline uint32_t gfElementMask(const GFContext_8u* field) { return field->order - 1; }

inline uint8_t gfMul(const GFContext_8u* field, uint32_t a, uint32_t b) {
  const uint32_t mask = gfElementMask(field);
  a &= mask;
  b &= mask;
  if (a == 0 || b == 0) return 0;
  const uint8_t* log = gfLogTable(field);
  uint32_t s = (log[a] & mask) + (log[b] & mask);
  if (s > mask) s -= mask;
  return gfExpTable(field)[s];
}

// a / b; 0 when either is 0 (callers that must refuse b = 0 check first).
inline uint8_t gfDiv(const GFContext_8u* field, uint32_t a, uint32_t b) {
  const uint32_t mask = gfElementMask(field);
  a &= mask;
  b &= mask;
  if (a == 0 || b == 0) return 0;
  const uint8_t* log = gfLogTable(field);
  uint32_t s = mask + (log[a] & mask) - (log[b] & mask);
  if (s > mask) s -= mask;
  return gfExpTable(field)[s];
}

// 1 / a; 0 for a = 0.
inline uint8_t gfInv(const GFContext_8u* field, uint32_t a) {
  const uint32_t mask = gfElementMask(field);
  a &= mask;
  if (a == 0) return 0;
  return gfExpTable(field)[mask - (gfLogTable(field)[a] & mask)];
}

// What a product by y puts in place of the bit carried out of bit m - 1:
// x^m itself, which cancels that bit once shifted, and the polynomial's
// terms below x^m. Taken by the field's degree, not from the bits a caller
// may have changed, so that a product of elements is always an element.
inline uint32_t gfTimesYBits(const GFContext_8u* field) {
  return ((field->polyBits & gfElementMask(field)) | field->order) & 0xFFu;
}

// The least non-negative residue of value modulo 2^m - 1, by folding with
// 2^m = 1 (mod 2^m - 1): no division.
uint32_t gfReduceModOrder(uint64_t value, int32_t m);

// Bit-serial arithmetic on the generating polynomial itself, for building the
// tables before they exist.
uint32_t gfBitsFromCoeffs(const uint8_t* coeffs, int32_t degree);
uint32_t gfBitMulMod(uint32_t a, uint32_t b, uint32_t polyBits, int32_t m);
uint32_t gfBitPowMod(uint32_t a, uint32_t e, uint32_t polyBits, int32_t m);
uint32_t leadingZeroCount(uint32_t x);
int32_t gfIsPrimitiveElement(uint32_t a, uint32_t polyBits, int32_t m);

// Row k of the table of prime factors of 2^k - 1 (1, the distinct primes in
// ascending order, then 2^k - 1 unless it is prime), for 1 <= k <= 32; null
// and 0 outside.
const uint32_t* primeFactorList(int32_t k);
int32_t primeFactorCount(int32_t k);

// The constant GF(2) record.
const GFContext_8u* binaryFieldRef();
