// The vector kernels' building blocks for any vector width: products by y,
// nibble tables, products by a variable element through 16-entry table
// lookups, and products of every lane by a constant of its own. An
// instruction set's header includes this inside its namespace and target
// region, after <bit>, <cstring>, gf/field.hpp and these primitives:
//   Vector, kWidth (16, 32 or 64 bytes, in parts of 16), ByteMask (an
//     unsigned type of at least kWidth bits),
//   loadVector(bytes), storeVector(bytes, v), splat(byte), zero(),
//   bitAnd(a, b), doubled(v) (every byte added to itself),
//   ifSignSet(v, x) and ifBitSet(v, bit, x): x in the bytes of v whose bit
//     7 is set, or that have the single bit of bit set, else 0,
//   kBitTestsInMasks: whether ifBitSet is a single bit test into a mask
//     register and a masked move,
//   broadcast16(bytes): 16 bytes repeated in every 16-byte part,
//   lookup(table, indices): in every 16-byte part, byte i is byte
//     indices[i] of that part of table, for indices below 16,
//   highNibbles(v): every byte shifted right by 4.
// No include guard: each instruction set's header takes its own copy.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

inline constexpr int32_t kMaxStride = rsRoundUp(kRsMaxParity, kWidth);
inline constexpr int32_t kMaxVectors = kMaxStride / kWidth;

// Bytes of ifSet where mask is 0xFF, of otherwise where it is 0.
inline Vector select(Vector mask, Vector ifSet, Vector otherwise) {
  return otherwise ^ bitAnd(mask, ifSet ^ otherwise);
}

// What multiplying by y needs: the bit that overflows (bit m - 1) and the
// generating polynomial that cancels it, with x^m set whatever the record's
// bits hold, so that products of elements stay elements.
struct TimesY {
  Vector topBit;
  Vector poly;
};

inline TimesY timesYOf(const GFContext_8u* field) {
  return {splat(field->order >> 1), splat(gfTimesYBits(field))};
}

inline Vector timesY(Vector v, const TimesY& y) { return doubled(v) ^ ifBitSet(v, y.topBit, y.poly); }

// Entry v of a table is the sum of the rows of v's set bits. In Gray code
// order each entry is the one before it plus one row, so a single sum is
// live. Entries lie stride bytes apart.
inline void storeNibbleTable(uint8_t* table, const Vector rows[4], int32_t stride = kWidth) {
  Vector entry = zero();
  storeVector(table, entry);
  for (uint32_t i = 1; i < 16; ++i) {
    entry = entry ^ rows[std::countr_zero(i)];
    storeVector(table + (i ^ (i >> 1)) * stride, entry);
  }
}

// ---- Products by a variable element -------------------------------------

// The lookup tables of c are row c & 15 of the product rows' low half plus
// row c >> 4 of their high half.
using ProductRows = RsProductRows;

// Where a vector holds 64 bytes, two 32-byte rows of a table at once:
// entries 2i and 2i + 1, which differ by the row of bit 0. rows[b] holds
// row y^b in both halves; in Gray code order of i each pair is the one
// before it plus one row.
struct RowPairMasks {
  uint8_t oddParts[64];   // 0xFF in bytes 16-31 and 48-63
  uint8_t upperHalf[64];  // 0xFF in bytes 32-63
};

constexpr RowPairMasks rowPairMasksOf() {
  RowPairMasks masks{};
  for (int32_t i = 0; i < 64; ++i) {
    masks.oddParts[i] = (i / 16) % 2 == 1 ? 0xFF : 0;
    masks.upperHalf[i] = i >= 32 ? 0xFF : 0;
  }
  return masks;
}

inline void storeNibbleTablePairs(uint8_t* table, const Vector rows[4], Vector upperHalf) {
  Vector pair = bitAnd(rows[0], upperHalf);
  storeVector(table, pair);
  for (uint32_t i = 1; i < 8; ++i) {
    pair = pair ^ rows[1 + std::countr_zero(i)];
    storeVector(table + (i ^ (i >> 1)) * 64, pair);
  }
}

inline void buildProductRowPairs(const GFContext_8u* field, ProductRows& rows) {
  alignas(64) static constexpr RowPairMasks kMasks = rowPairMasksOf();
  alignas(16) static constexpr uint8_t kNibbles[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const TimesY y = timesYOf(field);
  const Vector nibbles = broadcast16(kNibbles);
  Vector raised = nibbles;
  for (int32_t b = 0; b < 4; ++b) raised = timesY(raised, y);
  Vector basis[8];
  basis[0] = select(loadVector(kMasks.oddParts), raised, nibbles);
  for (int32_t b = 1; b < 8; ++b) basis[b] = timesY(basis[b - 1], y);
  const Vector upperHalf = loadVector(kMasks.upperHalf);
  storeNibbleTablePairs(rows.low[0], basis, upperHalf);
  storeNibbleTablePairs(rows.high[0], basis + 4, upperHalf);
}

inline void buildProductRows(const GFContext_8u* field, ProductRows& rows) {
  if constexpr (kWidth == 64) return buildProductRowPairs(field, rows);
  // Bytes 0-15 of row y^b hold v y^b for v = 0 .. 15, bytes 16-31 v y^(b+4).
  alignas(32) static constexpr uint8_t kNibbles[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                       0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  alignas(32) static constexpr uint8_t kUpperHalf[32] = {
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const TimesY y = timesYOf(field);
  for (int32_t part = 0; part < 32 / kWidth; ++part) {
    const Vector nibbles = loadVector(kNibbles + part * kWidth);
    Vector raised = nibbles;
    for (int32_t b = 0; b < 4; ++b) raised = timesY(raised, y);
    Vector basis[8];
    basis[0] = select(loadVector(kUpperHalf + part * kWidth), raised, nibbles);
    for (int32_t b = 1; b < 8; ++b) basis[b] = timesY(basis[b - 1], y);
    storeNibbleTable(rows.low[0] + part * kWidth, basis, 32);
    storeNibbleTable(rows.high[0] + part * kWidth, basis + 4, 32);
  }
}

struct Product {
  Vector low;
  Vector high;
};

inline Product productBy(const ProductRows& rows, uint32_t c) {
  const uint8_t* a = rows.low[c & 15u];
  const uint8_t* b = rows.high[(c >> 4) & 15u];
  return {broadcast16(a) ^ broadcast16(b), broadcast16(a + 16) ^ broadcast16(b + 16)};
}

inline Vector times(Vector v, const Product& by) {
  return lookup(by.low, bitAnd(v, splat(15))) ^ lookup(by.high, highNibbles(v));
}

// Products of every lane by a constant of its own: bit k of a lane picks
// that lane's constant times y^k. Seven doublings bring each bit in turn to
// the sign.
struct LaneMultiples {
  Vector byBit[8];
};

inline LaneMultiples laneMultiplesOf(Vector constants, const TimesY& y) {
  LaneMultiples multiples;
  multiples.byBit[0] = constants;
  for (int32_t k = 1; k < 8; ++k) multiples.byBit[k] = timesY(multiples.byBit[k - 1], y);
  return multiples;
}

// Each bit picks its multiple straight from v, and the eight picks are
// summed as a tree: none waits on a doubling or on the sum before it, so a
// product waits about half as long, for Horner chains whose steps wait on
// each product. timesLanes takes it where a bit test into a mask register
// is one instruction.
inline Vector timesLanesByBitTests(Vector v, const LaneMultiples& by) {
  Vector terms[8];
  for (int32_t k = 0; k < 8; ++k) terms[k] = ifBitSet(v, splat(1u << k), by.byBit[k]);
  for (int32_t width = 4; width >= 1; width /= 2) {
    for (int32_t i = 0; i < width; ++i) terms[i] = terms[i] ^ terms[i + width];
  }
  return terms[0];
}

inline Vector timesLanes(Vector v, const LaneMultiples& by) {
  if constexpr (kBitTestsInMasks) return timesLanesByBitTests(v, by);
  Vector product = zero();
  for (int32_t k = 7; k >= 0; --k) {
    product = product ^ ifSignSet(v, by.byBit[k]);
    v = doubled(v);
  }
  return product;
}
