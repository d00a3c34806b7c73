// The parity kernel on 16-byte SSSE3 vectors, the AVX2 kernel's layout at
// half the width. Every function here is compiled for SSSE3 and runs only
// when the processor reports it; the headers come first so that none of
// their inline code takes the wider instruction set.
#include "rs/fast_kernels.hpp"

#ifdef RUKOT_X86_KERNELS

#include <tmmintrin.h>

#include <bit>
#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

namespace {

using Vector = __m128i;
constexpr int32_t kWidth = 16;
constexpr int32_t kMaxStride = rsRoundUp(kRsMaxParity, kWidth);
constexpr int32_t kMaxVectors = kMaxStride / kWidth;

Vector loadVector(const uint8_t* bytes) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(bytes)); }
void storeVector(uint8_t* bytes, Vector v) { _mm_storeu_si128(reinterpret_cast<Vector*>(bytes), v); }
Vector splat(uint32_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
Vector zero() { return _mm_setzero_si128(); }

// What multiplying by y needs: the bit that overflows (bit m - 1) and the
// generating polynomial that cancels it.
struct TimesY {
  Vector topBit;
  Vector poly;
};

TimesY timesYOf(const GFContext_8u* field) {
  return {splat(field->order >> 1), splat(field->polyBits & 0xFFu)};
}

Vector timesY(Vector v, const TimesY& y) {
  const Vector carry = _mm_cmpeq_epi8(_mm_and_si128(v, y.topBit), y.topBit);
  return _mm_add_epi8(v, v) ^ _mm_and_si128(carry, y.poly);
}

// Entry v of a table is the sum of the rows of v's set bits. In Gray code
// order each entry is the one before it plus one row, so a single sum is
// live.
void storeNibbleTable(uint8_t* table, const Vector rows[4]) {
  Vector entry = zero();
  storeVector(table, entry);
  for (uint32_t i = 1; i < 16; ++i) {
    entry = entry ^ rows[std::countr_zero(i)];
    storeVector(table + (i ^ (i >> 1)) * kWidth, entry);
  }
}

// ---- Parity ------------------------------------------------------------

// The tables are kept vector by vector: block i holds the i-th vector of
// every entry, entry v of table q at (16 q + v) vectors into the block.
std::size_t blockBytes(int32_t step) { return static_cast<std::size_t>(2 * step * 16 * kWidth); }

const uint8_t* entryOf(const uint8_t* block, int32_t table, uint32_t value) {
  return block + (static_cast<std::size_t>(table) * 16 + value) * kWidth;
}

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries) {
  // A spare vector of zeros lets the shift below read past the register.
  alignas(kWidth) uint8_t basis[kMaxStride + kWidth] = {};
  // The generator's low coefficients highest first, as the register holds
  // its coefficients.
  for (int32_t u = 0; u < parityCount; ++u) basis[u] = generator[parityCount - 1 - u];
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = basis[0];
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        storeVector(basis + i * kWidth, loadVector(basis + i * kWidth + 1) ^
                                            loadVector(entryOf(own, 2 * last, top & 15u)) ^
                                            loadVector(entryOf(own, 2 * last + 1, top >> 4)));
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i) {
      Vector rows[8];
      rows[0] = loadVector(basis + i * kWidth);
      for (int32_t b = 1; b < 8; ++b) rows[b] = timesY(rows[b - 1], y);
      uint8_t* own = entries + static_cast<std::size_t>(i) * block;
      storeNibbleTable(own + static_cast<std::size_t>(2 * symbol) * 16 * kWidth, rows);
      storeNibbleTable(own + static_cast<std::size_t>(2 * symbol + 1) * 16 * kWidth, rows + 4);
    }
  }
}

// The register moved kStep bytes towards its top, next's first bytes
// coming in at the bottom.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm_alignr_epi8(next, v, kStep);
}

template <int kStep>
uint64_t topSymbols(Vector v) {
  const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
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
  const uint64_t value16 = (sixteenths >> (8 * (half / 2))) & 0xF0u;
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

}  // namespace

void rsParitySsse3(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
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

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
