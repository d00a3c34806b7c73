// The decoding kernels and the decoders on them, written once for any
// vector width: syndromes, erasure factors, the Berlekamp-Massey and
// Euclidean iterations, the root search and polynomial values at many
// points. An instruction set's decoding file includes this inside its
// namespace and target region, after its header (vector_ops.hpp and the
// primitives shiftUpOne, shiftDown, zeroBytes, firstByte, secondByte, joinParts,
// swappedParts, interleaveLow and interleaveHigh) and <algorithm>, so that every function
// here is compiled for that set. It defines what vector_entries.hpp
// declares.
//
// The decoders give exactly the plain decoders' results. They never write
// the scratch buffer: syndromes, locators and positions live on the stack,
// and the codeword changes only once the whole correction has passed every
// check. No include guard: each decoding file takes its own copy.

namespace {

constexpr int32_t kChunk = 16;
constexpr int32_t kParts = kWidth / 16;
// Bit i for every byte i of a vector.
constexpr uint32_t kAllBytes = kWidth == 32 ? 0xFFFFFFFFu : (uint32_t{1} << kWidth) - 1;

int32_t vectorsFor(int32_t bytes) { return (bytes + kWidth - 1) / kWidth; }

// The bytes a kernel works on for a code with parityCount parity symbols.
int32_t bytesInUse(int32_t parityCount) { return vectorsFor(parityCount + 2) * kWidth; }

// The register loops below are instantiated for these vector counts: the
// power of two at least vectors, up to kMaxVectors.
constexpr int32_t roundedVectors(int32_t vectors) {
  int32_t rounded = 1;
  while (rounded < vectors && rounded < kMaxVectors) rounded *= 2;
  return rounded;
}

// x mod 2^m - 1 for x below 2^(2m+1), folding with 2^m = 1: no division.
uint32_t reducedModOrder(uint32_t x, const GFContext_8u* field) {
  const int32_t m = field->degree;
  const uint32_t mask = field->order - 1;
  x = (x & mask) + (x >> m);
  x = (x & mask) + (x >> m);
  return x >= mask ? x - mask : x;
}

// The logarithm of a nonzero element. The masks keep bytes that are not
// elements, and table bytes a caller changed, inside the tables.
uint32_t logOf(const GFContext_8u* field, uint32_t a) {
  const uint32_t mask = gfElementMask(field);
  return gfLogTable(field)[a & mask] & mask;
}

// ---- Syndromes ----------------------------------------------------------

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
  alignas(32) static constexpr uint8_t kRotations[4][32] = {
      {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7,
       8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
      {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3,
       4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3},
      {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1,
       2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0,
       1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}};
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
      x = times(x, by[k][v]) ^ lookup(x, loadVector(kRotations[k - 1]));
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
// block b, their parts swapped g times, hold the class of root base + t,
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
      const Vector source = g == 0 ? sums[b][l] : swappedParts(sums[b][l]);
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

// ---- Polynomials in kRsPolyBytes bytes -----------------------------------

void addScaled(uint8_t* target, const uint8_t* source, const Product& by, int32_t vectors) {
  for (int32_t v = 0; v < vectors; ++v) {
    storeVector(target + v * kWidth,
                loadVector(target + v * kWidth) ^ times(loadVector(source + v * kWidth), by));
  }
}

// A vector whose first kept bytes are 0xFF and the rest 0, for kept from 0
// to kWidth.
Vector firstBytesMask(int32_t kept) {
  // A vector from byte 32 - j on keeps its first j bytes.
  static constexpr uint8_t kKeep[64] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  static_assert(kWidth <= 32);
  return loadVector(kKeep + 32 - kept);
}

// Zeros from coefficient from through coefficient through of p, which is
// aligned to the vectors, by whole vectors: the vector loads that follow
// then take their bytes straight from these stores, where byte stores would
// make them wait for memory.
void clearRange(uint8_t* p, int32_t from, int32_t through) {
  for (int32_t v = from / kWidth; v <= through / kWidth; ++v) {
    const int32_t kept = std::clamp(from - v * kWidth, 0, kWidth);
    storeVector(p + v * kWidth, bitAnd(loadVector(p + v * kWidth), firstBytesMask(kept)));
  }
}

// Zeros from degree + 1 to the end of the bytes in use, for p aligned to
// the vectors.
void clearAbove(uint8_t* p, int32_t degree, int32_t used) { clearRange(p, degree + 1, used - 1); }

// Whole vectors of zeros or copies, inline where the library's calls would
// cost more than the few stores of these short polynomials.
void zeroVectors(uint8_t* p, int32_t bytes) {
  for (int32_t i = 0; i < bytes; i += kWidth) storeVector(p + i, zero());
}

void copyVectors(uint8_t* target, const uint8_t* source, int32_t bytes) {
  for (int32_t i = 0; i < bytes; i += kWidth) storeVector(target + i, loadVector(source + i));
}

// The products below keep the polynomial in registers for up to this many
// vectors, and go through memory past them.
constexpr int32_t kRegisterVectors = 4;

// out = a b over kVectors vectors (0: vectors of them, through memory).
template <int32_t kVectors>
void productInVectors(const uint8_t* a, int32_t degree, const uint8_t* b, int32_t vectors,
                      const ProductRows& rows, uint8_t* out) {
  if constexpr (kVectors == 0) {
    zeroVectors(out, vectors * kWidth);
    for (int32_t j = 0; j <= degree; ++j) {
      if (a[j] != 0) addScaled(out, b - j, productBy(rows, a[j]), vectors);
    }
  } else {
    Vector sum[kVectors];
    for (Vector& v : sum) v = zero();
    for (int32_t j = 0; j <= degree; ++j) {
      if (a[j] == 0) continue;
      const Product by = productBy(rows, a[j]);
      for (int32_t v = 0; v < kVectors; ++v) sum[v] = sum[v] ^ times(loadVector(b - j + v * kWidth), by);
    }
    for (int32_t v = 0; v < kVectors; ++v) storeVector(out + v * kWidth, sum[v]);
  }
}

// out = a b mod x^(parityCount+1), a of degree at most degree; b follows
// bytesInUse(parityCount) zeros in its storage, so x^j b starts j bytes
// before it.
void productTruncated(const uint8_t* a, int32_t degree, const uint8_t* b, int32_t parityCount,
                      const ProductRows& rows, uint8_t* out) {
  const int32_t used = bytesInUse(parityCount);
  const int32_t vectors = used / kWidth;
  static_assert(kRegisterVectors == 4);
  if (vectors == 1) {
    productInVectors<1>(a, degree, b, vectors, rows, out);
  } else if (vectors == 2) {
    productInVectors<2>(a, degree, b, vectors, rows, out);
  } else if (vectors == 3) {
    productInVectors<3>(a, degree, b, vectors, rows, out);
  } else if (vectors == 4) {
    productInVectors<4>(a, degree, b, vectors, rows, out);
  } else {
    productInVectors<0>(a, degree, b, vectors, rows, out);
  }
  clearAbove(out, parityCount, used);
}

// poly times (1 + X_p x) for the listed positions through memory, over
// vectors vectors.
void erasureFactorsInMemory(uint8_t* poly, int32_t vectors, const int32_t* erasures, int32_t erasureCount,
                            int32_t n, const GFContext_8u* field, const RsProductRows& rows) {
  for (int32_t l = 0; l < erasureCount; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    // p_i += X p_(i-1): vector v takes the top byte of vector v - 1 as it
    // was before this factor.
    Vector previous = zero();
    for (int32_t v = 0; v < vectors; ++v) {
      const Vector current = loadVector(poly + v * kWidth);
      storeVector(poly + v * kWidth, current ^ times(shiftUpOne(current, previous), by));
      previous = current;
    }
  }
}

// poly times (1 + X_p x) for the listed positions in kVectors registers,
// which hold the coefficients from 0, or where kAfterConstant those from
// 1: the factors keep the constant term, which a splat then brings into
// the first register's moves, so that a code with kWidth parity symbols
// takes one register where coefficients from 0 would take two.
template <int32_t kVectors, bool kAfterConstant>
void erasureFactorsInRegisters(uint8_t* poly, const int32_t* erasures, int32_t erasureCount, int32_t n,
                               const GFContext_8u* field, const RsProductRows& rows) {
  uint8_t* const first = poly + (kAfterConstant ? 1 : 0);
  const Vector incoming = kAfterConstant ? splat(poly[0]) : zero();
  Vector p[kVectors];
  for (int32_t v = 0; v < kVectors; ++v) p[v] = loadVector(first + v * kWidth);
  // Each factor raises the degree by one, so while the product's degree
  // stays within the first register the ones above it hold zeros and only
  // the first takes the factor.
  // The degree is read from the registers' bytes alone: those past them
  // may never have been written. With the coefficients from 1, a
  // polynomial of degree 0 counts as degree 1, which leaves one factor
  // fewer in the first register and the product the same.
  int32_t inFirst = 0;
  if constexpr (kVectors > 1) {
    const int32_t firstTop = kAfterConstant ? kWidth : kWidth - 1;
    const int32_t degree = (kAfterConstant ? 1 : 0) + degreeOf(first, kVectors * kWidth - 1);
    inFirst = std::clamp(firstTop - degree, 0, erasureCount);
  }
  for (int32_t l = 0; l < inFirst; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    p[0] = p[0] ^ times(shiftUpOne(p[0], incoming), by);
  }
  for (int32_t l = inFirst; l < erasureCount; ++l) {
    const Product by = productBy(rows, gfExpTable(field)[n - 1 - erasures[l]]);
    // From the top down, so that register v - 1 is still as it was before
    // this factor.
    for (int32_t v = kVectors - 1; v >= 0; --v) {
      p[v] = p[v] ^ times(shiftUpOne(p[v], v > 0 ? p[v - 1] : incoming), by);
    }
  }
  for (int32_t v = 0; v < kVectors; ++v) storeVector(first + v * kWidth, p[v]);
}

// ---- Berlekamp-Massey -----------------------------------------------------

// The iteration with lambda and b in kVectors registers each and the
// shifted discrepancy rows in kRows: d holds the coefficients from r + 1 up
// of lambda t, e those of b t, so the discrepancy is always d's first byte,
// and each round moves d down by one where b moves up. Of t only the
// parityCount - erasureCount coefficients after erasureCount matter, so d
// and e may take fewer vectors than lambda and b. Every update is computed
// and selected, so the rounds take no data-dependent branch.
//
// The rounds divide by no discrepancy: lambda becomes gamma lambda - delta
// x b, with gamma the discrepancy of the last lengthening round and b the
// lambda before it. Each lambda, b and discrepancy is then a nonzero
// multiple of the one the dividing rounds find, with the same lengthening
// rounds, and lambda's constant term is that multiple, so dividing by it
// at the end gives the same locator; the chain from one discrepancy to the
// next holds no logarithm, and the next discrepancy is read before d moves
// down. Returns the final register length.
template <int32_t kVectors, int32_t kRows>
int32_t iterateBerlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                               const GFContext_8u* field, const ProductRows& rows, uint8_t* sigma) {
  alignas(kWidth) static constexpr uint8_t kOne[kWidth] = {1};
  Vector l[kVectors];
  Vector b[kVectors];
  Vector d[kRows];
  Vector e[kRows];
  for (int32_t v = 0; v < kVectors; ++v) {
    l[v] = zero();
    b[v] = zero();
  }
  for (int32_t v = 0; v < kRows; ++v) {
    d[v] = loadVector(t + erasureCount + 1 + v * kWidth);
    e[v] = loadVector(t + erasureCount + v * kWidth);
  }
  // lambda = 1 and b = x.
  l[0] = loadVector(kOne);
  b[0] = shiftUpOne(l[0], zero());
  Product byGamma = productBy(rows, 1);

  int32_t length = erasureCount;
  int32_t p = -1;
  uint32_t delta = firstByte(d[0]);
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    const bool lengthens = (delta != 0) & (length < r - p);
    const Product by = productBy(rows, delta);
    const Vector swap = splat(lengthens ? 0xFFu : 0u);
    for (int32_t v = 0; v < kRows; ++v) {
      const Vector nextD = times(d[v], byGamma) ^ times(e[v], by);
      e[v] = select(swap, d[v], e[v]);
      d[v] = nextD;
    }
    // The next round's discrepancy, byte 1 of d before the move.
    delta = secondByte(d[0]);
    for (int32_t v = 0; v < kVectors; ++v) {
      const Vector nextL = times(l[v], byGamma) ^ times(b[v], by);
      b[v] = select(swap, l[v], b[v]);
      l[v] = nextL;
    }
    byGamma = {select(swap, by.low, byGamma.low), select(swap, by.high, byGamma.high)};
    // Conditional moves rather than branches: whether a round lengthens
    // follows the word.
    const int32_t newLength = r - p;
    p = lengthens ? r - length : p;
    length = lengthens ? newLength : length;
    for (int32_t v = kVectors - 1; v >= 0; --v) b[v] = shiftUpOne(b[v], v > 0 ? b[v - 1] : zero());
    for (int32_t v = 0; v < kRows; ++v) d[v] = shiftDown<1>(d[v], v + 1 < kRows ? d[v + 1] : zero());
  }
  const Product byInverse = productBy(rows, gfInv(field, firstByte(l[0])));
  for (int32_t v = 0; v < kVectors; ++v) storeVector(sigma + v * kWidth, times(l[v], byInverse));
  return length;
}

// The iteration for a power of two of vectors, with d and e in the fewest
// of half as many, as many or twice as many that hold rowVectors.
template <int32_t kVectors>
int32_t iterateBerlekampMasseyOn(int32_t rowVectors, const uint8_t* t, int32_t erasureCount,
                                 int32_t parityCount, const GFContext_8u* field, const ProductRows& rows,
                                 uint8_t* sigma) {
  if constexpr (kVectors > 1) {
    if (rowVectors <= kVectors / 2) {
      return iterateBerlekampMassey<kVectors, kVectors / 2>(t, erasureCount, parityCount, field, rows, sigma);
    }
  }
  if constexpr (2 * kVectors <= kMaxVectors) {
    if (rowVectors > kVectors) {
      return iterateBerlekampMassey<kVectors, 2 * kVectors>(t, erasureCount, parityCount, field, rows, sigma);
    }
  }
  return iterateBerlekampMassey<kVectors, kVectors>(t, erasureCount, parityCount, field, rows, sigma);
}

// The iteration with lambda and b in vectors registers each, a power of two
// up to kMaxVectors.
int32_t iterateBerlekampMasseyIn(int32_t vectors, int32_t rowVectors, const uint8_t* t, int32_t erasureCount,
                                 int32_t parityCount, const GFContext_8u* field, const ProductRows& rows,
                                 uint8_t* sigma) {
  if (vectors == 1)
    return iterateBerlekampMasseyOn<1>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if (vectors == 2)
    return iterateBerlekampMasseyOn<2>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if (vectors == 4)
    return iterateBerlekampMasseyOn<4>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  if constexpr (kMaxVectors == 16) {
    if (vectors == 16)
      return iterateBerlekampMasseyOn<16>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
  }
  return iterateBerlekampMasseyOn<8>(rowVectors, t, erasureCount, parityCount, field, rows, sigma);
}

#include "rs/kernels/vector_few.hpp"

// ---- Root search ----------------------------------------------------------

// The terms of a block of the locator's coefficients are built at once and
// then run over every block of points; the values stay in registers over a
// block of terms.
constexpr int32_t kTermBlock = 16;
constexpr int32_t kPointBlocks = 256 / kWidth;
// Point blocks whose values are kept in registers at once.
constexpr int32_t kValueRegisters = 8;

// values[g] += the terms' values at point block g, for every block of the
// group of kValueRegisters from first; where kMoveOn, terms[i] moves on to
// the next group, and the last group takes no product past its last block.
template <int32_t kBlocks, bool kMoveOn>
void addTermsOverBlocks(Vector* terms, const Product* advance, int32_t termCount, Vector* values) {
  Vector sums[kBlocks];
  for (int32_t g = 0; g < kBlocks; ++g) sums[g] = values[g];
  for (int32_t i = 0; i < termCount; ++i) {
    Vector term = terms[i];
    for (int32_t g = 0; g < kBlocks; ++g) {
      sums[g] = sums[g] ^ term;
      if (kMoveOn || g + 1 < kBlocks) term = times(term, advance[i]);
    }
    if (kMoveOn) terms[i] = term;
  }
  for (int32_t g = 0; g < kBlocks; ++g) values[g] = sums[g];
}

template <int32_t kBlocks>
void addTermsToGroup(Vector* terms, const Product* advance, int32_t termCount, bool last, Vector* values) {
  if (last) return addTermsOverBlocks<kBlocks, false>(terms, advance, termCount, values);
  addTermsOverBlocks<kBlocks, true>(terms, advance, termCount, values);
}

void addTerms(Vector* terms, const Product* advance, int32_t termCount, int32_t blocks, Vector* values) {
  for (int32_t first = 0; first < blocks; first += kValueRegisters) {
    Vector* group = values + first;
    const bool last = first + kValueRegisters >= blocks;
    switch (std::min(kValueRegisters, blocks - first)) {
      case 1:
        addTermsToGroup<1>(terms, advance, termCount, last, group);
        break;
      case 2:
        addTermsToGroup<2>(terms, advance, termCount, last, group);
        break;
      case 3:
        addTermsToGroup<3>(terms, advance, termCount, last, group);
        break;
      case 4:
        addTermsToGroup<4>(terms, advance, termCount, last, group);
        break;
      case 5:
        addTermsToGroup<5>(terms, advance, termCount, last, group);
        break;
      case 6:
        addTermsToGroup<6>(terms, advance, termCount, last, group);
        break;
      case 7:
        addTermsToGroup<7>(terms, advance, termCount, last, group);
        break;
      default:
        addTermsToGroup<kValueRegisters>(terms, advance, termCount, last, group);
    }
  }
}

// Lists the exponent of the locator alpha^e = 1 / x of a root x = alpha^-e
// given by its logarithm, when e < n.
int32_t listRoot(uint32_t logX, int32_t n, uint32_t groupOrder, uint8_t* positions, int32_t found) {
  const uint32_t e = logX == 0 ? 0 : groupOrder - logX;
  if (e >= static_cast<uint32_t>(n)) return found;
  positions[found] = static_cast<uint8_t>(e);
  return found + 1;
}

// 2 l modulo q - 1 for a logarithm l below q - 1: the logarithm of the
// square.
uint32_t doubledLog(uint32_t l, uint32_t groupOrder) {
  l *= 2;
  return l >= groupOrder ? l - groupOrder : l;
}

// An element of trace 1. In odd degree 1 is one. Otherwise Newton's
// identities give the traces s_k of the powers x^k of the basis from the
// generating polynomial's coefficients e_i of x^(m-i): s_k = e_1 s_(k-1) +
// ... + e_(k-1) s_1 + k e_k, so the first s_k that is 1 is that of the first
// odd k with e_k = 1. An irreducible polynomial has one: with no odd terms
// it would be a square. A record a caller changed may have none, and gives
// 0.
uint32_t elementOfTraceOne(const GFContext_8u* field) {
  const int32_t m = field->degree;
  if (m % 2 == 1) return 1;
  for (int32_t k = 1; k < m; k += 2) {
    if ((field->polyBits >> (m - k) & 1u) != 0) return uint32_t{1} << k;
  }
  return 0;
}

// A y with y^2 + y = c for c = alpha^logC, if there is one. With d of trace
// 1, y = sum_(i <= m-2) c^(2^i) (d^(2^(i+1)) + ... + d^(2^(m-1))) has y^2 +
// y = c + d Tr(c), so it solves the equation exactly when there is a
// solution, Tr(c) = 0; a product checks that. These are m products that do
// not wait for each other, where an elimination on the bits of the squares
// is a chain of m^2 dependent steps.
bool solveQuadraticByTrace(uint32_t logC, const GFContext_8u* field, uint8_t& y) {
  const uint32_t groupOrder = field->order - 1;
  const int32_t m = field->degree;
  const uint32_t d = elementOfTraceOne(field);
  if (d == 0) return false;
  uint32_t logD = logOf(field, d);
  uint8_t conjugates[8];
  uint32_t logsOfC[8];
  for (int32_t j = 0; j < m; ++j) {
    conjugates[j] = gfExpTable(field)[logD];
    logD = doubledLog(logD, groupOrder);
    logsOfC[j] = logC;
    logC = doubledLog(logC, groupOrder);
  }
  uint32_t tail = 0;
  uint32_t solution = 0;
  for (int32_t i = m - 2; i >= 0; --i) {
    tail ^= conjugates[i + 1];
    if (tail != 0) solution ^= gfExpTable(field)[reducedModOrder(logsOfC[i] + logOf(field, tail), field)];
  }
  y = static_cast<uint8_t>(solution);
  return (gfMul(field, solution, solution) ^ solution) == gfExpTable(field)[logsOfC[0]];
}

// A y with y^2 + y = c in a field of degree 7 or 8, if there is one. y ->
// y^2 + y is linear over GF(2): L_lo(y & 15) + L_hi(y >> 4). A nibble's
// square spreads its bits to the even places, which stay below degree 7,
// so L_lo is one table for all these fields and L_hi(h) = x^8 h^2 + 16 h
// one product by x^8. Of the pair y, y + 1 one has an even low nibble, so
// eight lookups of L_lo against the values c + L_hi(h) test every y at
// once, none waiting for another. In degree 7 the high nibbles past it
// give values c + L_hi(h) with the top bit set, which no L_lo has, so
// there is a single match.
bool solveWideQuadratic(uint8_t c, const GFContext_8u* field, const RsProductRows& rows, uint8_t& y) {
  alignas(32) static constexpr uint8_t kNibbleSquares[32] = {0,  1,  4,  5,  16, 17, 20, 21, 64, 65, 68,
                                                             69, 80, 81, 84, 85, 0,  1,  4,  5,  16, 17,
                                                             20, 21, 64, 65, 68, 69, 80, 81, 84, 85};
  alignas(32) static constexpr uint8_t kHighNibbles[32] = {
      0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240,
      0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240};
  alignas(32) static constexpr uint8_t kLowImages[32] = {0,  0,  6,  6,  20, 20, 18, 18, 72, 72, 78,
                                                         78, 92, 92, 90, 90, 0,  0,  6,  6,  20, 20,
                                                         18, 18, 72, 72, 78, 78, 92, 92, 90, 90};
  // Byte i of each half: the even low nibble that half tries first.
  alignas(32) static constexpr uint8_t kHalfSteps[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                         2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const uint32_t top = field->polyBits & 0x7Fu;
  // x^8: the low terms of the polynomial at degree 8, times x at degree 7.
  const uint32_t x8 = field->degree == 8 ? field->polyBits & 0xFFu
                                         : ((top << 1) ^ ((top & 0x40u) != 0 ? field->polyBits : 0u)) & 0x7Fu;
  const Vector squares = loadVector(kNibbleSquares);
  const Vector targets = times(squares, productBy(rows, x8)) ^ loadVector(kHighNibbles) ^ splat(c);
  const Vector lows = loadVector(kLowImages);
  constexpr int32_t kHalves = kWidth / 16;
  const Vector halfSteps = loadVector(kHalfSteps);
  uint32_t found = 0;
  uint32_t solution = 0;
  for (int32_t v = 0; v < 8 / kHalves; ++v) {
    // 2 kHalves v is a multiple of 4 where there are two halves, so the
    // exclusive or adds the half steps.
    const Vector trial = lookup(lows, halfSteps ^ splat(static_cast<uint32_t>(2 * kHalves * v)));
    const uint32_t matches = zeroBytes(targets ^ trial);
    const auto at = static_cast<uint32_t>(std::countr_zero(matches | 0x80000000u));
    solution |= matches != 0 ? 16 * (at % 16) + 2 * (kHalves * v + at / 16) : 0;
    found |= matches;
  }
  y = static_cast<uint8_t>(solution);
  return found != 0;
}

// The roots of L_0 + L_1 x + L_2 x^2 as the search over the points lists
// them, highest exponent first. With x = (L_1 / L_2) y it turns into y^2 +
// y = c, c = L_0 L_2 / L_1^2, whose two solutions y and y + 1 give the
// roots. L_0 = 0 leaves the root 0, at no position, and L_1 / L_2; L_1 = 0
// a double root, the square root of L_0 / L_2, which the search counts
// once.
int32_t quadraticRoots(const uint8_t* locator, int32_t n, const GFContext_8u* field,
                       const RsProductRows& rows, uint8_t* positions) {
  const uint32_t groupOrder = field->order - 1;
  const uint32_t logL2 = logOf(field, locator[2]);
  if (locator[0] == 0 || locator[1] == 0) {
    if (locator[0] == locator[1]) return 0;
    const uint32_t logL1 = logOf(field, locator[1]);
    if (locator[0] == 0)
      return listRoot(reducedModOrder(logL1 + (groupOrder - logL2), field), n, groupOrder, positions, 0);
    // q - 1 is odd, so halving a logarithm l is l / 2 or (l + q - 1) / 2.
    const uint32_t logSquare = reducedModOrder(logOf(field, locator[0]) + (groupOrder - logL2), field);
    return listRoot((logSquare % 2 == 0 ? logSquare : logSquare + groupOrder) / 2, n, groupOrder, positions,
                    0);
  }
  const uint32_t logL1 = logOf(field, locator[1]);
  const uint32_t logRatio = reducedModOrder(logL1 + (groupOrder - logL2), field);
  const uint32_t logC = reducedModOrder(logOf(field, locator[0]) + logL2 + 2 * (groupOrder - logL1), field);
  uint8_t y = 0;
  const bool solved = field->degree >= 7 ? solveWideQuadratic(gfExpTable(field)[logC], field, rows, y)
                                         : solveQuadraticByTrace(logC, field, y);
  if (!solved) return 0;
  uint32_t logs[2];
  for (int32_t i = 0; i < 2; ++i) {
    logs[i] = reducedModOrder(logRatio + logOf(field, y ^ static_cast<uint32_t>(i)), field);
  }
  // The larger logarithm of x has the smaller exponent, except that x = 1
  // has exponent 0.
  const auto exponent = [groupOrder](uint32_t logX) { return logX == 0 ? 0 : groupOrder - logX; };
  if (exponent(logs[0]) < exponent(logs[1])) std::swap(logs[0], logs[1]);
  const int32_t found = listRoot(logs[0], n, groupOrder, positions, 0);
  return listRoot(logs[1], n, groupOrder, positions, found);
}

// ---- The decoders' common steps -------------------------------------------

// Syndromes S_1 .. S_(n-k) after the constant 1 of S, zeros after them in
// the bytes in use; whether all are 0.
bool wordIsClean(const uint8_t* codeword, const RSDecoder& decoder, const ProductRows& rows, uint8_t* s) {
  const int32_t parityCount = rsParityCount(decoder);
  zeroVectors(s, bytesInUse(parityCount));
  s[0] = 1;
  syndromes(codeword, decoder.codeLength, decoder.roots, parityCount, decoder.field, rows, s + 1);
  if (parityCount > kRsFewParity) return degreeOf(s, parityCount) == 0;
  // A few bytes just stored, read back one by one: a vector load over them
  // would wait until every store had reached memory.
  uint32_t seen = 0;
  for (int32_t i = 1; i <= parityCount; ++i) seen |= s[i];
  return seen == 0;
}

// Every polynomial of the decoders has degree n - k + 1 at most.
int32_t degreeIn(const uint8_t* p, const RSDecoder& decoder) {
  return degreeOf(p, rsParityCount(decoder) + 1);
}

// a at the points in x[0] and b at those in x[1], count of them, in place:
// both arrays hold whole vectors, so each block is one load and one store.
// The two Horner chains are interleaved.
void valuesOfPairInPlace(const uint8_t* a, int32_t degreeA, const uint8_t* b, int32_t degreeB, int32_t count,
                         const GFContext_8u* field, uint8_t* const x[2]) {
  const TimesY y = timesYOf(field);
  const int32_t top = std::max(degreeA, degreeB);
  for (int32_t base = 0; base < count; base += kWidth) {
    const LaneMultiples byA = laneMultiplesOf(loadVector(x[0] + base), y);
    const LaneMultiples byB = laneMultiplesOf(loadVector(x[1] + base), y);
    Vector va = zero();
    Vector vb = zero();
    for (int32_t j = top; j >= 0; --j) {
      if (j <= degreeA) va = timesLanes(va, byA) ^ splat(a[j]);
      if (j <= degreeB) vb = timesLanes(vb, byB) ^ splat(b[j]);
    }
    storeVector(x[0] + base, va);
    storeVector(x[1] + base, vb);
  }
}

// What valuesOfPairInPlace computes for at most 16 points in vectors of
// two halves, W and L of degree 16 at most: W(x) = W_e(x^2) +
// x W_o(x^2) with W_e in the lower half and W_o in the upper, and D, the
// odd terms of L, in the upper half of a second chain, both over the
// squared points in each half. The chains are half as long as W's, and x
// W_o costs a single product more. A chain's coefficient i in both halves
// is one lookup of the polynomial's first 16 coefficients split into even
// and odd terms; W_16 starts the lower half's chain.
void valuesInHalvesInPlace(const uint8_t* locator, int32_t oddDegree, const uint8_t* evaluator,
                           int32_t evaluatorDegree, const GFContext_8u* field, uint8_t* const x[2]) {
  alignas(32) static constexpr uint8_t kEvenOdd[32] = {0, 2, 4, 6, 8, 10, 12, 14, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0};
  const Vector evenOdd = loadVector(kEvenOdd);
  const Vector w = lookup(broadcast16(evaluator), evenOdd);
  const Vector l = lookup(broadcast16(locator), evenOdd);
  const TimesY y = timesYOf(field);
  const LaneMultiples bySquare = laneMultiplesOf(broadcast16(x[0]), y);
  Vector halves = bitAnd(splat(evaluator[16]), firstBytesMask(16));
  Vector derivative = zero();
  const int32_t steps = std::max(std::min(evaluatorDegree / 2 + 1, 8), oddDegree + 1);
  for (int32_t i = steps - 1; i >= 0; --i) {
    const Vector at = splat(static_cast<uint32_t>(i));
    halves = timesLanes(halves, bySquare) ^ lookup(w, at);
    derivative = timesLanes(derivative, bySquare) ^ lookup(l, at);
  }
  const Vector oddShare = timesLanes(halves, laneMultiplesOf(broadcast16(x[1]), y));
  alignas(kWidth) uint8_t even[kWidth];
  alignas(kWidth) uint8_t odd[kWidth];
  storeVector(even, halves);
  storeVector(odd, oddShare);
  storeVector(x[0], derivative);
  // Past the points the lanes hold what their zero points give.
  for (int32_t j = 0; j < 16; ++j) {
    x[0][j] = x[0][16 + j];
    x[1][j] = static_cast<uint8_t>(even[j] ^ odd[16 + j]);
  }
}

// Up to this many errata take their values in logarithms rather than in
// vectors: every term of a value is then a table read of its own, where
// the vector chains of Horner's rule wait on each other.
constexpr int32_t kFewErrata = 4;

// values[j] = p(X_j^-power), X_j = alpha^positions[j], for power 1 or 2 and
// p of degree kFewErrata at most: the sum of p_i alpha^(-e i power), one
// product per nonzero term, none waiting for another.
void valuesAtInversePowers(const uint8_t* p, int32_t degree, const uint8_t* positions, int32_t count,
                           uint32_t power, const GFContext_8u* field, uint8_t* values) {
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  uint32_t logs[kFewErrata + 1];
  for (int32_t i = 0; i <= degree; ++i) logs[i] = logOf(field, p[i]);
  for (int32_t j = 0; j < count; ++j) {
    // The step -e power modulo q - 1, for e < n <= q - 1.
    uint32_t step = positions[j] == 0 ? 0 : groupOrder - positions[j];
    if (power == 2) step = step * 2 >= groupOrder ? step * 2 - groupOrder : step * 2;
    uint32_t sum = 0;
    uint32_t log = 0;
    for (int32_t i = 0; i <= degree; ++i) {
      const uint32_t at = logs[i] + log;
      if (p[i] != 0) sum ^= exp[at >= groupOrder ? at - groupOrder : at];
      log = log + step >= groupOrder ? log + step - groupOrder : log + step;
    }
    values[j] = static_cast<uint8_t>(sum);
  }
}

// The errata found and what the error values need.
struct Correction {
  const uint8_t* positions;
  int32_t count;
  int32_t erasureCount;
  const uint8_t* locator;  // the errata locator
  const uint8_t* evaluator;
};

// The values Y_j = X_j^t W(X_j^-1) / L'(X_j^-1) of at most kFewErrata
// errata, each as one sum over the terms of W: W_i alpha^(e (t - i) - log
// L'). Every term is a table read of its own, the logarithms of W are taken
// once for all errata, and no value waits for a logarithm of another value;
// false where the derivative vanishes at an erratum.
bool fewErrataValues(const Correction& c, const uint8_t* oddTerms, int32_t oddDegree, int32_t evaluatorDegree,
                     uint32_t t, const GFContext_8u* field, uint8_t* values) {
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  // A locator of degree 2 at most has the constant derivative L_1.
  uint8_t deltas[kFewErrata];
  if (oddDegree == 0) {
    for (uint8_t& delta : deltas) delta = oddTerms[0];
  } else {
    valuesAtInversePowers(oddTerms, oddDegree, c.positions, c.count, 2, field, deltas);
  }
  bool derivativeVanishes = false;
  for (int32_t j = 0; j < c.count; ++j) derivativeVanishes |= deltas[j] == 0;
  if (derivativeVanishes) return false;
  uint32_t logs[kFewErrata + 1];
  bool present[kFewErrata + 1];
  for (int32_t i = 0; i <= evaluatorDegree; ++i) {
    logs[i] = logOf(field, c.evaluator[i]);
    present[i] = c.evaluator[i] != 0;
  }
  for (int32_t j = 0; j < c.count; ++j) {
    // e t < 2^(2m), the step -e modulo q - 1 for e < n <= q - 1.
    const uint32_t e = c.positions[j];
    const uint32_t step = e == 0 ? 0 : groupOrder - e;
    uint32_t log = reducedModOrder(e * t + (groupOrder - logOf(field, deltas[j])), field);
    uint32_t sum = 0;
    for (int32_t i = 0; i <= evaluatorDegree; ++i) {
      const uint32_t at = logs[i] + log;
      if (present[i]) sum ^= exp[at >= groupOrder ? at - groupOrder : at];
      log = log + step >= groupOrder ? log + step - groupOrder : log + step;
    }
    values[j] = static_cast<uint8_t>(sum);
  }
  return true;
}

// The checks of the plain path's last step, then Forney's values added in.
// The plain path tests that the values reproduce the syndromes; for a
// locator with deg L distinct roots, deg L <= n - k, and evaluator
// W = S L mod x^(n-k+1), that holds exactly when deg W <= deg L: then W / L
// splits into partial fractions over the roots, whose power series are the
// syndromes of the values Forney's formula gives. A root listed twice makes
// the derivative vanish there, as a double root of the plain locator leaves
// its search short.
bool applyCorrection(const Correction& c, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  if (!rsErrataFitCode(c.positions, c.count, c.erasureCount, decoder)) return false;
  const int32_t locatorDegree = degreeIn(c.locator, decoder);
  const int32_t evaluatorDegree = degreeIn(c.evaluator, decoder);
  if (evaluatorDegree > locatorDegree) return false;

  // In characteristic 2 the derivative keeps the odd terms only: L'(x) =
  // D(x^2) with D_i = L_(2i+1), half as long a chain at the squared points.
  // Cleared, though only the terms taken are read: g++ -O3 cannot see that
  // every path that reads them takes them first, and warns.
  alignas(kWidth) uint8_t oddTerms[kRsPolyBytes] = {};
  const int32_t oddDegree = std::max((locatorDegree - 1) / 2, 0);
  const auto takeOddTerms = [&] {
    oddTerms[0] = 0;
    for (int32_t i = 0; 2 * i + 1 <= locatorDegree; ++i) oddTerms[i] = c.locator[2 * i + 1];
  };
  const uint32_t groupOrder = field->order - 1;
  // Y = X^(2-b) W(X^-1) / L'(X^-1), as the plain error-value step has it:
  // in logarithms e (2 - b) + log W - log L'.
  const uint32_t t = reducedModOrder(groupOrder + 2 - logOf(field, decoder.roots[0]), field);
  // The locator has degree count at most, and so has the evaluator.
  if (c.count <= kFewErrata && locatorDegree <= kFewErrata) {
    uint8_t values[kFewErrata];
    takeOddTerms();
    if (!fewErrataValues(c, oddTerms, oddDegree, evaluatorDegree, t, field, values)) return false;
    for (int32_t j = 0; j < c.count; ++j) codeword[n - 1 - c.positions[j]] ^= values[j];
    return true;
  }
  // L'(X^-1) = D(X^-2) and W(X^-1): the points X^-1 and X^-2, then in their
  // place the values.
  // The last vector's lanes past the errata start as zeros.
  alignas(kWidth) uint8_t deltas[kRsPolyBytes];
  alignas(kWidth) uint8_t omegas[kRsPolyBytes];
  const int32_t lastBlock = (c.count - 1) / kWidth * kWidth;
  storeVector(deltas + lastBlock, zero());
  storeVector(omegas + lastBlock, zero());
  for (int32_t j = 0; j < c.count; ++j) {
    const uint32_t e = groupOrder - c.positions[j];
    omegas[j] = gfExpTable(field)[e];
    deltas[j] = gfExpTable(field)[2 * e >= groupOrder ? 2 * e - groupOrder : 2 * e];
  }
  uint8_t* const points[2] = {deltas, omegas};
  if (kParts == 2 && c.count <= 16 && evaluatorDegree <= 16 && locatorDegree <= 16) {
    valuesInHalvesInPlace(c.locator, oddDegree, c.evaluator, evaluatorDegree, field, points);
  } else {
    takeOddTerms();
    valuesOfPairInPlace(oddTerms, oddDegree, c.evaluator, evaluatorDegree, c.count, field, points);
  }
  uint32_t vanishing = 0;
  for (int32_t base = 0; base < c.count; base += kWidth) {
    const int32_t here = std::min(kWidth, c.count - base);
    vanishing |= zeroBytes(loadVector(deltas + base)) & (kAllBytes >> (kWidth - here));
  }
  if (vanishing != 0) return false;

  for (int32_t j = 0; j < c.count; ++j) {
    const uint32_t e = c.positions[j];
    const uint32_t sum =
        reducedModOrder(e * t + logOf(field, omegas[j]) + (groupOrder - logOf(field, deltas[j])), field);
    if (omegas[j] != 0) codeword[n - 1 - e] ^= gfExpTable(field)[sum];
  }
  return true;
}

// From the errors' locator sigma (the errata locator over Gamma) and the
// errata evaluator: sigma's roots, then the erasures, which the errors'
// locator leaves room for: it has at most ceil((n - k - rho) / 2) roots.
// The errors' locator has degree n - k at most, so without erasures it is
// the errata locator as it stands.
bool correctErrata(uint8_t* sigma, const uint8_t* omega, const int32_t* erasures, int32_t erasureCount,
                   uint8_t* codeword, const RSDecoder& decoder, const ProductRows& rows) {
  const int32_t n = decoder.codeLength;
  uint8_t positions[kRsPolyBytes];
  const int32_t degree = degreeIn(sigma, decoder);
  const int32_t found = rootSearch(sigma, degree, n, decoder.field, rows, positions);
  if (found != degree) return false;
  return correctFromRoots(sigma, omega, positions, found, erasures, erasureCount, codeword, decoder, rows);
}

}  // namespace

// ---- Entry points -----------------------------------------------------------

void productRows(const GFContext_8u* field, RsProductRows& rows) { buildProductRows(field, rows); }

const RsProductRows& productRowsOf(const GFContext_8u* field, RsProductRows& local) {
  if (const RsProductRows* builtIn = rsBuiltInProductRows(field)) return *builtIn;
  buildProductRows(field, local);
  return local;
}

int32_t degreeOf(const uint8_t* p, int32_t limit) {
  for (int32_t v = vectorsFor(limit + 1) - 1; v >= 0; --v) {
    const uint32_t nonzero = ~zeroBytes(loadVector(p + v * kWidth)) & kAllBytes;
    if (nonzero != 0) return v * kWidth + 31 - std::countl_zero(nonzero);
  }
  return 0;
}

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

void mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field, const RsProductRows& rows) {
  const int32_t vectors = vectorsFor(limit + 1);
  // Coefficients 1 to limit take a register fewer where limit is a
  // multiple of kWidth.
  const bool afterConstant = limit % kWidth == 0;
  static_assert(kRegisterVectors == 4);
  if (vectors == 1) {
    erasureFactorsInRegisters<1, false>(poly, erasures, erasureCount, n, field, rows);
  } else if (vectors == 2) {
    if (afterConstant) {
      erasureFactorsInRegisters<1, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<2, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 3) {
    if (afterConstant) {
      erasureFactorsInRegisters<2, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<3, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 4) {
    if (afterConstant) {
      erasureFactorsInRegisters<3, true>(poly, erasures, erasureCount, n, field, rows);
    } else {
      erasureFactorsInRegisters<4, false>(poly, erasures, erasureCount, n, field, rows);
    }
  } else if (vectors == 5 && afterConstant) {
    erasureFactorsInRegisters<4, true>(poly, erasures, erasureCount, n, field, rows);
  } else {
    erasureFactorsInMemory(poly, vectors, erasures, erasureCount, n, field, rows);
  }
  // Either way the stores reach no further than the vectors of limit + 1
  // coefficients.
  clearAbove(poly, limit, vectors * kWidth);
}

void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const GFContext_8u* field,
                     const RsProductRows& rows, uint8_t* sigma, uint8_t* omega) {
  if (parityCount <= kRsFewParity)
    return fewBerlekampMassey(t, erasureCount, parityCount, field, rows, sigma, omega);
  const int32_t used = bytesInUse(parityCount);
  const int32_t vectors = roundedVectors(used / kWidth);
  // t after used zeros, and zeros after it as far as the iteration's loads
  // from coefficient erasureCount + 1 on reach.
  alignas(kWidth) uint8_t padded[3 * kMaxStride];
  uint8_t* tPadded = padded + used;
  zeroVectors(padded, 2 * used + vectors * kWidth);
  // t is zero above its degree, parityCount at most.
  copyVectors(tPadded, t, used);
  const int32_t rowVectors = std::max(vectorsFor(parityCount - erasureCount), 1);
  // The errors' locator has degree at most length - erasureCount, and a
  // word the code corrects leaves at most half the remaining parity, so
  // lambda and b first run in fewer vectors. A coefficient of b beyond them
  // could only enter lambda with a nonzero discrepancy, which would raise
  // lambda's degree past them too: so while the final length keeps lambda
  // inside, the narrow run is exact; otherwise it runs again in full.
  const int32_t narrow = roundedVectors(vectorsFor((parityCount - erasureCount) / 2 + 1));
  const int32_t length =
      iterateBerlekampMasseyIn(narrow, rowVectors, tPadded, erasureCount, parityCount, field, rows, sigma);
  if (narrow < vectors && length - erasureCount >= narrow * kWidth) {
    iterateBerlekampMasseyIn(vectors, rowVectors, tPadded, erasureCount, parityCount, field, rows, sigma);
  } else if (narrow * kWidth < used) {
    zeroVectors(sigma + narrow * kWidth, used - narrow * kWidth);
  }
  clearAbove(sigma, parityCount + 1, used);
  productTruncated(sigma, degreeOf(sigma, parityCount + 1), tPadded, parityCount, rows, omega);
}

namespace {

// ---- The Euclidean iteration in registers ---------------------------------

// Coefficient index of the polynomial in kVectors registers, through
// stores whose bytes the load takes straight from them; a register chosen
// by the index would send the whole polynomial through memory.
template <int32_t kVectors>
[[gnu::always_inline]] inline uint32_t coefficientOf(const Vector (&p)[kVectors], int32_t index) {
  alignas(kWidth) uint8_t bytes[kVectors * kWidth];
  for (int32_t v = 0; v < kVectors; ++v) storeVector(bytes + v * kWidth, p[v]);
  return bytes[std::min(index, kVectors * kWidth - 1)];
}

// x^s p, cut to kVectors vectors: by one byte in the registers; further, as
// the rare long quotients need, through memory after zeros.
template <int32_t kVectors>
[[gnu::always_inline]] inline void shiftedUp(const Vector (&p)[kVectors], int32_t s,
                                             Vector (&out)[kVectors]) {
  if (s == 0) {
    for (int32_t v = 0; v < kVectors; ++v) out[v] = p[v];
  } else if (s == 1) {
    for (int32_t v = 0; v < kVectors; ++v) out[v] = shiftUpOne(p[v], v > 0 ? p[v - 1] : zero());
  } else if (s < kVectors * kWidth) {
    alignas(kWidth) uint8_t bytes[2 * kVectors * kWidth] = {};
    for (int32_t v = 0; v < kVectors; ++v) storeVector(bytes + (kVectors + v) * kWidth, p[v]);
    for (int32_t v = 0; v < kVectors; ++v) out[v] = loadVector(bytes + (kVectors + v) * kWidth - s);
  } else {
    for (Vector& v : out) v = zero();
  }
}

template <int32_t kVectors>
[[gnu::always_inline]] inline int32_t degreeInRegisters(const Vector (&p)[kVectors]) {
  for (int32_t v = kVectors - 1; v >= 0; --v) {
    const uint32_t nonzero = ~zeroBytes(p[v]) & kAllBytes;
    if (nonzero != 0) return v * kWidth + 31 - std::countl_zero(nonzero);
  }
  return 0;
}

// The Euclidean iteration's polynomials between divisions: the remainders
// in kUsed registers each and the t_i in kBezout.
template <int32_t kUsed, int32_t kBezout>
struct EuclidRegisters {
  Vector dividend[kUsed];
  Vector divisor[kUsed];
  Vector tPrevious[kBezout];
  Vector tCurrent[kBezout];
  int32_t dividendDegree;
  int32_t divisorDegree;
};

// The divisions while the dividend reaches into the top register, as the
// iteration through memory below computes them: every coefficient above a
// remainder's degree stays zero, so the whole registers take part. Below
// the top register the rest runs on one register fewer. The divisions
// mostly take two digits, at shifts 1 and 0 of the divisor, which stay in
// the registers; the digits and leading coefficients come through single
// stores, where the iteration through memory loads every shifted divisor
// across two stores just made. The results fill usedBytes.
template <int32_t kUsed, int32_t kBezout>
void euclidDivisions(EuclidRegisters<kUsed, kBezout>& r, int32_t threshold, const GFContext_8u* field,
                     const RsProductRows& rows, int32_t usedBytes, uint8_t* lambda, uint8_t* omega) {
  while (r.divisorDegree > threshold && (kUsed == 1 || r.dividendDegree >= (kUsed - 1) * kWidth)) {
    const Product byLeadInverse = productBy(rows, gfInv(field, coefficientOf(r.divisor, r.divisorDegree)));
    Vector monicDivisor[kUsed];
    Vector monicT[kBezout];
    for (int32_t v = 0; v < kUsed; ++v) monicDivisor[v] = times(r.divisor[v], byLeadInverse);
    for (int32_t v = 0; v < kBezout; ++v) monicT[v] = times(r.tCurrent[v], byLeadInverse);
    for (int32_t i = r.dividendDegree; i >= r.divisorDegree; --i) {
      const uint32_t digit = coefficientOf(r.dividend, i) & gfElementMask(field);
      if (digit == 0) continue;
      const Product by = productBy(rows, digit);
      Vector shifted[kUsed];
      shiftedUp(monicDivisor, i - r.divisorDegree, shifted);
      for (int32_t v = 0; v < kUsed; ++v) r.dividend[v] = r.dividend[v] ^ times(shifted[v], by);
      Vector shiftedT[kBezout];
      shiftedUp(monicT, i - r.divisorDegree, shiftedT);
      for (int32_t v = 0; v < kBezout; ++v) r.tPrevious[v] = r.tPrevious[v] ^ times(shiftedT[v], by);
    }
    // As below: the remainder cut below the divisor's degree.
    for (int32_t v = 0; v < kUsed; ++v) {
      r.dividend[v] =
          bitAnd(r.dividend[v], firstBytesMask(std::clamp(r.divisorDegree - v * kWidth, 0, kWidth)));
    }
    for (int32_t v = 0; v < kUsed; ++v) std::swap(r.dividend[v], r.divisor[v]);
    for (int32_t v = 0; v < kBezout; ++v) std::swap(r.tPrevious[v], r.tCurrent[v]);
    r.dividendDegree = r.divisorDegree;
    r.divisorDegree = degreeInRegisters(r.divisor);
  }
  if constexpr (kUsed > 1) {
    if (r.divisorDegree > threshold) {
      EuclidRegisters<kUsed - 1, kBezout> lower;
      for (int32_t v = 0; v + 1 < kUsed; ++v) {
        lower.dividend[v] = r.dividend[v];
        lower.divisor[v] = r.divisor[v];
      }
      for (int32_t v = 0; v < kBezout; ++v) {
        lower.tPrevious[v] = r.tPrevious[v];
        lower.tCurrent[v] = r.tCurrent[v];
      }
      lower.dividendDegree = r.dividendDegree;
      lower.divisorDegree = r.divisorDegree;
      return euclidDivisions(lower, threshold, field, rows, usedBytes, lambda, omega);
    }
  }
  for (int32_t v = 0; v < kUsed; ++v) storeVector(omega + v * kWidth, r.divisor[v]);
  zeroVectors(omega + kUsed * kWidth, usedBytes - kUsed * kWidth);
  for (int32_t v = 0; v < kBezout; ++v) storeVector(lambda + v * kWidth, r.tCurrent[v]);
  zeroVectors(lambda + kBezout * kWidth, usedBytes - kBezout * kWidth);
}

// The Euclidean iteration in registers, kUsed of them for the remainders.
template <int32_t kUsed, int32_t kBezout>
void euclidInRegisters(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                       const RsProductRows& rows, uint8_t* lambda, uint8_t* omega) {
  EuclidRegisters<kUsed, kBezout> r;
  alignas(kWidth) uint8_t top[kUsed * kWidth] = {};
  top[parityCount + 1] = 1;
  for (int32_t v = 0; v < kUsed; ++v) {
    r.dividend[v] = loadVector(top + v * kWidth);
    // t is zero above its degree, parityCount at most.
    r.divisor[v] = loadVector(t + v * kWidth);
  }
  alignas(kWidth) static constexpr uint8_t kOne[kWidth] = {1};
  for (int32_t v = 0; v < kBezout; ++v) {
    r.tPrevious[v] = zero();
    r.tCurrent[v] = v == 0 ? loadVector(kOne) : zero();
  }
  r.dividendDegree = parityCount + 1;
  r.divisorDegree = degreeInRegisters(r.divisor);
  euclidDivisions(r, threshold, field, rows, kUsed * kWidth, lambda, omega);
}

// The Euclidean iteration through memory, for polynomials in more vectors
// than the registers hold, with the t_i in bezoutVectors.
void euclidInMemory(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                    const RsProductRows& rows, int32_t bezoutVectors, uint8_t* lambda, uint8_t* omega) {
  const int32_t used = bytesInUse(parityCount);
  // Every polynomial follows used zeros, so x^s p for s < used starts s
  // bytes before p.
  alignas(kWidth) uint8_t remainders[2][2 * kMaxStride];
  alignas(kWidth) uint8_t bezout[2][2 * kMaxStride];
  // The divisor and t_i over the divisor's leading coefficient: their
  // multiples by a coefficient of the remainder are those of the divisor
  // and t_i by that coefficient's digit, so the digits take no product.
  alignas(kWidth) uint8_t monic[2][2 * kMaxStride];
  for (int32_t i = 0; i < 2; ++i) {
    zeroVectors(remainders[i], 2 * used);
    zeroVectors(bezout[i], 2 * used);
    zeroVectors(monic[i], used);
  }
  uint8_t* monicDivisor = monic[0] + used;
  uint8_t* monicT = monic[1] + used;
  uint8_t* dividend = remainders[0] + used;
  uint8_t* divisor = remainders[1] + used;
  uint8_t* tPrevious = bezout[0] + used;
  uint8_t* tCurrent = bezout[1] + used;
  dividend[parityCount + 1] = 1;
  // t is zero above its degree, parityCount at most.
  copyVectors(divisor, t, used);
  tCurrent[0] = 1;
  int32_t dividendDegree = parityCount + 1;
  int32_t divisorDegree = degreeOf(divisor, parityCount + 1);
  while (divisorDegree > threshold) {
    // Long division from the top, in place: each digit cancels the running
    // remainder's top coefficient, and t_(i+1) = t_(i-1) + q t_i gathers
    // the same digits over t_(i-1). The used-up dividend then holds the
    // remainder, the next divisor.
    const int32_t remainderVectors = vectorsFor(dividendDegree + 1);
    const Product byLeadInverse = productBy(rows, gfInv(field, divisor[divisorDegree]));
    for (int32_t v = 0; v < used / kWidth; ++v) {
      storeVector(monicDivisor + v * kWidth, times(loadVector(divisor + v * kWidth), byLeadInverse));
    }
    for (int32_t v = 0; v < bezoutVectors; ++v) {
      storeVector(monicT + v * kWidth, times(loadVector(tCurrent + v * kWidth), byLeadInverse));
    }
    for (int32_t i = dividendDegree; i >= divisorDegree; --i) {
      const uint32_t digit = dividend[i] & gfElementMask(field);
      if (digit == 0) continue;
      const Product by = productBy(rows, digit);
      addScaled(dividend, monicDivisor - (i - divisorDegree), by, remainderVectors);
      addScaled(tPrevious, monicT - (i - divisorDegree), by, bezoutVectors);
    }
    // Each digit cancels its coefficient only if the field's tables and its
    // generating polynomial agree; both sit in caller memory, so the
    // remainder is cut below the divisor's degree, which also bounds the
    // loop.
    clearRange(dividend, divisorDegree, dividendDegree);
    std::swap(dividend, divisor);
    std::swap(tPrevious, tCurrent);
    dividendDegree = divisorDegree;
    divisorDegree = degreeOf(divisor, dividendDegree);
  }
  copyVectors(omega, divisor, used);
  copyVectors(lambda, tCurrent, used);
}

}  // namespace

void euclid(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
            const RsProductRows& rows, uint8_t* lambda, uint8_t* omega) {
  const int32_t usedVectors = bytesInUse(parityCount) / kWidth;
  // t_i has degree n - k + 1 - deg r_(i-1), and every divisor's degree
  // exceeds the threshold, so the t_i fit in fewer vectors.
  const int32_t bezoutVectors = vectorsFor(parityCount - threshold + 1);
  if (usedVectors == 1) return euclidInRegisters<1, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  if (usedVectors == 2 && bezoutVectors == 1) {
    return euclidInRegisters<2, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 2) return euclidInRegisters<2, 2>(t, parityCount, threshold, field, rows, lambda, omega);
  if (usedVectors == 3 && bezoutVectors == 1) {
    return euclidInRegisters<3, 1>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 3 && bezoutVectors == 2) {
    return euclidInRegisters<3, 2>(t, parityCount, threshold, field, rows, lambda, omega);
  }
  if (usedVectors == 3) return euclidInRegisters<3, 3>(t, parityCount, threshold, field, rows, lambda, omega);
  euclidInMemory(t, parityCount, threshold, field, rows, bezoutVectors, lambda, omega);
}

namespace {

// The root search's first block of points, alpha^(q - n + l) for l <
// min(kWidth, n): a run of the exponent table, read whole where it holds
// kWidth of them, as for n >= kWidth, when the run ends by entry q - 1.
Vector firstBlockPoints(const GFContext_8u* field, int32_t firstPoint, int32_t n) {
  if (n >= kWidth) return loadVector(gfExpTable(field) + firstPoint);
  alignas(kWidth) uint8_t points[kWidth] = {};
  for (int32_t l = 0; l < n; ++l) points[l] = gfExpTable(field)[firstPoint + l];
  return loadVector(points);
}

}  // namespace

int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const RsProductRows& rows, uint8_t* positions) {
  if (degree == 0) return 0;
  const int32_t groupOrder = static_cast<int32_t>(field->order) - 1;
  if (degree == 1) {
    // L_0 + L_1 x vanishes at L_0 / L_1 alone, whose locator has the
    // exponent log L_1 - log L_0; no point when L_0 = 0.
    if (locator[0] == 0) return 0;
    const uint32_t e =
        reducedModOrder(logOf(field, locator[1]) + (groupOrder - logOf(field, locator[0])), field);
    if (static_cast<int32_t>(e) >= n) return 0;
    positions[0] = static_cast<uint8_t>(e);
    return 1;
  }
  if (degree == 2) return quadraticRoots(locator, n, field, rows, positions);
  const TimesY y = timesYOf(field);
  // alpha^i is a root exactly when alpha^-i = alpha^(q-1-i) is a locator,
  // so the positions below n are the points from alpha^(q-n) on.
  const int32_t firstPoint = groupOrder + 1 - n;
  const int32_t blocks = vectorsFor(n);
  // Lane l of point block g holds alpha^(firstPoint + g kWidth + l); term j
  // of the locator there is L_j alpha^(j(firstPoint + g kWidth + l)), and
  // the next block multiplies it by alpha^(kWidth j).
  const LaneMultiples step = laneMultiplesOf(firstBlockPoints(field, firstPoint, n), y);
  // Term 0 is L_0 at every point: it takes no products, and a locator of
  // degree kTermBlock takes one block of terms.
  Vector values[kPointBlocks];
  for (Vector& value : values) value = splat(locator[0]);
  Vector terms[kTermBlock];
  Product advance[kTermBlock];
  Vector powers = splat(1);
  // The logarithm kWidth j mod 2^m - 1 of term j's advance, kept up by
  // steps rather than divided out per term.
  const int32_t advanceStep = kWidth % groupOrder;
  int32_t advanceLog = 0;
  for (int32_t j = 1; j <= degree;) {
    int32_t termCount = 0;
    for (; j <= degree && termCount < kTermBlock; ++j) {
      powers = timesLanes(powers, step);
      advanceLog += advanceStep;
      if (advanceLog >= groupOrder) advanceLog -= groupOrder;
      if (locator[j] == 0) continue;
      terms[termCount] = times(powers, productBy(rows, locator[j]));
      advance[termCount] = productBy(rows, gfExpTable(field)[advanceLog]);
      ++termCount;
    }
    addTerms(terms, advance, termCount, blocks, values);
  }
  int32_t found = 0;
  for (int32_t g = 0; g < blocks && found < degree; ++g) {
    const int32_t valid = std::min(kWidth, n - g * kWidth);
    uint32_t roots = zeroBytes(values[g]);
    if (valid < kWidth) roots &= (uint32_t{1} << valid) - 1;
    for (; roots != 0 && found < degree; roots &= roots - 1) {
      positions[found++] = static_cast<uint8_t>(n - 1 - g * kWidth - std::countr_zero(roots));
    }
  }
  return found;
}

void valuesAt(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
              const GFContext_8u* field, uint8_t* values) {
  const TimesY y = timesYOf(field);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t x[kWidth] = {};
    std::memcpy(x, points + base, static_cast<std::size_t>(here));
    const LaneMultiples by = laneMultiplesOf(loadVector(x), y);
    Vector v = splat(poly[degree]);
    for (int32_t j = degree - 1; j >= 0; --j) v = timesLanes(v, by) ^ splat(poly[j]);
    alignas(kWidth) uint8_t out[kWidth];
    storeVector(out, v);
    std::memcpy(values + base, out, static_cast<std::size_t>(here));
  }
}

bool correctFromRoots(uint8_t* sigma, const uint8_t* omega, uint8_t* positions, int32_t found,
                      const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder, const RsProductRows& rows) {
  const int32_t n = decoder.codeLength;
  for (int32_t l = 0; l < erasureCount; ++l) positions[found + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  if (erasureCount > 0)
    mulErasureFactors(sigma, rsParityCount(decoder), erasures, erasureCount, n, decoder.field, rows);
  return applyCorrection({positions, found + erasureCount, erasureCount, sigma, omega}, codeword, decoder);
}

bool decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = productRowsOf(field, built);
  alignas(kWidth) uint8_t s[kRsPolyBytes];
  if (wordIsClean(codeword, decoder, rows, s)) return true;
  // T = S Gamma mod x^(n-k+1): the iteration runs from 1 on T, so it finds
  // the errors' locator alone, whose roots are the only ones to search.
  // Without erasures T is S, already zero above n - k.
  if (erasureCount > 0)
    mulErasureFactors(s, parityCount, erasures, erasureCount, decoder.codeLength, field, rows);
  alignas(kWidth) uint8_t sigma[kRsPolyBytes];
  alignas(kWidth) uint8_t omega[kRsPolyBytes];
  berlekampMassey(s, erasureCount, parityCount, field, rows, sigma, omega);
  return correctErrata(sigma, omega, erasures, erasureCount, codeword, decoder, rows);
}

bool decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const int32_t parityCount = rsParityCount(decoder);
  RsProductRows built;
  const RsProductRows& rows = productRowsOf(field, built);
  alignas(kWidth) uint8_t s[kRsPolyBytes];
  if (wordIsClean(codeword, decoder, rows, s)) return true;
  // T = S Gamma mod x^(n-k+1): the syndromes with the erasures' factors;
  // without erasures S, already zero above n - k.
  if (erasureCount > 0)
    mulErasureFactors(s, parityCount, erasures, erasureCount, decoder.codeLength, field, rows);
  alignas(kWidth) uint8_t sigma[kRsPolyBytes];
  alignas(kWidth) uint8_t omega[kRsPolyBytes];
  const int32_t threshold = (erasureCount + parityCount) / 2;
  euclid(s, parityCount, threshold, field, rows, sigma, omega);
  return correctErrata(sigma, omega, erasures, erasureCount, codeword, decoder, rows);
}
