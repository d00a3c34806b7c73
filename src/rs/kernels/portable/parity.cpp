// The parity kernel in plain C++ for every machine: the vector kernels'
// layout on 8-byte words. A word's bytes are taken in little-endian order,
// byte 0 lowest, so that shifts move symbols the same way on every machine.
#include <algorithm>
#include <bit>
#include <cstring>

#include "gf/field.hpp"
#include "rs/kernels/portable/portable.hpp"

namespace {

using Word = uint64_t;
constexpr int32_t kWidth = 8;
constexpr int32_t kMaxStride = rsRoundUp(kRsMaxParity, kWidth);
constexpr int32_t kMaxWords = kMaxStride / kWidth;
constexpr Word kLowBits = 0x0101010101010101u;
// The vector kernels' stack for the encoder's tables. Each symbol of a step
// costs the same two reads per word whatever the step, so the smaller step
// this leaves codes of 33 parity symbols and more changes little but the
// loop's overhead; the stack is half the full budget's.
constexpr int32_t kPortableTableBudget = kRsVectorTableBudget;

Word byteSwapped(Word w) {
  Word swapped = 0;
  for (int32_t i = 0; i < kWidth; ++i) swapped |= ((w >> (8 * i)) & 0xFFu) << (8 * (kWidth - 1 - i));
  return swapped;
}

Word loadWord(const uint8_t* bytes) {
  Word w;
  std::memcpy(&w, bytes, sizeof w);
  return std::endian::native == std::endian::little ? w : byteSwapped(w);
}

void storeWord(uint8_t* bytes, Word w) {
  if (std::endian::native != std::endian::little) w = byteSwapped(w);
  std::memcpy(bytes, &w, sizeof w);
}

// Every byte times y at once: each byte's bit m - 1 says whether the
// generating polynomial comes in, and the mask keeps the shift from carrying
// into the next byte.
Word timesY(Word bytes, const GFContext_8u* field) {
  const Word carries = (bytes >> (field->degree - 1)) & kLowBits;
  return ((bytes << 1) & ~kLowBits) ^ (carries * gfTimesYBits(field));
}

// Entry v of a table is the sum of the rows of v's set bits. In Gray code
// order each entry is the one before it plus one row.
void storeNibbleTable(Word* table, const Word rows[4]) {
  Word entry = 0;
  table[0] = entry;
  for (uint32_t i = 1; i < 16; ++i) {
    entry ^= rows[std::countr_zero(i)];
    table[i ^ (i >> 1)] = entry;
  }
}

// The tables are kept word by word: block i holds the i-th word of every
// entry, entry v of table q at 16 q + v words into the block.
std::size_t blockWords(int32_t step) { return static_cast<std::size_t>(2 * step * 16); }

// basis: room for words + 1 words, which the build uses up; the register,
// not yet started, lends it, so that no second register joins the tables
// on the stack.
void buildParityTables(const uint8_t* generator, int32_t parityCount, int32_t step, int32_t words,
                       const GFContext_8u* field, Word* entries, Word* basis) {
  // The generator's low coefficients highest first, as the register holds
  // its coefficients, a word at a time: no copy of the whole register
  // joins the tables on the stack.
  for (int32_t i = 0; i < words; ++i) {
    uint8_t bytes[kWidth] = {};
    for (int32_t j = 0, u = i * kWidth; j < kWidth && u < parityCount; ++j, ++u) {
      bytes[j] = generator[parityCount - 1 - u];
    }
    basis[i] = loadWord(bytes);
  }
  basis[words] = 0;
  const int32_t last = step - 1;
  const std::size_t block = blockWords(step);
  for (int32_t s = 0; s < step; ++s) {
    if (s > 0) {
      // x^(G+s) = x * x^(G+s-1): the top coefficient c leaves the register
      // and comes back as c * (x^G mod g), read from the tables of the last
      // symbol, which were built first.
      const uint32_t top = basis[0] & 0xFFu;
      for (int32_t i = 0; i < words; ++i) {
        const Word* own = entries + static_cast<std::size_t>(i) * block;
        basis[i] = (basis[i] >> 8) ^ (basis[i + 1] << 56) ^ own[(2 * last) * 16 + (top & 15u)] ^
                   own[(2 * last + 1) * 16 + (top >> 4)];
      }
    }
    // basis = x^(G+s) mod g, the weight of the chunk's symbol step - 1 - s.
    const int32_t symbol = last - s;
    for (int32_t i = 0; i < words; ++i) {
      Word rows[8];
      rows[0] = basis[i];
      for (int32_t b = 1; b < 8; ++b) rows[b] = timesY(rows[b - 1], field);
      Word* own = entries + static_cast<std::size_t>(i) * block;
      storeNibbleTable(own + (2 * symbol) * 16, rows);
      storeNibbleTable(own + (2 * symbol + 1) * 16, rows + 4);
    }
  }
}

// The register moved kStep bytes towards its top, next's first bytes coming
// in at the bottom.
template <int kStep>
Word shiftDown(Word w, Word next) {
  if constexpr (kStep == kWidth) {
    return next;
  } else {
    return (w >> (8 * kStep)) | (next << (8 * (kWidth - kStep)));
  }
}

template <int kStep>
Word topSymbols(Word w) {
  if constexpr (kStep == kWidth) {
    return w;
  } else {
    return w & ((Word{1} << (8 * kStep)) - 1);
  }
}

// kStep bytes as one little-endian word: a load of that width, which the
// compiler does not make of kStep byte loads on its own.
template <int kStep>
Word littleEndianAt(const uint8_t* bytes) {
  if constexpr (kStep == kWidth) {
    return loadWord(bytes);
  } else if constexpr (kStep == 4) {
    uint32_t w;
    std::memcpy(&w, bytes, sizeof w);
    if constexpr (std::endian::native != std::endian::little) {
      w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    }
    return w;
  } else {
    Word chunk = 0;
    for (int32_t j = 0; j < kStep; ++j) chunk |= Word{bytes[j]} << (8 * j);
    return chunk;
  }
}

// The chunk of kStep symbols from start, with zeros before the message.
template <int kStep>
Word chunkAt(const uint8_t* symbols, int32_t start) {
  if (start >= 0) return littleEndianAt<kStep>(symbols + start);
  Word chunk = 0;
  for (int32_t j = -start; j < kStep; ++j) chunk |= Word{symbols[start + j]} << (8 * j);
  return chunk;
}

template <int kStep>
int32_t firstStart(int32_t length) {
  return -((kStep - length % kStep) % kStep);
}

// The chunk's symbol j meets register byte j; their sum, half by half,
// picks the tables' entries, whose sum is the register's change.
template <int kStep>
Word changeOf(const Word* own, Word sum) {
  // Four partial sums keep the reads from waiting on one another.
  Word partial[4] = {};
#pragma GCC unroll 16
  for (int32_t half = 0; half < 2 * kStep; ++half) {
    partial[half % 4] ^= own[half * 16 + ((sum >> (4 * half)) & 15u)];
  }
  return (partial[0] ^ partial[1]) ^ (partial[2] ^ partial[3]);
}

// A register of one word, which codes of up to 8 parity symbols have,
// stays in a machine register.
template <int kStep>
Word runParityOneWord(const uint8_t* symbols, int32_t length, const Word* entries) {
  Word reg = 0;
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const Word sum = topSymbols<kStep>(reg) ^ chunkAt<kStep>(symbols, start);
    reg = shiftDown<kStep>(reg, 0) ^ changeOf<kStep>(entries, sum);
  }
  return reg;
}

template <int kStep>
void runParity(const uint8_t* symbols, int32_t length, int32_t words, const Word* entries, Word* reg) {
  if (words == 1) {
    reg[0] = runParityOneWord<kStep>(symbols, length, entries);
    return;
  }
  for (int32_t i = 0; i <= words; ++i) reg[i] = 0;
  const std::size_t block = blockWords(kStep);
  for (int32_t start = firstStart<kStep>(length); start < length; start += kStep) {
    const Word sum = topSymbols<kStep>(reg[0]) ^ chunkAt<kStep>(symbols, start);
    // Word i takes its bottom bytes from word i + 1 before that one changes.
    for (int32_t i = 0; i < words; ++i) {
      reg[i] = shiftDown<kStep>(reg[i], reg[i + 1]) ^
               changeOf<kStep>(entries + static_cast<std::size_t>(i) * block, sum);
    }
  }
}

template <int32_t kBudget>
void parityWithin(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  const int32_t words = rsRoundUp(parityCount, kWidth) / kWidth;
  // Steps of 8 symbols pay for registers of one or two words, whose steps
  // wait on their table reads: from four words on, the tables of 8 symbols
  // cost more to build than their fewer steps save.
  const int32_t widest = rsParityStep(words * kWidth, length, kBudget);
  const int32_t step = words <= 2 ? widest : std::min(4, widest);
  Word entries[kBudget / kWidth];
  // One spare word of zeros feeds the last word's shift.
  Word reg[kMaxWords + 1];
  buildParityTables(generator, parityCount, step, words, field, entries, reg);
  if (step == 8) runParity<8>(symbols, length, words, entries, reg);
  if (step == 4) runParity<4>(symbols, length, words, entries, reg);
  if (step == 2) runParity<2>(symbols, length, words, entries, reg);
  if (step == 1) runParity<1>(symbols, length, words, entries, reg);
  // Word by word, the last cut to the parity count.
  for (int32_t i = 0; i < words; ++i) {
    uint8_t bytes[kWidth];
    storeWord(bytes, reg[i]);
    std::memcpy(parity + i * kWidth, bytes,
                static_cast<std::size_t>(std::min(kWidth, parityCount - i * kWidth)));
  }
}

// ---- Fields of at most 16 elements ----------------------------------------

// A polynomial over such a field in one word, coefficient j in bits 4 j ..
// 4 j + 3: the register of every code of such a field, n - k <= 14, fits
// with room for the coefficient shifted out.
using Nibbles = uint64_t;
constexpr uint32_t kNibbleFieldOrder = 16;
constexpr int32_t kNibbleMaxParity = 14;
constexpr Nibbles kNibbleLowBits = 0x1111111111111111u;

bool fitsNibbles(const GFContext_8u* field, int32_t parityCount) {
  return field->order <= kNibbleFieldOrder && parityCount <= kNibbleMaxParity;
}

// Every coefficient times y at once: each one's bit m - 1 says whether the
// generating polynomial comes in, and the mask drops the bit each shift
// carries into the coefficient above or past the element's bits.
Nibbles nibblesTimesY(Nibbles w, const GFContext_8u* field) {
  const uint32_t elementBits = field->order - 1;
  const Nibbles carries = (w >> (field->degree - 1)) & kNibbleLowBits;
  const Nibbles kept = kNibbleLowBits * (elementBits & ~1u);
  return ((w << 1) & kept) ^ (carries * (field->polyBits & elementBits));
}

// M x^(n-k) mod g for a field of at most 16 elements, one symbol a step on
// the register of 4-bit coefficients: its table of 16 entries costs less to
// build than one of the byte tables above. Each step the symbol meets the
// register's top coefficient, and their sum returns as its multiple of
// g - x^(n-k).
void nibbleParity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                  const GFContext_8u* field, uint8_t* parity) {
  Nibbles lowTerms = 0;
  for (int32_t j = 0; j < parityCount; ++j) lowTerms |= Nibbles{generator[j] & 15u} << (4 * j);
  // Entry v of the table is the sum of lowTerms times the powers of y of
  // v's set bits.
  Nibbles rows[4];
  rows[0] = lowTerms;
  for (int32_t b = 1; b < 4; ++b) rows[b] = nibblesTimesY(rows[b - 1], field);
  Nibbles multiples[16];
  storeNibbleTable(multiples, rows);
  const int32_t top = 4 * (parityCount - 1);
  const Nibbles kept = (Nibbles{1} << (4 * parityCount)) - 1;
  Nibbles reg = 0;
  for (int32_t j = 0; j < length; ++j) {
    const uint32_t sum = static_cast<uint32_t>(reg >> top) ^ symbols[j];
    reg = ((reg << 4) & kept) ^ multiples[sum & 15u];
  }
  for (int32_t u = 0; u < parityCount; ++u) {
    parity[u] = static_cast<uint8_t>((reg >> (4 * (parityCount - 1 - u))) & 15u);
  }
}

}  // namespace

// Both entry points start on a 64-byte boundary, so that where their
// loops fall against the cache lines does not move with the size of the
// code linked before them: such a shift alone made the portable decoders'
// clean RS(255,191) word, whose remainder this file takes, 14 % slower.
[[gnu::aligned(64)]] void portable::parity(const uint8_t* symbols, int32_t length, const uint8_t* generator,
                                           int32_t parityCount, const GFContext_8u* field, uint8_t* parity) {
  if (fitsNibbles(field, parityCount)) {
    nibbleParity(symbols, length, generator, parityCount, field, parity);
    return;
  }
  parityWithin<kPortableTableBudget>(symbols, length, generator, parityCount, field, parity);
}

[[gnu::aligned(64)]] void portable::parityCompact(const uint8_t* symbols, int32_t length,
                                                  const uint8_t* generator, int32_t parityCount,
                                                  const GFContext_8u* field, uint8_t* parity) {
  parityWithin<kRsCompactTableBudget>(symbols, length, generator, parityCount, field, parity);
}
