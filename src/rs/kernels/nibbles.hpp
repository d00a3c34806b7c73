// Polynomials over fields of at most 16 elements in one machine word, for
// the portable encoder and decoders: coefficient j in bits 4 j .. 4 j + 3.
// The remainder by any generator of such a field's codes, n - k <= 14,
// fits with room for two more coefficients, so division runs on a register
// and two tables of 16 entries, which cost far less to build than the byte
// kernels' tables.
#pragma once

#include <bit>
#include <cstdint>

#include "frame/record.hpp"

using RsNibbles = uint64_t;
inline constexpr uint32_t kRsNibbleFieldOrder = 16;
inline constexpr RsNibbles kRsNibbleLowBits = 0x1111111111111111u;
// The most parity symbols the register holds with room for two more.
inline constexpr int32_t kRsNibbleMaxParity = 14;

// Whether division by a generator of parityCount + 1 coefficients over the
// field fits the register; every code of such a field does, n < 16.
inline bool rsFitsNibbles(const GFContext_8u* field, int32_t parityCount) {
  return field->order <= kRsNibbleFieldOrder && parityCount <= kRsNibbleMaxParity;
}

// Every coefficient times y at once: each one's bit m - 1 says whether the
// generating polynomial comes in, and the mask drops the bit each shift
// carries into the coefficient above or past the element's bits.
inline RsNibbles rsNibblesTimesY(RsNibbles w, const GFContext_8u* field) {
  const uint32_t elementBits = field->order - 1;
  const RsNibbles carries = (w >> (field->degree - 1)) & kRsNibbleLowBits;
  const RsNibbles kept = kRsNibbleLowBits * (elementBits & ~1u);
  return ((w << 1) & kept) ^ (carries * (field->polyBits & elementBits));
}

// The 16 multiples of row: entry v is the sum of row times the powers of y
// of v's set bits; in Gray code order each entry is the one before it plus
// one of them.
inline void rsStoreNibbleMultiples(RsNibbles row, const GFContext_8u* field, RsNibbles* multiples) {
  RsNibbles rows[4];
  rows[0] = row;
  for (int32_t k = 1; k < 4; ++k) rows[k] = rsNibblesTimesY(rows[k - 1], field);
  RsNibbles entry = 0;
  multiples[0] = 0;
  for (uint32_t i = 1; i < 16; ++i) {
    entry ^= rows[std::countr_zero(i)];
    multiples[i ^ (i >> 1)] = entry;
  }
}

// Division by a monic g of degree parityCount: the register keeps the
// running remainder, and a coefficient pushed to x^parityCount or one
// above returns as its multiple of x^parityCount or x^(parityCount+1) mod
// g, read from low or high.
struct RsNibbleDivisor {
  RsNibbles low[16];
  RsNibbles high[16];
  int32_t top;  // 4 parityCount, the bit of x^parityCount
  RsNibbles kept;
};

// lowTerms: g - x^parityCount.
inline void rsNibbleDivisorOf(RsNibbles lowTerms, int32_t parityCount, const GFContext_8u* field,
                              RsNibbleDivisor& d) {
  d.top = 4 * parityCount;
  d.kept = (RsNibbles{1} << d.top) - 1;
  rsStoreNibbleMultiples(lowTerms, field, d.low);
  const RsNibbles shifted = lowTerms << 4;
  rsStoreNibbleMultiples((shifted & d.kept) ^ d.low[(shifted >> d.top) & 15u], field, d.high);
}

// The remainder of reg x^count + symbols[0] x^(count-1) + ... +
// symbols[count-1]: two symbols a step shift the register up two places
// and come in at the bottom.
inline RsNibbles rsNibbleDivide(RsNibbles reg, const uint8_t* symbols, int32_t count,
                                const RsNibbleDivisor& d) {
  int32_t j = 0;
  if (count % 2 == 1) {
    reg = (reg << 4) | (symbols[j++] & 15u);
    reg = (reg & d.kept) ^ d.low[(reg >> d.top) & 15u];
  }
  for (; j < count; j += 2) {
    reg = (reg << 8) | ((symbols[j] & 15u) << 4) | (symbols[j + 1] & 15u);
    reg = (reg & d.kept) ^ d.high[(reg >> (d.top + 4)) & 15u] ^ d.low[(reg >> d.top) & 15u];
  }
  return reg;
}

// The register's count coefficients highest first, as a word holds them.
inline void rsStoreNibbles(RsNibbles reg, int32_t count, uint8_t* symbols) {
  for (int32_t u = 0; u < count; ++u) symbols[u] = static_cast<uint8_t>((reg >> (4 * (count - 1 - u))) & 15u);
}
