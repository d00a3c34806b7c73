// The parity register's loop for any vector width. Included by each vector
// kernel file inside its anonymous namespace and its target region, after
// the file has defined what differs between widths:
//   Vector, kWidth, kMaxStride, kMaxVectors,
//   zero(), loadVector(bytes), storeVector(bytes, v), broadcast16(bytes),
//   shiftDown<kStep>(v, next): v moved kStep bytes towards its top, next's
//     first bytes coming in at the bottom,
//   lowEightBytes(v): the register's first 8 bytes as a little-endian word,
//   TimesY, timesY(v, y), storeNibbleTable(table, rows), Product, times(v, by),
// and <cstring>. The file then defines buildParityTables, declared here, and
// calls parityOnVectors from its entry point, so every function is compiled
// for the file's instruction set.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif
#pragma once

// ---- Parity ------------------------------------------------------------

// Each symbol of a chunk has one table: entry v is v times the symbol's
// weight. Its high half h reads the same table at h, and the sum of those
// reads is multiplied by y^4 once per chunk, which halves the entries to
// build. The tables are kept vector by vector: block i holds the i-th vector
// of every entry, entry v of symbol q's table at (16 q + v) vectors into the
// block.
std::size_t blockBytes(int32_t step) { return static_cast<std::size_t>(step * 16 * kWidth); }

const uint8_t* entryOf(const uint8_t* block, int32_t symbol, uint32_t value) {
  return block + (static_cast<std::size_t>(symbol) * 16 + value) * kWidth;
}

// Every byte times y^4: the products of the low halves, and of the high
// halves, which are those times y^4 again.
Product timesY4Of(const TimesY& y) {
  alignas(16) static constexpr uint8_t kNibbles[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  Vector low = broadcast16(kNibbles);
  for (int32_t b = 0; b < 4; ++b) low = timesY(low, y);
  Vector high = low;
  for (int32_t b = 0; b < 4; ++b) high = timesY(high, y);
  return {low, high};
}

// One vector of the table of a chunk's symbol, from that vector of the
// symbol's weight: row b is the weight times y^b.
void storeSymbolTable(uint8_t* own, int32_t symbol, Vector weight, const TimesY& y) {
  Vector rows[4];
  rows[0] = weight;
  for (int32_t b = 1; b < 4; ++b) rows[b] = timesY(rows[b - 1], y);
  storeNibbleTable(own + static_cast<std::size_t>(symbol) * 16 * kWidth, rows);
}

// Each width builds the tables in the way its shifts allow.
void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, const Product& y4, uint8_t* entries);

template <int kStep>
uint64_t topSymbols(Vector v) {
  const uint64_t low = lowEightBytes(v);
  return kStep == 8 ? low : low & ((uint64_t{1} << (8 * kStep)) - 1);
}

// The chunk of kStep symbols from start, with zeros before the message.
template <int kStep>
uint64_t chunkAt(const uint8_t* symbols, int32_t start) {
  uint64_t chunk = 0;
  if (start >= 0) {
    std::memcpy(&chunk, symbols + start, kStep);
    return chunk;
  }
  for (int32_t j = -start; j < kStep; ++j) chunk |= uint64_t{symbols[start + j]} << (8 * j);
  return chunk;
}

template <int kStep>
int32_t firstStart(int32_t length) {
  return -((kStep - length % kStep) % kStep);
}

// Sixteen times each 4-bit half of the sum, one per byte: the low halves'
// and the high halves. Twice that is the half's entry offset in its table.
struct HalfOffsets {
  uint64_t low;
  uint64_t high;
};

HalfOffsets halfOffsetsOf(uint64_t sum) {
  constexpr uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0u;
  return {(sum << 4) & kHighHalves, sum & kHighHalves};
}

// Entry offsets are computed in unsigned 64-bit arithmetic so that they fold
// into the loads' addressing.
const uint8_t* pickedEntry(const uint8_t* block, int32_t symbol, uint64_t sixteenths) {
  const uint64_t value16 = (sixteenths >> (8 * symbol)) & 0xFFu;
  return block + static_cast<std::size_t>(symbol) * 16 * kWidth + value16 * (kWidth / 16);
}

// The sum of n vectors as a tree, for n a power of two. Inlined, like its
// caller: mingw's GCC warns that an out-of-line instantiation returning a
// vector changes the calling convention.
template <int kCount>
[[gnu::always_inline]] inline Vector treeSum(Vector* terms) {
  for (int32_t width = kCount / 2; width >= 1; width /= 2) {
    for (int32_t i = 0; i < width; ++i) terms[i] = terms[2 * i] ^ terms[2 * i + 1];
  }
  return terms[0];
}

// The register of one vector after a chunk whose sums with its top symbols
// are offsets: the table reads are summed as two trees, the shifted register
// joining the low halves'. The loop and the table build both inline it, so
// that the register and the products by y^4 stay in registers.
template <int kStep>
[[gnu::always_inline]] inline Vector advancedOneVector(Vector reg, const HalfOffsets& offsets,
                                                       const uint8_t* entries, const Product& y4) {
  Vector low[kStep];
  Vector high[kStep];
  for (int32_t q = 0; q < kStep; ++q) {
    low[q] = loadVector(pickedEntry(entries, q, offsets.low));
    high[q] = loadVector(pickedEntry(entries, q, offsets.high));
  }
  low[0] = low[0] ^ shiftDown<kStep>(reg, zero());
  return treeSum<kStep>(low) ^ times(treeSum<kStep>(high), y4);
}

// A register of one vector stays in a register.
template <int kStep>
Vector runParityOneVector(const uint8_t* symbols, int32_t length, const uint8_t* entries, const Product& y4) {
  Vector reg = zero();
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    reg = advancedOneVector<kStep>(
        reg, halfOffsetsOf(topSymbols<kStep>(reg) ^ chunkAt<kStep>(symbols, start)), entries, y4);
  }
  return reg;
}

// The same with tables of their own for the high halves, which hold the
// products by y^4 already: the register's step then waits on table reads
// and sums alone, not on a product after them.
template <int kStep>
Vector runParityOneVectorWithHighTables(const uint8_t* symbols, int32_t length, const uint8_t* entries,
                                        const uint8_t* highEntries) {
  Vector reg = zero();
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const HalfOffsets offsets = halfOffsetsOf(topSymbols<kStep>(reg) ^ chunkAt<kStep>(symbols, start));
    Vector terms[2 * kStep];
    for (int32_t q = 0; q < kStep; ++q) {
      terms[q] = loadVector(pickedEntry(entries, q, offsets.low));
      terms[kStep + q] = loadVector(pickedEntry(highEntries, q, offsets.high));
    }
    terms[0] = terms[0] ^ shiftDown<kStep>(reg, zero());
    reg = treeSum<2 * kStep>(terms);
  }
  return reg;
}

// The high halves' tables from the low ones: each symbol's weight, entry 1
// of its table, times y^4.
void buildHighTables(const uint8_t* entries, int32_t step, const Product& y4, const TimesY& y,
                     uint8_t* highEntries) {
  for (int32_t q = 0; q < step; ++q)
    storeSymbolTable(highEntries, q, times(loadVector(entryOf(entries, q, 1)), y4), y);
}

// High tables pay for their building once the register takes this many
// steps.
constexpr int32_t kHighTablesFromSteps = 16;

template <int kStep>
void runParity(const uint8_t* symbols, int32_t length, const uint8_t* entries, int32_t vectors,
               const Product& y4, Vector* reg) {
  for (int32_t i = 0; i < vectors; ++i) reg[i] = zero();
  const std::size_t block = blockBytes(kStep);
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const HalfOffsets offsets = halfOffsetsOf(topSymbols<kStep>(reg[0]) ^ chunkAt<kStep>(symbols, start));
    // Vector i takes its bottom bytes from vector i + 1 before that one
    // changes.
    for (int32_t i = 0; i < vectors; ++i) {
      const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
      Vector low = shiftDown<kStep>(reg[i], i + 1 < vectors ? reg[i + 1] : zero());
      Vector high = zero();
      for (int32_t q = 0; q < kStep; ++q) {
        low = low ^ loadVector(pickedEntry(own, q, offsets.low));
        high = high ^ loadVector(pickedEntry(own, q, offsets.high));
      }
      reg[i] = low ^ times(high, y4);
    }
  }
}

template <int kStep>
void parityWithStep(const uint8_t* symbols, int32_t length, const uint8_t* entries,
                    const uint8_t* highEntries, int32_t vectors, const Product& y4, uint8_t* out) {
  if (vectors == 1) {
    storeVector(out, highEntries != nullptr
                         ? runParityOneVectorWithHighTables<kStep>(symbols, length, entries, highEntries)
                         : runParityOneVector<kStep>(symbols, length, entries, y4));
    return;
  }
  Vector reg[kMaxVectors];
  runParity<kStep>(symbols, length, entries, vectors, y4, reg);
  for (int32_t i = 0; i < vectors; ++i) storeVector(out + i * kWidth, reg[i]);
}

// What the entry points compute, on this file's vectors.
void parityOnVectors(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                     const GFContext_8u* field, uint8_t* parity) {
  const int32_t vectors = rsRoundUp(parityCount, kWidth) / kWidth;
  const int32_t step = rsVectorParityStep(vectors * kWidth, length);
  alignas(kWidth) uint8_t entries[kRsVectorTableBudget];
  const Product y4 = timesY4Of(timesYOf(field));
  buildParityTables(generator, parityCount, step, vectors, field, y4, entries);
  // A register of one vector whose tables leave room for the high halves'
  // takes those on a message long enough to repay them.
  const bool highTables = vectors == 1 && 2 * rsVectorTableBytes(step, kWidth) <= kRsVectorTableBudget &&
                          length >= kHighTablesFromSteps * step;
  uint8_t* highEntries = highTables ? entries + blockBytes(step) : nullptr;
  if (highTables) buildHighTables(entries, step, y4, timesYOf(field), highEntries);
  // A whole number of vectors is stored in place; otherwise through a copy
  // cut to the parity count.
  alignas(kWidth) uint8_t reg[kMaxStride];
  uint8_t* out = parityCount == vectors * kWidth ? parity : reg;
  if (step == 8) parityWithStep<8>(symbols, length, entries, highEntries, vectors, y4, out);
  if (step == 4) parityWithStep<4>(symbols, length, entries, highEntries, vectors, y4, out);
  if (step == 2) parityWithStep<2>(symbols, length, entries, highEntries, vectors, y4, out);
  if (step == 1) parityWithStep<1>(symbols, length, entries, highEntries, vectors, y4, out);
  if (out == reg) std::memcpy(parity, reg, static_cast<std::size_t>(parityCount));
}
