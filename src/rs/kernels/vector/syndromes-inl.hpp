// The first decoding step: the syndromes, the received word's values at the
// n - k roots. Up to kFoldUpTo roots each root has a row of its own, folded
// to its value inside the row; more roots share their rows' products, by
// classes of roots in GF(2^8), and finish lane by lane after a
// transposition; in short words, where a bit test is a mask, each root has
// a lane of its own instead. Every Horner chain runs beside others, so that
// the products' latency overlaps.
// Part of the vector decoders (decode-inl.hpp lists them in order), compiled
// once per instruction set inside its namespace and target region.
#ifndef RUKOT_VECTOR_PRIMITIVES
#error \
    "a vector body is included by an instruction set's kernel file, inside its namespace, after its *_ops.hpp"
#endif

namespace {

// x modulo 2^m - 1, folding with 2^m = 1 there, without a division.
uint32_t foldedLog(uint32_t x, const GFContext_8u* field) {
  const uint32_t mask = field->order - 1;
  while (x > mask) x = (x & mask) + (x >> field->degree);
  return x == mask ? 0 : x;
}

// log + step modulo 2^m - 1, both below it.
uint32_t steppedLog(uint32_t log, uint32_t step, const GFContext_8u* field) {
  const uint32_t sum = log + step;
  return sum >= field->order - 1 ? sum - (field->order - 1) : sum;
}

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

// Up to kVectors kParts syndromes, kParts to a vector, one in each 16-byte
// part: lane l of a part gathers the symbols at offset l of every 16-symbol
// chunk, each weighted by r^16 against the next; then the part's lanes are
// folded in halves, the lower half weighted by r^8, r^4, r^2 and r in turn,
// which leaves sum_l lane_l r^(15-l) in the part's first lane without a
// transposition. The halves meet through a rotation of each part by a table
// lookup, which no lane crosses. Every root has tables of its own, so the
// cost grows with the roots, and the vectors' chains are independent,
// several in flight at once. Kept out of line: inlined into its caller the
// compiler kept fewer of the tables in registers (four roots on AVX2 75 ns
// in place of 60). Its pairs of chunks are its own loop, not pairedHorner's:
// through that one's chunk callback eight roots on AVX2 took 193 ns, not 91.
template <int32_t kVectors>
[[gnu::noinline]] void foldedSyndromes(const uint8_t* head, const uint8_t* rest, int32_t chunks,
                                       const uint8_t* roots, int32_t count, const GFContext_8u* field,
                                       const ProductRows& rows, uint8_t* out) {
  // The same rotation in every part.
  alignas(16) static constexpr uint8_t kRotations[4][16] = {
      {8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7},
      {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3},
      {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}};
  constexpr int32_t kRoots = kVectors * kParts;
  // by[k][v]: the tables of r^(2^(4-k)) for the roots of vector v, each
  // the square of the next: every entry of r's tables times r. No
  // logarithm is taken, and no scalar product waits on another.
  const uint32_t mask = gfElementMask(field);
  uint8_t firstPowers[kRoots];
  for (int32_t q = 0; q < kRoots; ++q) firstPowers[q] = static_cast<uint8_t>(q < count ? roots[q] & mask : 0);
  Product by[5][kVectors];
  Product byPair[kVectors];
  for (int32_t v = 0; v < kVectors; ++v) {
    by[4][v] = productPerPart(rows, firstPowers + v * kParts, 1);
    for (int32_t k = 3; k >= 0; --k) by[k][v] = advanced(by[k + 1][v], by[k + 1][v]);
    byPair[v] = advanced(by[0][v], by[0][v]);
  }
  // Two chains over the chunks in pairs, each weighted by r^32 against the
  // next, so that each waits on half as many products; a zero chunk first
  // makes the count even. Then the earlier chunks of the pairs take r^16.
  const int32_t lead = chunks % 2;
  Vector earlier[kVectors];
  Vector later[kVectors];
  for (int32_t v = 0; v < kVectors; ++v) {
    earlier[v] = lead == 1 ? zero() : broadcast16(head);
    later[v] = lead == 1 ? broadcast16(head) : broadcast16(rest);
  }
  for (int32_t c = 2 - lead; c + 1 < chunks; c += 2) {
    const Vector first = broadcast16(rest + (c - 1) * kChunk);
    const Vector second = broadcast16(rest + c * kChunk);
    for (int32_t v = 0; v < kVectors; ++v) {
      earlier[v] = times(earlier[v], byPair[v]) ^ first;
      later[v] = times(later[v], byPair[v]) ^ second;
    }
  }
  Vector acc[kVectors];
  for (int32_t v = 0; v < kVectors; ++v) acc[v] = times(earlier[v], by[0][v]) ^ later[v];
  for (int32_t v = 0; v < kVectors && v * kParts < count; ++v) {
    Vector x = acc[v];
    for (int32_t k = 1; k <= 4; ++k) x = times(x, by[k][v]) ^ lookup(x, broadcast16(kRotations[k - 1]));
    alignas(kWidth) uint8_t sums[kWidth];
    storeVector(sums, x);
    for (int32_t h = 0; h < kParts && v * kParts + h < count; ++h) out[v * kParts + h] = sums[16 * h];
  }
}

// The folded syndromes of any count, in groups of roots whose chains run
// side by side; the groups are independent, so that one's set-up overlaps
// the last one's fold.
constexpr int32_t kFoldVectors = 4;
constexpr int32_t kFoldRoots = kFoldVectors * kParts;

// A row per root costs its tables and its fold, which the rows shared after
// a transposition save once the roots are many: measured on SSSE3, 14 and
// 16 roots ran a tenth faster shared (245 against 281 ns at RS(255,241)),
// 12 alike; on AVX2 the rows hold two roots each, and 16 roots folded took
// 157 ns where shared they took 230.
constexpr int32_t kFoldUpTo = kParts == 1 ? 12 : 16;

void syndromesByFolds(const uint8_t* head, const uint8_t* rest, int32_t chunks, const uint8_t* roots,
                      int32_t count, const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  if (count <= 2 * kParts) return foldedSyndromes<2>(head, rest, chunks, roots, count, field, rows, out);
  for (int32_t base = 0; base < count; base += kFoldRoots) {
    foldedSyndromes<kFoldVectors>(head, rest, chunks, roots + base, std::min(kFoldRoots, count - base), field,
                                  rows, out + base);
  }
}

// ---- Rows of chunks ----------------------------------------------------

// Horner over chunks 0 .. chunks - 1 (chunkAt(c) the chunk c in every part)
// for kRows rows side by side, row q weighted by by[q] per chunk: two chains
// per row over alternate chunks, each weighted by bySquare[q] per step, so
// that each waits on half as many products; a zero chunk in front makes the
// count even.
template <int32_t kRows, typename ChunkAt>
[[gnu::always_inline]] inline void pairedHorner(const ChunkAt& chunkAt, int32_t chunks, const Product* by,
                                                const Product* bySquare, Vector* sums) {
  const int32_t lead = chunks % 2;
  const Vector first = lead == 1 ? zero() : chunkAt(0);
  const Vector second = chunkAt(1 - lead);
  Vector earlier[kRows];
  Vector later[kRows];
  for (int32_t q = 0; q < kRows; ++q) {
    earlier[q] = first;
    later[q] = second;
  }
  for (int32_t c = 2 - lead; c + 1 < chunks; c += 2) {
    const Vector a = chunkAt(c);
    const Vector b = chunkAt(c + 1);
    for (int32_t q = 0; q < kRows; ++q) {
      earlier[q] = times(earlier[q], bySquare[q]) ^ a;
      later[q] = times(later[q], bySquare[q]) ^ b;
    }
  }
  for (int32_t q = 0; q < kRows; ++q) sums[q] = times(earlier[q], by[q]) ^ later[q];
}

// Every one of rowCount rows, in groups of at most kHornerRows as even as
// the count allows: a row left alone would wait on its chains alone.
// Sixteen-byte sets group three: four rows' chains and tables outgrew
// SSSE3's sixteen registers (RS(255,223) clean 324 -> 316 ns).
constexpr int32_t kHornerRows = kParts == 1 ? 3 : 4;

template <typename ChunkAt>
[[gnu::always_inline]] inline void hornerRows(const ChunkAt& chunkAt, int32_t chunks, const Product* by,
                                              const Product* bySquare, int32_t rowCount, Vector* sums) {
  const int32_t groups = (rowCount + kHornerRows - 1) / kHornerRows;
  static_assert(kHornerRows <= 4);
  for (int32_t g = 0, p = 0; g < groups; ++g) {
    const int32_t size = rowCount / groups + (g < rowCount % groups ? 1 : 0);
    if constexpr (kHornerRows == 4) {
      if (size == 4) pairedHorner<4>(chunkAt, chunks, by + p, bySquare + p, sums + p);
    }
    if (size == 3) pairedHorner<3>(chunkAt, chunks, by + p, bySquare + p, sums + p);
    if (size == 2) pairedHorner<2>(chunkAt, chunks, by + p, bySquare + p, sums + p);
    if (size == 1) pairedHorner<1>(chunkAt, chunks, by + p, bySquare + p, sums + p);
    p += size;
  }
}

// The word after leading zeros that make its length a whole number of
// chunks, and one zero past them for the last chunk's 16-byte load.
struct ChunkedWord {
  alignas(kChunk) uint8_t bytes[256 + kChunk];
  int32_t chunks;
};

void chunkWord(const uint8_t* word, int32_t n, int32_t chunkBytes, ChunkedWord& chunked) {
  chunked.chunks = (n + chunkBytes - 1) / chunkBytes;
  const int32_t total = chunked.chunks * chunkBytes;
  std::memset(chunked.bytes, 0, kChunk);
  std::memcpy(chunked.bytes + total - n, word, static_cast<std::size_t>(n));
  std::memset(chunked.bytes + total, 0, kChunk);
}

// ---- Lane by lane -------------------------------------------------------

// Squaring is linear: the square of lo + hi y^4 is lo^2 + (hi y^4)^2, two
// lookups in tables of the 4-bit halves' squares, which the product rows
// hold on their diagonals.
Product squaresOf(const ProductRows& rows) {
  alignas(16) uint8_t low[16];
  alignas(16) uint8_t high[16];
  for (int32_t v = 0; v < 16; ++v) {
    low[v] = rows.low[v][v];
    high[v] = rows.high[v][16 + v];
  }
  return {broadcast16(low), broadcast16(high)};
}

// Products of every lane by its root and by its root's fourth power, the
// two built side by side.
struct RootPowers {
  LaneMultiples byRoot;
  LaneMultiples byFourth;
};

RootPowers rootPowersOf(Vector points, const ProductRows& rows, const TimesY& y) {
  const Product square = squaresOf(rows);
  return {laneMultiplesOf(points, y), laneMultiplesOf(times(times(points, square), square), y)};
}

// sum_l terms[l] r^(15-l) in every lane, r the lane's root: four chains by
// r over runs of four terms side by side, then one by r^4 over the runs, so
// that four products lie on the way where one chain had fifteen.
Vector weightedSum16(const Vector terms[16], const RootPowers& powers) {
  Vector runs[4];
  for (int32_t a = 0; a < 4; ++a) runs[a] = terms[4 * a];
  for (int32_t b = 1; b < 4; ++b) {
    for (int32_t a = 0; a < 4; ++a) runs[a] = timesLanes(runs[a], powers.byRoot) ^ terms[4 * a + b];
  }
  Vector s = runs[0];
  for (int32_t a = 1; a < 4; ++a) s = timesLanes(s, powers.byFourth) ^ runs[a];
  return s;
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

// ---- Many roots in the smaller fields -------------------------------------

// The syndromes of the here roots from base on. Lane l of row p of a block
// gathers the symbols at offset l of every 16-symbol chunk, each chunk
// weighted by r^16 against the next, for root 16 h + p of the block in
// part h; transposed, byte i of row l is root i's sum at offset l, whose
// symbols stand 15 - l places above the chunk's last. Out of line, and
// eight rows' tables at a time, so that on 64-byte vectors the tables do
// not share the caller's frame nor fill one of their own (7.1 KB inlined
// with all sixteen rows' tables).
[[gnu::noinline]] void chunkBlockSyndromes(const ChunkedWord& chunked, const uint8_t* roots, int32_t base,
                                           int32_t here, const GFContext_8u* field, const ProductRows& rows,
                                           uint8_t* out) {
  const auto chunkAt = [&](int32_t c) { return broadcast16(chunked.bytes + c * kChunk); };
  const TimesY y = timesYOf(field);
  const uint8_t* exp = gfExpTable(field);
  const uint32_t firstLog = logOf(field, roots[0]);
  const uint32_t step16 = foldedLog(16, field);
  const uint32_t step32 = foldedLog(32, field);
  alignas(kWidth) uint8_t points[kWidth];
  takeRoots(roots + base, here, points);
  const RootPowers powers = rootPowersOf(loadVector(points), rows, y);
  const int32_t rowCount = std::min(here, 16);
  // Root 16 h + p of the block is alpha^(first + base + 16 h + p): the
  // logarithms of the rows' 16th and 32nd powers step by 16 and 32.
  uint32_t log16[kParts];
  uint32_t log32[kParts];
  for (int32_t h = 0; h < kParts; ++h) {
    const uint32_t log = foldedLog(firstLog + static_cast<uint32_t>(base + 16 * h), field);
    log16[h] = foldedLog(log << 4, field);
    log32[h] = foldedLog(log << 5, field);
  }
  // The rows past the roots are zero for the transposition, which reads
  // them.
  Vector sums[16];
  for (int32_t p = rowCount; p < 16; ++p) sums[p] = zero();
  for (int32_t first = 0; first < rowCount; first += 8) {
    const int32_t rowsHere = std::min(8, rowCount - first);
    Product by[8];
    Product bySquare[8];
    for (int32_t p = 0; p < rowsHere; ++p) {
      uint8_t sixteenths[kParts];
      uint8_t squares[kParts];
      for (int32_t h = 0; h < kParts; ++h) {
        const bool isRoot = 16 * h + first + p < here;
        sixteenths[h] = isRoot ? exp[log16[h]] : 0;
        squares[h] = isRoot ? exp[log32[h]] : 0;
        log16[h] = steppedLog(log16[h], step16, field);
        log32[h] = steppedLog(log32[h], step32, field);
      }
      by[p] = productPerPart(rows, sixteenths, 1);
      bySquare[p] = productPerPart(rows, squares, 1);
    }
    hornerRows(chunkAt, chunked.chunks, by, bySquare, rowsHere, sums + first);
  }
  transposeParts(sums);
  storeSyndromes(weightedSum16(sums, powers), here, out + base);
}

void syndromesByChunks(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                       const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  ChunkedWord chunked;
  chunkWord(word, n, kChunk, chunked);
  for (int32_t base = 0; base < count; base += kWidth) {
    chunkBlockSyndromes(chunked, roots, base, std::min(kWidth, count - base), field, rows, out);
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

// Every class's sums, transposed. Out of line, as is the step after it, so
// that their tables never share a frame: on 64-byte vectors the two took
// 8.7 KB together.
[[gnu::noinline]] void classSums(const uint8_t* word, int32_t n, const uint8_t* roots,
                                 const GFContext_8u* field, const ProductRows& rows,
                                 Vector sums[kClassBlocks][16]) {
  ChunkedWord chunked;
  chunkWord(word, n, kClassChunk, chunked);
  const auto chunkAt = [&](int32_t c) { return broadcast16(chunked.bytes + c * kClassChunk); };
  // Row p's part h holds class kParts p + h, whose 15th power is r_0^15
  // alpha^(15 (kParts p + h)); its square steps the pairs of chunks. Each
  // row's tables come from the product rows directly, none from another's.
  const uint8_t* exp = gfExpTable(field);
  uint32_t log = reducedModOrder(kClassChunk * logOf(field, roots[0]), field);
  uint32_t squareLog = steppedLog(log, log, field);
  Product by[kClassRows];
  Product bySquare[kClassRows];
  for (int32_t p = 0; p < kClassRows; ++p) {
    uint8_t powers[kParts];
    uint8_t squares[kParts];
    for (int32_t h = 0; h < kParts; ++h) {
      powers[h] = exp[log];
      squares[h] = exp[squareLog];
      log = steppedLog(log, kClassChunk, field);
      squareLog = steppedLog(squareLog, 2 * kClassChunk, field);
    }
    by[p] = productPerPart(rows, powers, 1);
    bySquare[p] = productPerPart(rows, squares, 1);
  }
  // The rows past the classes are zero for the transposition, which reads
  // them.
  for (int32_t p = kClassRows; p < 16 * kClassBlocks; ++p) sums[p / 16][p % 16] = zero();
  hornerRows(chunkAt, chunked.chunks, by, bySquare, kClassRows, sums[0]);
  for (int32_t b = 0; b < kClassBlocks; ++b) transposeParts(sums[b]);
}

// The syndromes of the roots from base on, here of them, from the classes'
// sums.
[[gnu::noinline]] void syndromesFromClasses(const Vector sums[kClassBlocks][16], const uint8_t* roots,
                                            int32_t count, const GFContext_8u* field, const ProductRows& rows,
                                            uint8_t* out) {
  const TimesY y = timesYOf(field);
  for (int32_t base = 0; base < count; base += kWidth) {
    const int32_t here = std::min(kWidth, count - base);
    alignas(kWidth) uint8_t points[kWidth];
    takeRoots(roots + base, here, points);
    const RootPowers powers = rootPowersOf(loadVector(points), rows, y);
    const int32_t firstClass = base % kClasses;
    // A zero term first gives the 15 offsets the weights r^15 .. r.
    Vector terms[16];
    terms[0] = zero();
    for (int32_t l = 0; l < kClassChunk; ++l) terms[l + 1] = pickedSums(sums, l, firstClass);
    storeSyndromes(weightedSum16(terms, powers), here, out + base);
  }
}

// S_i for count > kFoldUpTo roots in GF(2^8), every class taken.
void syndromesByClasses(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                        const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  Vector sums[kClassBlocks][16];
  classSums(word, n, roots, field, rows, sums);
  syndromesFromClasses(sums, roots, count, field, rows, out);
}

// ---- One root per lane ---------------------------------------------------

// Short words with many roots: every lane runs Horner over the word by its
// own root, so that the cost follows the word's length and no chunk sums
// wait on a transposition and a finish of fifteen lane products. Four
// chains over interleaved symbols, each weighted by r^4 per step, keep four
// products in flight; the chains then meet by r. Leading zeros make the
// length a multiple of four.
constexpr int32_t kLaneChains = 4;

[[gnu::noinline]] void laneSyndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t here,
                                     const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  alignas(kWidth) uint8_t points[kWidth];
  takeRoots(roots, here, points);
  const RootPowers powers = rootPowersOf(loadVector(points), rows, timesYOf(field));
  const int32_t lead = (kLaneChains - n % kLaneChains) % kLaneChains;
  Vector chains[kLaneChains];
  for (int32_t c = 0; c < kLaneChains; ++c) chains[c] = c < lead ? zero() : splat(word[c - lead]);
  for (int32_t t = kLaneChains - lead; t < n; t += kLaneChains) {
    for (int32_t c = 0; c < kLaneChains; ++c) {
      chains[c] = timesLanesByBitTests(chains[c], powers.byFourth) ^ splat(word[t + c]);
    }
  }
  Vector s = chains[0];
  for (int32_t c = 1; c < kLaneChains; ++c) s = timesLanesByBitTests(s, powers.byRoot) ^ chains[c];
  storeSyndromes(s, here, out);
}

// Bytes 0xFF in the upper half of a vector.
struct UpperHalf {
  uint8_t bytes[kWidth];
};

constexpr UpperHalf upperHalfOf() {
  UpperHalf mask{};
  for (int32_t i = kWidth / 2; i < kWidth; ++i) mask.bytes[i] = 0xFF;
  return mask;
}

// Roots that fill at most half a vector have each of them twice, so that
// the lower half runs over the word's earlier half and the upper half over
// its later length symbols at once, half as many steps. A fifth chain takes
// 1 to r^length beside them, and the earlier half's value times it meets
// the later half's after an exchange of the halves. Leading zeros make the
// earlier half as long as the later.
[[gnu::noinline]] void halvedLaneSyndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t here,
                                           const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  alignas(kWidth) static constexpr UpperHalf kUpper = upperHalfOf();
  alignas(kWidth) uint8_t points[kWidth] = {};
  std::memcpy(points, roots, static_cast<std::size_t>(here));
  std::memcpy(points + kWidth / 2, roots, static_cast<std::size_t>(here));
  const TimesY y = timesYOf(field);
  const RootPowers powers = rootPowersOf(loadVector(points), rows, y);
  const Vector upper = loadVector(kUpper.bytes);
  const int32_t length = rsRoundUp((n + 1) / 2, kLaneChains);
  const uint8_t* later = word + n - length;
  const int32_t lead = 2 * length - n;
  const auto symbolsAt = [&](int32_t t) {
    return select(upper, splat(later[t]), t < lead ? zero() : splat(word[t - lead]));
  };
  Vector chains[kLaneChains];
  for (int32_t c = 0; c < kLaneChains; ++c) chains[c] = symbolsAt(c);
  Vector power = powers.byFourth.byBit[0];
  for (int32_t t = kLaneChains; t < length; t += kLaneChains) {
    for (int32_t c = 0; c < kLaneChains; ++c) {
      chains[c] = timesLanesByBitTests(chains[c], powers.byFourth) ^ symbolsAt(t + c);
    }
    power = timesLanesByBitTests(power, powers.byFourth);
  }
  Vector s = chains[0];
  for (int32_t c = 1; c < kLaneChains; ++c) s = timesLanesByBitTests(s, powers.byRoot) ^ chains[c];
  s = timesLanesByBitTests(s, laneMultiplesOf(power, y)) ^ partsExchanged(s, kParts / 2);
  storeSyndromes(s, here, out);
}

void syndromesByLanes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                      const GFContext_8u* field, const ProductRows& rows, uint8_t* out) {
  // Eight symbols at least, so that the later half's length is within the word.
  if (kParts >= 2 && count <= kWidth / 2 && n >= 2 * kLaneChains)
    return halvedLaneSyndromes(word, n, roots, count, field, rows, out);
  for (int32_t base = 0; base < count; base += kWidth) {
    laneSyndromes(word, n, roots + base, std::min(kWidth, count - base), field, rows, out + base);
  }
}

// Words up to this length take a lane per root, where a bit test is one
// instruction into a mask register; elsewhere a lane product's compares
// and ands cost more than the classes' finish. Measured at 32 roots,
// forced kernels, clean words: AVX512 RS(40,8) 171 -> 118 ns, RS(64,32)
// 180 -> 147 with the halves; a lane per root without them on AVX2 took
// 133 -> 140 and 138 -> 196, on SSSE3 226 -> 252 and 231 -> 351.
constexpr bool kLanePerRoot = kBitTestsInMasks;
constexpr int32_t kLanesUpTo = 64;

}  // namespace

void syndromes(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count, const GFContext_8u* field,
               const RsProductRows& rows, uint8_t* out) {
  if (count > kFoldUpTo) {
    if (kLanePerRoot && n <= kLanesUpTo) return syndromesByLanes(word, n, roots, count, field, rows, out);
    if (count > 16 && field->order == 256) return syndromesByClasses(word, n, roots, count, field, rows, out);
    return syndromesByChunks(word, n, roots, count, field, rows, out);
  }
  // Leading zeros make the first chunk whole; a whole first chunk is read
  // in place.
  const int32_t chunks = (n + kChunk - 1) / kChunk;
  const int32_t first = n - (chunks - 1) * kChunk;
  alignas(kChunk) uint8_t padded[kChunk] = {};
  const uint8_t* head = word;
  if (first < kChunk) {
    std::memcpy(padded + kChunk - first, word, static_cast<std::size_t>(first));
    head = padded;
  }
  syndromesByFolds(head, word + first, chunks, roots, count, field, rows, out);
}
