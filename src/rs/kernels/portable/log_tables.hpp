// Products of single elements through the field's logarithm tables, for
// the short scalar steps of codes with few parity symbols, compiled with
// the baseline instruction set wherever they are used.
#pragma once

#include <cstdint>

#include "gf/field.hpp"

// The field's tables and sizes, read once: every byte a caller stores could
// alias the record, which would then be read again after each store.
struct RsLogTables {
  const uint8_t* exp;
  const uint8_t* log;
  uint32_t mask;
  int32_t degree;
};

inline RsLogTables rsLogTablesOf(const GFContext_8u* field) {
  return {gfExpTable(field), gfLogTable(field), gfElementMask(field), field->degree};
}

// x mod 2^m - 1 for x below 2^(2m), folding with 2^m = 1.
inline uint32_t rsFoldedLog(uint32_t x, const RsLogTables& f) {
  x = (x & f.mask) + (x >> f.degree);
  x = (x & f.mask) + (x >> f.degree);
  return x >= f.mask ? x - f.mask : x;
}

// The masks keep bytes that are not elements, and table bytes a caller
// changed, inside the tables.
inline uint32_t rsLogOf(uint32_t a, const RsLogTables& f) { return f.log[a & f.mask] & f.mask; }

// a alpha^l for l below 2^m - 1.
inline uint8_t rsTimesPower(uint32_t a, uint32_t l, const RsLogTables& f) {
  a &= f.mask;
  if (a == 0) return 0;
  uint32_t sum = rsLogOf(a, f) + l;
  if (sum >= f.mask) sum -= f.mask;
  return f.exp[sum];
}

inline uint8_t rsProduct(uint32_t a, uint32_t b, const RsLogTables& f) {
  if ((b & f.mask) == 0) return 0;
  return rsTimesPower(a, rsLogOf(b, f), f);
}
