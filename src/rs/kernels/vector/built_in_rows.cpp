// The product rows of every field of 256 elements, worked out by the
// compiler: built per call they cost a decoder call about as much as the
// syndromes of a word with four parity symbols. Their bytes depend on the
// field's polynomial alone, and there are 30 irreducible ones of degree 8,
// so the table takes 30 KB.
#include <array>
#include <bit>
#include <cstdint>

#include "gf/field.hpp"
#include "rs/kernels/kernels.hpp"

#if defined(RUKOT_AVX2_KERNELS) || defined(RUKOT_SSSE3_KERNELS) || defined(RUKOT_NEON_KERNELS)

namespace {

constexpr uint32_t kFieldOrder = 256;
constexpr uint8_t kNoRows = 0xFF;

// a * b modulo x^8 + the low byte's terms, bit by bit.
constexpr uint8_t productModulo(uint32_t a, uint32_t b, uint32_t lowTerms) {
  uint32_t product = 0;
  for (; b != 0; b >>= 1) {
    if ((b & 1u) != 0) product ^= a;
    a <<= 1;
    if ((a & 0x100u) != 0) a ^= 0x100u | lowTerms;
  }
  return static_cast<uint8_t>(product);
}

// The remainder of a by b over GF(2), b nonzero.
constexpr uint32_t remainderOf(uint32_t a, uint32_t b) {
  const int32_t degreeB = std::bit_width(b) - 1;
  for (int32_t d = std::bit_width(a) - 1; d >= degreeB; --d) {
    if (((a >> d) & 1u) != 0) a ^= b << (d - degreeB);
  }
  return a;
}

// x^8 + lowTerms has no factor of degree 1 to 4.
constexpr bool isIrreducible(uint32_t lowTerms) {
  for (uint32_t divisor = 2; divisor < 32; ++divisor) {
    if (remainderOf(0x100u | lowTerms, divisor) == 0) return false;
  }
  return true;
}

constexpr int32_t kIrreducibleCount = [] {
  int32_t count = 0;
  for (uint32_t lowTerms = 0; lowTerms < 256; ++lowTerms) count += isIrreducible(lowTerms) ? 1 : 0;
  return count;
}();
static_assert(kIrreducibleCount == 30);

// Row a of low: a * v, then a * (v x^4), for v = 0 .. 15; row a of high the
// same for a x^4.
constexpr RsProductRows rowsOf(uint32_t lowTerms) {
  RsProductRows rows{};
  for (uint32_t a = 0; a < 16; ++a) {
    for (uint32_t v = 0; v < 16; ++v) {
      rows.low[a][v] = productModulo(v, a, lowTerms);
      rows.low[a][16 + v] = productModulo(v << 4, a, lowTerms);
      rows.high[a][v] = productModulo(v, a << 4, lowTerms);
      rows.high[a][16 + v] = productModulo(v << 4, a << 4, lowTerms);
    }
  }
  return rows;
}

struct BuiltInRows {
  std::array<uint8_t, 256> indexOf;
  std::array<RsProductRows, kIrreducibleCount> rows;
};

constexpr BuiltInRows kBuiltIn = [] {
  BuiltInRows table{};
  int32_t next = 0;
  for (uint32_t lowTerms = 0; lowTerms < 256; ++lowTerms) {
    table.indexOf[lowTerms] = kNoRows;
    if (!isIrreducible(lowTerms)) continue;
    table.indexOf[lowTerms] = static_cast<uint8_t>(next);
    table.rows[static_cast<std::size_t>(next++)] = rowsOf(lowTerms);
  }
  return table;
}();

}  // namespace

const RsProductRows* rsBuiltInProductRows(const GFContext_8u* field) {
  if (field->order != kFieldOrder) return nullptr;
  const uint8_t index = kBuiltIn.indexOf[field->polyBits & 0xFFu];
  return index == kNoRows ? nullptr : &kBuiltIn.rows[index];
}

#endif
