// The parity register's loop for any vector width. Included by each vector
// kernel file inside its anonymous namespace and its target region, after
// the file has defined what differs between widths:
//   Vector, kWidth, kMaxStride, kMaxVectors,
//   zero(), loadVector(bytes), storeVector(bytes, v),
//   shiftDown<kStep>(v, next): v moved kStep bytes towards its top, next's
//     first bytes coming in at the bottom,
//   lowEightBytes(v): the register's first 8 bytes as a little-endian word,
//   TimesY, timesY(v, y), storeNibbleTable(table, rows),
// and <cstring>. The file then defines buildParityTables, declared here, and
// calls parityOnVectors from its entry point, so every function is compiled
// for the file's instruction set.
#pragma once

// ---- Parity ------------------------------------------------------------

// The tables are kept vector by vector: block i holds the i-th vector of
// every entry, entry v of table q at (16 q + v) vectors into the block.
std::size_t blockBytes(int32_t step) { return static_cast<std::size_t>(2 * step * 16 * kWidth); }

const uint8_t* entryOf(const uint8_t* block, int32_t table, uint32_t value) {
  return block + (static_cast<std::size_t>(table) * 16 + value) * kWidth;
}

// One vector of the two tables of a chunk's symbol, from that vector of the
// symbol's weight: row b is the weight times y^b, rows 0-3 making the table
// of the low half and rows 4-7 that of the high half.
void storeSymbolTables(uint8_t* own, int32_t symbol, Vector weight, const TimesY& y) {
  Vector rows[8];
  rows[0] = weight;
  for (int32_t b = 1; b < 8; ++b) rows[b] = timesY(rows[b - 1], y);
  storeNibbleTable(own + static_cast<std::size_t>(2 * symbol) * 16 * kWidth, rows);
  storeNibbleTable(own + static_cast<std::size_t>(2 * symbol + 1) * 16 * kWidth, rows + 4);
}

// Each width builds the tables in the way its shifts allow.
void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries);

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
const uint8_t* pickedEntry(const uint8_t* block, int32_t half, const HalfOffsets& offsets) {
  const uint64_t sixteenths = half % 2 == 0 ? offsets.low : offsets.high;
  const uint64_t value16 = (sixteenths >> (8 * (half / 2))) & 0xFFu;
  return block + static_cast<std::size_t>(half) * 16 * kWidth + value16 * (kWidth / 16);
}

// A register of one vector stays in a register; the table reads are summed
// as a tree, the shifted register joining the first of them.
template <int kStep>
Vector runParityOneVector(const uint8_t* symbols, int32_t length, const uint8_t* entries) {
  Vector reg = zero();
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const HalfOffsets offsets = halfOffsetsOf(topSymbols<kStep>(reg) ^ chunkAt<kStep>(symbols, start));
    Vector terms[2 * kStep];
    for (int32_t half = 0; half < 2 * kStep; ++half)
      terms[half] = loadVector(pickedEntry(entries, half, offsets));
    terms[0] = terms[0] ^ shiftDown<kStep>(reg, zero());
    for (int32_t width = kStep; width >= 1; width /= 2) {
      for (int32_t i = 0; i < width; ++i) terms[i] = terms[2 * i] ^ terms[2 * i + 1];
    }
    reg = terms[0];
  }
  return reg;
}

template <int kStep>
void runParity(const uint8_t* symbols, int32_t length, const uint8_t* entries, int32_t vectors, Vector* reg) {
  for (int32_t i = 0; i < vectors; ++i) reg[i] = zero();
  const std::size_t block = blockBytes(kStep);
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const HalfOffsets offsets = halfOffsetsOf(topSymbols<kStep>(reg[0]) ^ chunkAt<kStep>(symbols, start));
    // Vector i takes its bottom bytes from vector i + 1 before that one
    // changes.
    for (int32_t i = 0; i < vectors; ++i) {
      const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
      Vector v = shiftDown<kStep>(reg[i], i + 1 < vectors ? reg[i + 1] : zero());
      for (int32_t half = 0; half < 2 * kStep; ++half) v = v ^ loadVector(pickedEntry(own, half, offsets));
      reg[i] = v;
    }
  }
}

template <int kStep>
void parityWithStep(const uint8_t* symbols, int32_t length, const uint8_t* entries, int32_t vectors,
                    uint8_t* out) {
  if (vectors == 1) {
    storeVector(out, runParityOneVector<kStep>(symbols, length, entries));
    return;
  }
  Vector reg[kMaxVectors];
  runParity<kStep>(symbols, length, entries, vectors, reg);
  for (int32_t i = 0; i < vectors; ++i) storeVector(out + i * kWidth, reg[i]);
}

// What the entry points compute, on this file's vectors.
void parityOnVectors(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                     const GFContext_8u* field, uint8_t* parity) {
  const int32_t vectors = rsRoundUp(parityCount, kWidth) / kWidth;
  const int32_t step = rsParityStep(vectors * kWidth, length);
  alignas(kWidth) uint8_t entries[kRsTableBudget];
  alignas(kWidth) uint8_t reg[kMaxStride];
  buildParityTables(generator, parityCount, step, vectors, field, entries);
  if (step == 8) parityWithStep<8>(symbols, length, entries, vectors, reg);
  if (step == 4) parityWithStep<4>(symbols, length, entries, vectors, reg);
  if (step == 2) parityWithStep<2>(symbols, length, entries, vectors, reg);
  if (step == 1) parityWithStep<1>(symbols, length, entries, vectors, reg);
  std::memcpy(parity, reg, static_cast<std::size_t>(parityCount));
}
