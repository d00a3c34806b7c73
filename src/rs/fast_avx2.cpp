// The kernels on 32-byte AVX2 vectors. Every function here is compiled for
// AVX2 and runs only when the processor reports it; the headers come first
// so that none of their inline code takes the wider instruction set.
#include "rs/fast_avx2.hpp"

#ifdef RUKOT_X86_KERNELS

#include <cstring>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
#endif

namespace {

using namespace avx2;

// ---- Parity ------------------------------------------------------------

// The tables are kept vector by vector: block i holds the i-th vector of
// every entry, entry v of table q at (16 q + v) vectors into the block.
std::size_t blockBytes(int32_t step) { return static_cast<std::size_t>(2 * step * 16 * kWidth); }

const uint8_t* entryOf(const uint8_t* block, int32_t table, uint32_t value) {
  return block + (static_cast<std::size_t>(table) * 16 + value) * kWidth;
}

// The register moved kStep bytes towards its top, next's first bytes
// coming in at the bottom.
template <int kStep>
Vector shiftDown(Vector v, Vector next) {
  return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, next, 0x21), v, kStep);
}

// 32 bytes in reverse order.
Vector reversed(Vector v) {
  const Vector backwards = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13,
                                            12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, backwards), 0x4E);
}

// The generator's low coefficients highest first: byte u of the register
// layout is g's coefficient of x^(G-1-u).
void loadGenerator(const uint8_t* generator, int32_t parityCount, int32_t vectors, Vector* basis) {
  alignas(kWidth) uint8_t padded[kMaxStride] = {};
  std::memcpy(padded + kMaxStride - parityCount, generator, static_cast<std::size_t>(parityCount));
  for (int32_t i = 0; i < vectors; ++i)
    basis[i] = reversed(loadVector(padded + kMaxStride - (i + 1) * kWidth));
  basis[vectors] = zero();
}

void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t vectors,
                       const GFContext_8u* field, uint8_t* entries) {
  // A spare vector of zeros feeds the last vector's shift.
  Vector basis[kMaxVectors + 1];
  loadGenerator(generator, parityCount, vectors, basis);
  const TimesY y = timesYOf(field);
  const int32_t last = step - 1;
  const std::size_t block = blockBytes(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(basis[0]))) & 0xFFu;
      for (int32_t i = 0; i < vectors; ++i) {
        const uint8_t* own = entries + static_cast<std::size_t>(i) * block;
        basis[i] = shiftDown<1>(basis[i], basis[i + 1]) ^ loadVector(entryOf(own, 2 * last, top & 15u)) ^
                   loadVector(entryOf(own, 2 * last + 1, top >> 4));
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < vectors; ++i) {
      Vector rows[8];
      rows[0] = basis[i];
      for (int32_t b = 1; b < 8; ++b) rows[b] = timesY(rows[b - 1], y);
      uint8_t* own = entries + static_cast<std::size_t>(i) * block;
      storeNibbleTable(own + static_cast<std::size_t>(2 * symbol) * 16 * kWidth, rows);
      storeNibbleTable(own + static_cast<std::size_t>(2 * symbol + 1) * 16 * kWidth, rows + 4);
    }
  }
}

template <int kStep>
uint64_t topSymbols(Vector v) {
  const auto low = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(v)));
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

}  // namespace

void rsParityAvx2(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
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
