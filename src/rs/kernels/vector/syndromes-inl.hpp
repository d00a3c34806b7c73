// The first decoding step: the syndromes, the received word's values at the
// n - k roots, by chunks of 16 symbols, by parts of the word in turn, or for
// many roots of GF(2^8) by classes of roots that share their products.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// r^(2^k): 2^k times the logarithm, folded modulo 2^m - 1 (2^m = 1
// there), without a division.
uint8_t powerOfTwoPower(uint32_t r, int32_t k, const GFContext_8u* field) {
  const uint32_t mask = field->order - 1;
  r &= mask;
  if (r == 0) return 0;
  uint32_t log = logOf(field, r) << k;
  while (log > mask) log = (log & mask) + (log >> field->degree);
  return gfExpTable(field)[log == mask ? 0 : log];
}

uint8_t sixteenthPower(uint32_t r, const GFContext_8u* field) { return powerOfTwoPower(r, 4, field); }

// The lookup tables of c times a, from those of c: every entry times a.
Product advanced(const Product& tables, const Product& byA) {
  return {times(tables.low, byA), times(tables.high, byA)};
}

// The lookup tables of elements[stride h] in 16-byte part h.
Product productPerPart(const ProductRows& rows, const uint8_t* elements, int32_t stride = 16) {
  Vector low[kParts];
  Vector high[kParts];
  for (int32_t h = 0; h < kParts; ++h) {
    const Product part = productBy(rows, elements[stride * h]);
    low[h] = part.low;
    high[h] = part.high;
  }
  return {joinParts(low), joinParts(high)};
}

// Every part's 16 x 16 byte block transposed: afterwards byte r of row c is
// what byte c of row r was. Four rounds interleave ever wider units.
inline void transposeParts(Vector x[16]) {
  Vector y[16];
  for (int32_t k = 0; k < 8; ++k) {
    y[2 * k] = interleaveLow<8>(x[2 * k], x[2 * k + 1]);
    y[2 * k + 1] = interleaveHigh<8>(x[2 * k], x[2 * k + 1]);
  }
  Vector z[16];
  for (int32_t j = 0; j < 4; ++j) {
    for (int32_t h = 0; h < 2; ++h) {
      z[4 * j + 2 * h] = interleaveLow<16>(y[4 * j + h], y[4 * j + 2 + h]);
      z[4 * j + 2 * h + 1] = interleaveHigh<16>(y[4 * j + h], y[4 * j + 2 + h]);
    }
  }
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t s = 0; s < 4; ++s) {
      y[8 * j + 2 * s] = interleaveLow<32>(z[8 * j + s], z[8 * j + 4 + s]);
      y[8 * j + 2 * s + 1] = interleaveHigh<32>(z[8 * j + s], z[8 * j + 4 + s]);
    }
  }
  for (int32_t t = 0; t < 8; ++t) {
    x[2 * t] = interleaveLow<64>(y[t], y[8 + t]);
    x[2 * t + 1] = interleaveHigh<64>(y[t], y[8 + t]);
  }
}

// Horner over 16-symbol chunks for 16 syndromes per part: lane l of
// sums[p] gathers the symbols at offset l of every chunk, each chunk
// weighted by root^16 against the next. Row p of part h holds root 16 h + p
// of the block, whose 16th power is that of row 0 times alpha^(16 p).
constexpr int32_t kGroup = 4;

void chunkSums(const uint8_t* head, const uint8_t* rest, int32_t chunks, Product tables, const Product& step,
               int32_t rows, Vector sums[16]) {
  for (int32_t p = 0; p < 16; p += kGroup) {
    Product by[kGroup];
    Vector acc[kGroup];
    for (int32_t q = 0; q < kGroup; ++q) {
      by[q] = tables;
      tables = advanced(tables, step);
      acc[q] = broadcast16(head);
    }
    if (p < rows) {
      for (int32_t c = 1; c < chunks; ++c) {
        const Vector chunk = broadcast16(rest + (c - 1) * kChunk);
        for (int32_t q = 0; q < kGroup; ++q) acc[q] = times(acc[q], by[q]) ^ chunk;
      }
    }
    for (int32_t q = 0; q < kGroup; ++q) sums[p + q] = acc[q];
  }
}

// Up to kGroup syndromes, kParts to a vector, one in each 16-byte part:
// lane l of a part gathers the chunks' symbols at offset l as in chunkSums;
// then the part's lanes are folded in halves, the lower half weighted by
// r^8, r^4, r^2 and r in turn, which leaves sum_l lane_l r^(15-l) in the
// part's first lane without the transposition. The halves meet through a
// rotation of each part by a table lookup, which no lane crosses.
constexpr int32_t kFewVectors = kGroup / kParts;

void fewSyndromes(const uint8_t* head, const uint8_t* rest, int32_t chunks, const uint8_t* roots,
                  int32_t count, const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  // The same rotation in every part.
  alignas(16) static constexpr uint8_t kRotations[4][16] = {
      {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
      {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3},
      {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}};
  // by[k][v]: the tables of r^(2^(4-k)) for the roots of vector v, each
  // the square of the next: every entry of r's tables times r. No
  // logarithm is taken, and no scalar product waits on another.
  const uint32_t mask = gfElementMask(field);
  uint8_t firstPowers[kGroup];
  for (int32_t q = 0; q < kGroup; ++q) firstPowers[q] = static_cast<uint8_t>(q < count ? roots[q] & mask : 0);
  Product by[5][kFewVectors];
  Product byPair[kFewVectors];
  for (int32_t v = 0; v < kFewVectors; ++v) {
    by[4][v] = productPerPart(rows, firstPowers + v * kParts, 1);
    for (int32_t k = 3; k >= 0; --k) by[k][v] = advanced(by[k + 1][v], by[k + 1][v]);
    byPair[v] = advanced(by[0][v], by[0][v]);
  }
  // Two chains over the chunks in pairs, each weighted by r^32 against the
  // next, so that each waits on half as many products; a zero chunk first
  // makes the count even. Then the earlier chunks of the pairs take r^16.
  const int32_t lead = chunks % 2;
  Vector earlier[kFewVectors];
  Vector later[kFewVectors];
  for (int32_t v = 0; v < kFewVectors; ++v) {
    earlier[v] = lead == 1 ? zero() : broadcast16(head);
    later[v] = lead == 1 ? broadcast16(head) : broadcast16(rest);
  }
  for (int32_t c = 2 - lead; c + 1 < chunks; c += 2) {
    const Vector first = broadcast16(rest + (c - 1) * kChunk);
    const Vector second = broadcast16(rest + c * kChunk);
    for (int32_t v = 0; v < kFewVectors; ++v) {
      earlier[v] = times(earlier[v], byPair[v]) ^ first;
      later[v] = times(later[v], byPair[v]) ^ second;
    }
  }
  Vector acc[kFewVectors];
  for (int32_t v = 0; v < kFewVectors; ++v) acc[v] = times(earlier[v], by[0][v]) ^ later[v];
  for (int32_t v = 0; v * kParts < count; ++v) {
    Vector x = acc[v];
    for (int32_t k = 1; k <= 4; ++k) {
      x = times(x, by[k][v]) ^ lookup(x, broadcast16(kRotations[k - 1]));
    }
    alignas(kWidth) uint8_t sums[kWidth];
    storeVector(sums, x);
    for (int32_t h = 0; h < kParts && v * kParts + h < count; ++h) out[v * kParts + h] = sums[16 * h];
  }
}

// Up to 16 syndromes with every part busy: the parts take the chunks in
// turn, part h those whose distance from the last is kParts - 1 - h modulo
// kParts, so that each step loads a whole vector and weighs by y^kParts
// (y = root^16). Leading zero chunks make the count a multiple of kParts.
// Row p of every part holds root p; after the lanes' Horner, part h still
// owes the factor y^(kParts - 1 - h), and the parts' values are summed.
void syndromesInTurn(const uint8_t* head, const uint8_t* rest, int32_t chunks, const uint8_t* roots,
                     int32_t count, const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  const int32_t lead = (kParts - chunks % kParts) % kParts;
  alignas(kWidth) uint8_t first[kWidth] = {};
  std::memcpy(first + lead * kChunk, head, kChunk);
  const int32_t fromRest = (kParts - 1 - lead) * kChunk;
  std::memcpy(first + (lead + 1) * kChunk, rest, static_cast<std::size_t>(fromRest));
  const uint8_t* next = rest + fromRest;
  const int32_t steps = (chunks + lead) / kParts - 1;

  const uint32_t groupOrder = field->order - 1;
  const uint32_t stepLog = (kChunk * kParts) % groupOrder;
  const Product step = productBy(rows, gfExpTable(field)[stepLog]);
  const uint32_t firstLog = logOf(field, roots[0]);
  Product tables = productBy(rows, gfExpTable(field)[reducedModOrder(firstLog * stepLog, field)]);
  Vector sums[16];
  for (int32_t p = 0; p < 16; p += kGroup) {
    Product by[kGroup];
    Vector acc[kGroup];
    for (int32_t q = 0; q < kGroup; ++q) {
      by[q] = tables;
      tables = advanced(tables, step);
      acc[q] = loadVector(first);
    }
    if (p < count) {
      for (int32_t c = 0; c < steps; ++c) {
        const Vector chunk = loadVector(next + c * kWidth);
        for (int32_t q = 0; q < kGroup; ++q) acc[q] = times(acc[q], by[q]) ^ chunk;
      }
    }
    for (int32_t q = 0; q < kGroup; ++q) sums[p + q] = acc[q];
  }
  transposeParts(sums);

  alignas(kWidth) uint8_t points[kWidth] = {};
  alignas(kWidth) uint8_t owed[kWidth] = {};
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t log = logOf(field, roots[i]);
    for (int32_t h = 0; h < kParts; ++h) {
      points[16 * h + i] = roots[i];
      const uint32_t owedLog = (kChunk * (kParts - 1 - h)) % groupOrder;
      owed[16 * h + i] = gfExpTable(field)[reducedModOrder(log * owedLog, field)];
    }
  }
  const TimesY y = timesYOf(field);
  const LaneMultiples by = laneMultiplesOf(loadVector(points), y);
  Vector s = sums[0];
  for (int32_t l = 1; l < 16; ++l) s = timesLanes(s, by) ^ sums[l];
  s = timesLanes(s, laneMultiplesOf(loadVector(owed), y));
  alignas(kWidth) uint8_t values[kWidth];
  storeVector(values, s);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t sum = 0;
    for (int32_t h = 0; h < kParts; ++h) sum = static_cast<uint8_t>(sum ^ values[16 * h + i]);
    out[i] = sum;
  }
}

// Many syndromes in GF(2^8), where every nonzero element's 255th power is
// 1: roots i and i + 17 of a run have the same 15th power, so that the
// word's remainder modulo x^15 - r^15, all that its value at r needs, serves
// every root of its class i mod 17. Lane l of a class's sums gathers the
// symbols at offset l of every 15-symbol chunk, each chunk weighted by r^15
// against the next; lane 15 holds the next chunk's first symbol and is never
// read. Class j lies in part j % kParts of row j / kParts.
constexpr int32_t kClassChunk = 15;
constexpr int32_t kClasses = 17;
constexpr int32_t kClassRows = (kClasses + kParts - 1) / kParts;
constexpr int32_t kClassBlocks = (kClassRows + 15) / 16;

// For the roots from base on, base % 17 = firstClass: byte t of
// bytes[firstClass][b][g] is the lane within its part where the sums of
// block b, part p taken from part p ^ g, hold the class of root base + t,
// or 0x80 (a lookup's 0) where they do not.
struct ClassPicks {
  uint8_t bytes[kClasses][kClassBlocks][kParts][kWidth];
};

constexpr ClassPicks classPicksOf() {
  ClassPicks picks{};
  for (int32_t firstClass = 0; firstClass < kClasses; ++firstClass) {
    for (int32_t t = 0; t < kWidth; ++t) {
      const int32_t j = (firstClass + t) % kClasses;
      const int32_t row = j / kParts;
      const int32_t sourcePart = j % kParts;
      for (int32_t b = 0; b < kClassBlocks; ++b) {
        for (int32_t g = 0; g < kParts; ++g) {
          const bool holds = row / 16 == b && sourcePart == ((t / 16) ^ g);
          picks.bytes[firstClass][b][g][t] = static_cast<uint8_t>(holds ? row % 16 : 0x80);
        }
      }
    }
  }
  return picks;
}

alignas(32) constexpr ClassPicks kClassPicks = classPicksOf();

// Horner over the 15-symbol chunks for kRows classes' rows, each chained
// from the last by step, from tables on: chunk c of 1 .. chunks - 1 from
// rest, the last from its copy, which keeps the 16-symbol loads inside the
// word.
template <int32_t kRows>
void classGroupSums(const uint8_t* head, const uint8_t* rest, const uint8_t* last, int32_t chunks,
                    Product& tables, const Product& step, Vector* sums) {
  Product by[kRows];
  Vector acc[kRows];
  for (int32_t q = 0; q < kRows; ++q) {
    by[q] = tables;
    tables = advanced(tables, step);
    acc[q] = broadcast16(head);
  }
  for (int32_t c = 1; c + 1 < chunks; ++c) {
    const Vector chunk = broadcast16(rest + (c - 1) * kClassChunk);
    for (int32_t q = 0; q < kRows; ++q) acc[q] = times(acc[q], by[q]) ^ chunk;
  }
  if (chunks > 1) {
    const Vector chunk = broadcast16(last);
    for (int32_t q = 0; q < kRows; ++q) acc[q] = times(acc[q], by[q]) ^ chunk;
  }
  for (int32_t q = 0; q < kRows; ++q) sums[q] = acc[q];
}

// The sums at offset l of the classes of the roots from base on, one root
// to a lane.
Vector pickedSums(const Vector sums[kClassBlocks][16], int32_t l, int32_t firstClass) {
  Vector picked = zero();
  for (int32_t b = 0; b < kClassBlocks; ++b) {
    for (int32_t g = 0; g < kParts; ++g) {
      const Vector source = partsExchanged(sums[b][l], g);
      picked = picked ^ lookup(source, loadVector(kClassPicks.bytes[firstClass][b][g]));
    }
  }
  return picked;
}

// The first here roots into points, the lanes past them 0; a whole vector
// of roots straight, so that no call copies them.
void takeRoots(const uint8_t* roots, int32_t here, uint8_t* points) {
  if (here == kWidth) {
    storeVector(points, loadVector(roots));
  } else {
    storeVector(points, zero());
    std::memcpy(points, roots, static_cast<std::size_t>(here));
  }
}

// The first here lanes of s, and nothing past them.
void storeSyndromes(Vector s, int32_t here, uint8_t* out) {
  if (here == kWidth) {
    storeVector(out, s);
  } else {
    alignas(kWidth) uint8_t values[kWidth];
    storeVector(values, s);
    std::memcpy(out, values, static_cast<std::size_t>(here));
  }
}

// S_i for count > 16 roots in GF(2^8), every class taken.
void syndromesByClasses(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                        const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  const int32_t chunks = (n + kClassChunk - 1) / kClassChunk;
  const int32_t first = n - (chunks - 1) * kClassChunk;
  alignas(kChunk) uint8_t head[kChunk] = {};
  std::memcpy(head + kClassChunk - first, word, static_cast<std::size_t>(first));
  alignas(kChunk) uint8_t last[kChunk] = {};
  if (chunks > 1) std::memcpy(last, word + n - kClassChunk, kClassChunk);

  // Row p's part h holds class kParts p + h, whose 15th power is r_0^15
  // alpha^(15 (kParts p + h)).
  const uint32_t firstLog = logOf(field, roots[0]);
  uint8_t firstPowers[kParts];
  for (int32_t h = 0; h < kParts; ++h) {
    firstPowers[h] =
        gfExpTable(field)[reducedModOrder(kClassChunk * (firstLog + static_cast<uint32_t>(h)), field)];
  }
  Product tables = productPerPart(rows, firstPowers, 1);
  const Product step = productBy(rows, gfExpTable(field)[kClassChunk * kParts]);
  // Rows in groups, so that the Horner steps of a group overlap; the rows
  // past the classes stay zero for the transposition, which reads them.
  Vector sums[kClassBlocks][16] = {};
  Vector* row = sums[0];
  int32_t p = 0;
  for (; p + kGroup <= kClassRows; p += kGroup) {
    classGroupSums<kGroup>(head, word + first, last, chunks, tables, step, row + p);
  }
  for (; p < kClassRows; ++p) classGroupSums<1>(head, word + first, last, chunks, tables, step, row + p);
  for (int32_t b = 0; b < kClassBlocks; ++b) transposeParts(sums[b]);

  const TimesY y = timesYOf(field);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t points[kWidth];
    takeRoots(roots + base, here, points);
    const LaneMultiples by = laneMultiplesOf(loadVector(points), y);
    const int32_t firstClass = base % kClasses;
    Vector s = pickedSums(sums, 0, firstClass);
    for (int32_t l = 1; l < kClassChunk; ++l) s = timesLanes(s, by) ^ pickedSums(sums, l, firstClass);
    storeSyndromes(s, here, out + base);
  }
}

}  // namespace

void syndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count, const GFContext_8u* field,
               const RsProductRows& rows, uint8_t* out) {
  if (count > 16 && field->order == 256) return syndromesByClasses(word, n, roots, count, field, rows, out);
  // Leading zeros make the first chunk whole.
  const int32_t chunks = (n + kChunk - 1) / kChunk;
  const int32_t first = n - (chunks - 1) * kChunk;
  // A whole first chunk is read in place.
  alignas(kChunk) uint8_t padded[kChunk] = {};
  const uint8_t* head = word;
  if (first < kChunk) {
    std::memcpy(padded + kChunk - first, word, static_cast<std::size_t>(first));
    head = padded;
  }
  if (count <= kGroup) return fewSyndromes(head, word + first, chunks, roots, count, field, rows, out);
  if (kParts > 1 && count <= 16) {
    return syndromesInTurn(head, word + first, chunks, roots, count, field, rows, out);
  }
  const TimesY y = timesYOf(field);
  const Product step = productBy(rows, gfExpTable(field)[16 % (field->order - 1)]);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t points[kWidth];
    takeRoots(roots + base, here, points);
    uint8_t sixteenths[kWidth] = {};
    for (int32_t h = 0; h < kParts; ++h) sixteenths[16 * h] = sixteenthPower(points[16 * h], field);
    Vector sums[16];
    chunkSums(head, word + first, chunks, productPerPart(rows, sixteenths), step, std::min(here, 16), sums);
    // Now byte i of sums[l] is syndrome i's sum at chunk offset l, whose
    // symbols stand 15 - l places above the chunk's last.
    transposeParts(sums);
    const LaneMultiples by = laneMultiplesOf(loadVector(points), y);
    Vector s = sums[0];
    for (int32_t l = 1; l < 16; ++l) s = timesLanes(s, by) ^ sums[l];
    storeSyndromes(s, here, out + base);
  }
}
