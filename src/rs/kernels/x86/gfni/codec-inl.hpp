// The GFNI kernels, written once over a set of 64-byte operations: the
// file that includes this defines, inside its family's namespace, Ops (the
// operations: the instructions, or the model of them) and finishDecoding,
// the decoder's steps after the syndromes (by Euclid's algorithm or
// Berlekamp-Massey's), and
// includes <algorithm>, <bit>, <cstring>, <type_traits>, gf/field.hpp and
// gfni.hpp. No include guard: each instantiating file takes its own copy.
//
// Multiplying by a constant is a linear map of the bits, so one affine
// instruction multiplies every byte of an 8-byte word by that word's
// constant, in any field of 2^m elements. Products of two variables take
// the byte-product instruction, whose field every field of 256 elements is
// isomorphic to: values are mapped into it once, worked on, and mapped back.

namespace {

using Vector = Ops::Vector;

constexpr int32_t kLanes = 64;
static_assert(gfni::kMaxParity <= kLanes);

// Lane index tables, each read as one vector.
struct LaneTable {
  alignas(64) uint8_t bytes[kLanes];
};

template <typename Index>
constexpr LaneTable laneTable(Index index) {
  LaneTable table{};
  for (int32_t l = 0; l < kLanes; ++l) table.bytes[l] = static_cast<uint8_t>(index(l) & 63);
  return table;
}

// Byte l: l mod 8, the byte within its word.
constexpr LaneTable kByteInWord = laneTable([](int32_t l) { return l % 8; });
// Word a, byte b: word 7 - b's byte a, which transposes 8 x 8 bytes and
// reverses the order of the words.
constexpr LaneTable kTranspose = laneTable([](int32_t l) { return 8 * (7 - l % 8) + l / 8; });
// Byte q: the last byte of word q.
constexpr LaneTable kLastOfWord = laneTable([](int32_t l) { return 8 * l + 7; });
// The lane above.
constexpr LaneTable kNextLane = laneTable([](int32_t l) { return l + 1; });
// Lane l: G - 1 - l once G is added, which reverses G coefficients.
constexpr LaneTable kReversedFrom = laneTable([](int32_t l) { return -1 - l; });
// Which of the parts of a vector of 16, 32 or 64 lanes lane l is in.
constexpr LaneTable kPartOf16 = laneTable([](int32_t l) { return l / 16; });
constexpr LaneTable kPartOf32 = laneTable([](int32_t l) { return l / 32; });
constexpr LaneTable kPartOf64 = laneTable([](int32_t) { return 0; });
// Word a, byte b: a + 7 - b, and 14 - 2b, which pick x^a x^(7-b) and
// (x^(7-b))^2 from the powers of x.
constexpr LaneTable kPowerPicks = laneTable([](int32_t l) { return l / 8 + 7 - l % 8; });
constexpr LaneTable kSquarePicks = laneTable([](int32_t l) { return 14 - 2 * (l % 8); });

Vector loadLanes(const LaneTable& table) { return Ops::load(table.bytes); }

// ---- Lane moves -------------------------------------------------------------
//
// Each is one permute on 64-byte registers. Operations on narrower
// registers, where a permute across 64 bytes takes many instructions, offer
// quicker forms of the moves used most, which these take where they exist.
template <typename Operations>
concept HasQuickLaneMoves = requires(typename Operations::Vector v, int32_t i) {
  Operations::spreadLane(v, i);
  Operations::rotatedDown(v, i);
  Operations::shiftedUp(v, i);
  Operations::template spreadParts<1>(v, v, i);
  Operations::spreadOverWords(v, i);
  Operations::lastOfWords(v);
};

// Lane i in every lane.
template <typename Operations = Ops>
Vector spreadLane(Vector v, int32_t i) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::spreadLane(v, i);
  } else {
    return Ops::permute(v, Ops::splatByte(static_cast<uint32_t>(i)));
  }
}

// Word q: lane 8k + q in each of its bytes, for 0 <= k < 8.
template <typename Operations = Ops>
Vector spreadOverWords(Vector v, int32_t k) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::spreadOverWords(v, k);
  } else {
    constexpr LaneTable kWordOf = laneTable([](int32_t l) { return l / 8; });
    return Ops::permute(v, Ops::addBytes(loadLanes(kWordOf), Ops::splatByte(static_cast<uint32_t>(8 * k))));
  }
}

// Lane q: the last lane of word q, for q < 8; the lanes from 8 on are
// left to the caller to cut.
template <typename Operations = Ops>
Vector lastOfWords(Vector v) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::lastOfWords(v);
  } else {
    return Ops::permute(v, loadLanes(kLastOfWord));
  }
}

// Lane l: lane l + k mod 64, for 0 <= k < 64.
template <typename Operations = Ops>
Vector rotatedDown(Vector v, int32_t k) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::rotatedDown(v, k);
  } else {
    return Ops::permute(v, Ops::addBytes(loadLanes(kNextLane), Ops::splatByte(static_cast<uint32_t>(k - 1))));
  }
}

// The maps of field into the byte-product field, or nullptr where it has
// none: fewer than 256 elements, or a reducible polynomial.
const gfni::AesMaps* aesMapsOf(const GFContext_8u* field) {
  if (field->order != 256) return nullptr;
  const gfni::AesMaps& maps = gfni::kAesMaps[field->polyBits & 0xFFu];
  return maps.toAes == 0 ? nullptr : &maps;
}

// ---- Matrices of constants --------------------------------------------------

// What every matrix of a field is built from: word j of basis is the matrix
// of multiplication by x^j, zero from m on, and square that of squaring.
struct FieldMatrices {
  Vector basis;
  Vector square;
};

FieldMatrices fieldMatricesOf(const GFContext_8u* field) {
  const int32_t m = field->degree;
  // x^s for s <= 2m - 2 by the tables, through x's logarithm; GF(2) has
  // only x^0. Every index is reduced into the tables.
  uint8_t powers[15] = {1};
  if (m >= 2) {
    const uint32_t groupOrder = field->order - 1;
    const uint32_t logX = gfLogTable(field)[2] % groupOrder;
    uint32_t e = 0;
    for (int32_t s = 0; s <= 2 * m - 2; ++s) {
      powers[s] = gfExpTable(field)[e];
      e += logX;
      if (e >= groupOrder) e -= groupOrder;
    }
  }
  // Word a, byte b: x^a x^(7-b), the image of 1 << (7 - b) under
  // multiplication by x^a; and in every word x^(7-b) squared. Only the
  // bits below m are the field's: bytes b from 8 - m on, words a below m.
  const uint64_t rowBytes = (uint64_t{0xFF} << (8 - m)) & 0xFFu;
  uint64_t basisBytes = 0;
  for (int32_t a = 0; a < m; ++a) basisBytes |= rowBytes << (8 * a);
  const Vector powerVector = Ops::loadFirst(powers, 15);
  const Vector products = Ops::keepMasked(Ops::permute(powerVector, loadLanes(kPowerPicks)), basisBytes);
  const Vector squares =
      Ops::keepMasked(Ops::permute(powerVector, loadLanes(kSquarePicks)), rowBytes * 0x0101010101010101u);
  const Vector oneHot = Ops::splatQword(gfni::kReversedOneHot);
  return {Ops::affine(oneHot, products), Ops::affine(oneHot, squares)};
}

// Word a: the matrix of multiplication by constants' byte first + a.
Vector matricesOf(Vector constants, int32_t first, const FieldMatrices& fm) {
  const Vector picked = Ops::permute(
      constants, Ops::addBytes(loadLanes(kByteInWord), Ops::splatByte(static_cast<uint32_t>(first))));
  // Word j, byte a: constant a times x^j.
  const Vector products = Ops::affine(picked, fm.basis);
  return Ops::affine(Ops::splatQword(gfni::kReversedOneHot), Ops::permute(products, loadLanes(kTranspose)));
}

// ---- Syndromes --------------------------------------------------------------

// The word in chunks of 8 symbols, the first padded with leading zeros.
struct Chunks {
  uint8_t head[8];
  const uint8_t* rest;
  int32_t count;
};

// Horner over chunks: byte t of word q accumulates the symbols at offset t
// of every chunk, times r^8 per chunk, for the root r of word q. Chunks go
// in pairs, the first of each times r^8 apart from the sums, so that the
// chain from pair to pair is one product by r^16. Their sum weighted by
// r^(7-t) is the syndrome: three steps fold neighbours by r, r^2 and r^4
// into the word's last byte. Syndromes first .. first + here - 1 from
// roots' lanes; returns whether they are all 0.
template <int32_t kRegisters>
bool syndromeGroup(const Chunks& word, Vector roots, int32_t here, const FieldMatrices& fm, uint8_t* out) {
  const Vector r2 = Ops::affine(roots, fm.square);
  const Vector r4 = Ops::affine(r2, fm.square);
  const Vector r8 = Ops::affine(r4, fm.square);
  const Vector r16 = Ops::affine(r8, fm.square);
  Vector by8[kRegisters];
  Vector by16[kRegisters];
  Vector sums[kRegisters];
  const Vector head = Ops::splatEightBytes(word.head);
  for (int32_t k = 0; k < kRegisters; ++k) {
    by8[k] = matricesOf(r8, 8 * k, fm);
    by16[k] = matricesOf(r16, 8 * k, fm);
    sums[k] = head;
  }
  const int32_t rest = word.count - 1;
  const uint8_t* at = word.rest;
  if (rest % 2 != 0) {
    const Vector symbols = Ops::splatEightBytes(at);
    for (int32_t k = 0; k < kRegisters; ++k) sums[k] = Ops::xorOf(Ops::affine(sums[k], by8[k]), symbols);
    at += 8;
  }
  for (int32_t c = rest % 2; c < rest; c += 2, at += 16) {
    const Vector earlier = Ops::splatEightBytes(at);
    const Vector later = Ops::splatEightBytes(at + 8);
    for (int32_t k = 0; k < kRegisters; ++k) {
      const Vector pair = Ops::xorOf(Ops::affine(earlier, by8[k]), later);
      sums[k] = Ops::xorOf(Ops::affine(sums[k], by16[k]), pair);
    }
  }
  bool clean = true;
  for (int32_t k = 0; k < kRegisters; ++k) {
    Vector u = sums[k];
    u = Ops::xorOf(Ops::template shiftUpInWords<1>(Ops::affine(u, matricesOf(roots, 8 * k, fm))), u);
    u = Ops::xorOf(Ops::template shiftUpInWords<2>(Ops::affine(u, matricesOf(r2, 8 * k, fm))), u);
    u = Ops::xorOf(Ops::template shiftUpInWords<4>(Ops::affine(u, matricesOf(r4, 8 * k, fm))), u);
    const int32_t count = std::min(8, here - 8 * k);
    const Vector s = Ops::keepFirst(lastOfWords(u), count);
    Ops::storeFirst(out + 8 * k, count, s);
    clean = clean && Ops::isZero(s);
  }
  return clean;
}

// The same in the byte-product field, where roots and symbols are mapped
// once and every product by a root is one byte product with the roots
// spread over their words: no matrices to build. Groups of one or two
// registers, up to 16 roots, take the chunks in blocks of four rather than
// pairs, each chunk times its power r^24, r^16 or r^8 apart from the sums:
// their one chain, from block to block a product by r^32, is then half as
// long, which is what bounds the codes of few parity symbols. More
// registers have chains enough side by side.
template <int32_t kRegisters>
bool syndromeGroupInAes(const Chunks& word, Vector roots, int32_t here, const gfni::AesMaps& maps,
                        uint8_t* out) {
  constexpr int32_t kBlock = kRegisters <= 2 ? 4 : 2;
  const Vector toAes = Ops::splatQword(maps.toAes);
  Vector r[kRegisters];
  Vector r2[kRegisters];
  Vector r4[kRegisters];
  // powers[k][i] = r^(8 (i + 1)) for register k's roots.
  Vector powers[kRegisters][kBlock];
  Vector sums[kRegisters];
  const Vector head = Ops::affine(Ops::splatEightBytes(word.head), toAes);
  for (int32_t k = 0; k < kRegisters; ++k) {
    r[k] = spreadOverWords(roots, k);
    r2[k] = Ops::aesProducts(r[k], r[k]);
    r4[k] = Ops::aesProducts(r2[k], r2[k]);
    powers[k][0] = Ops::aesProducts(r4[k], r4[k]);
    for (int32_t i = 1; i < kBlock; ++i) powers[k][i] = Ops::aesProducts(powers[k][i - 1], powers[k][0]);
    sums[k] = head;
  }
  const int32_t rest = word.count - 1;
  const uint8_t* at = word.rest;
  int32_t c = 0;
  for (; c < rest % kBlock; ++c, at += 8) {
    const Vector symbols = Ops::affine(Ops::splatEightBytes(at), toAes);
    for (int32_t k = 0; k < kRegisters; ++k)
      sums[k] = Ops::xorOf(Ops::aesProducts(sums[k], powers[k][0]), symbols);
  }
  for (; c < rest; c += kBlock, at += 8 * kBlock) {
    Vector chunks[kBlock];
    for (int32_t i = 0; i < kBlock; ++i) chunks[i] = Ops::affine(Ops::splatEightBytes(at + 8 * i), toAes);
    for (int32_t k = 0; k < kRegisters; ++k) {
      Vector block = chunks[kBlock - 1];
      for (int32_t i = 0; i + 1 < kBlock; ++i)
        block = Ops::xorOf(Ops::aesProducts(chunks[i], powers[k][kBlock - 2 - i]), block);
      sums[k] = Ops::xorOf(Ops::aesProducts(sums[k], powers[k][kBlock - 1]), block);
    }
  }
  bool clean = true;
  for (int32_t k = 0; k < kRegisters; ++k) {
    Vector u = sums[k];
    u = Ops::xorOf(Ops::template shiftUpInWords<1>(Ops::aesProducts(u, r[k])), u);
    u = Ops::xorOf(Ops::template shiftUpInWords<2>(Ops::aesProducts(u, r2[k])), u);
    u = Ops::xorOf(Ops::template shiftUpInWords<4>(Ops::aesProducts(u, r4[k])), u);
    const int32_t count = std::min(8, here - 8 * k);
    const Vector s = Ops::keepFirst(lastOfWords(u), count);
    Ops::storeFirst(out + 8 * k, count, Ops::affine(s, Ops::splatQword(maps.fromAes)));
    clean = clean && Ops::isZero(s);
  }
  return clean;
}

// group(std::integral_constant<int32_t, r>{}) for r = registers, 1 to 8; a
// switch rather than a table of functions, whose calls the sanitizer build
// would check through a runtime that C programs do not link.
template <typename Group>
bool inRegisters(int32_t registers, Group group) {
  switch (registers) {
    case 1:
      return group(std::integral_constant<int32_t, 1>{});
    case 2:
      return group(std::integral_constant<int32_t, 2>{});
    case 3:
      return group(std::integral_constant<int32_t, 3>{});
    case 4:
      return group(std::integral_constant<int32_t, 4>{});
    case 5:
      return group(std::integral_constant<int32_t, 5>{});
    case 6:
      return group(std::integral_constant<int32_t, 6>{});
    case 7:
      return group(std::integral_constant<int32_t, 7>{});
    default:
      return group(std::integral_constant<int32_t, 8>{});
  }
}

// The registers of 8 roots one pass of the Horner over the word takes,
// so that their sums stay in vector registers: 8 where the processor holds
// 32 vectors; operations that hold fewer say so, and a pass takes half as
// many registers of roots as they hold vectors. A pass more costs only the
// symbols' loads and maps again.
template <typename Operations = Ops>
constexpr int32_t rootRegistersPerPass() {
  if constexpr (requires { Operations::kVectorRegisters; }) {
    return Operations::kVectorRegisters / 2;
  } else {
    return 8;
  }
}

// out[i] = R(roots[i]) for i < count, R(x) = word[0] x^(n-1) + ... +
// word[n-1]; whether all are 0. Here syndromes of a group of up to 64, 8
// to a register, one pass over the word a group.
bool syndromesOf(const uint8_t* symbols, int32_t n, const uint8_t* roots, int32_t count,
                 const GFContext_8u* field, uint8_t* out) {
  const gfni::AesMaps* maps = aesMapsOf(field);
  const FieldMatrices fm = maps == nullptr ? fieldMatricesOf(field) : FieldMatrices{Ops::zero(), Ops::zero()};
  Chunks word{{}, nullptr, (n + 7) / 8};
  const int32_t first = n - 8 * (word.count - 1);
  std::memcpy(word.head + 8 - first, symbols, static_cast<std::size_t>(first));
  word.rest = symbols + first;
  bool clean = true;
  constexpr int32_t kGroup = 8 * rootRegistersPerPass();
  for (int32_t base = 0; base < count; base += kGroup) {
    const int32_t here = std::min(kGroup, count - base);
    const Vector points = Ops::loadFirst(roots + base, here);
    uint8_t* groupOut = out + base;
    const bool groupClean =
        maps != nullptr
            ? inRegisters((here + 7) / 8,
                          [&](auto registers) {
                            return syndromeGroupInAes<decltype(registers)::value>(
                                word, Ops::affine(points, Ops::splatQword(maps->toAes)), here, *maps,
                                groupOut);
                          })
            : inRegisters((here + 7) / 8, [&](auto registers) {
                return syndromeGroup<decltype(registers)::value>(word, points, here, fm, groupOut);
              });
    clean = groupClean && clean;
  }
  return clean;
}

// ---- Parity -----------------------------------------------------------------

// The parity by blocks of L symbols, L a multiple of G = parityCount. The
// remainder R (lane u the coefficient of x^(G-1-u)) takes a block B (lane j
// the coefficient of x^(L-1-j)) to (R x^(L-G) + B) x^G mod g: R lines up
// with B's first lanes, and the sum's map has column j x^(G+L-1-j) mod g.
// Each column times its symbol, the symbol spread over the column's lanes,
// is one byte product: the products of a block are independent, only the
// blocks chain, so blocks longer than G make the chain shorter. Codes of up
// to 16 or 32 parity symbols hold 4 or 2 columns per vector. Everything is
// worked in the byte-product field.
struct BlockMatrix {
  alignas(64) uint8_t columns[kLanes * kLanes];
  int32_t parityCount;
  int32_t blockLength;
  int32_t perVector;
  int32_t vectors;
  Vector parts;
};

// x^(G+power) mod g, into column L - 1 - power of the block matrix.
void storeColumn(BlockMatrix& matrix, int32_t lanes, int32_t power, Vector column) {
  const int32_t j = matrix.blockLength - 1 - power;
  Ops::storeFirst(matrix.columns + kLanes * (j / matrix.perVector) + lanes * (j % matrix.perVector), lanes,
                  column);
}

// P x^k mod g from column c = P and x^G .. x^(G+k-1) mod g in first: the
// lanes moved up k places, and the k top coefficients times those powers.
Vector timesPower(Vector c, const Vector* tops, const Vector* first, int32_t k, int32_t parityCount) {
  Vector result = Ops::keepFirst(rotatedDown(c, k), parityCount - k);
  for (int32_t u = 0; u < k; ++u) result = Ops::xorOf(result, Ops::aesProducts(tops[u], first[k - 1 - u]));
  return result;
}

// The columns of x^G .. x^(G+L-1) mod g. The first kAhead one after the
// other, then each kAhead from the last by products with those: the chain
// between rounds is one product, not kAhead.
constexpr int32_t kAhead = 4;
// Tall blocks from kAhead parity symbols on, where the columns' first
// round has kAhead powers, up to 8: at 16 the longer step costs more
// than its fewer blocks save (RS(255,239) 161 ns against 151).
constexpr int32_t kTallBlocksFrom = kAhead;
constexpr int32_t kTallBlocksUpTo = 8;
constexpr int32_t kTallBlockLanes = 64;

// The block length: G, or for codes of 4 to 8 parity symbols, whose
// chain of blocks would be long, the most whole blocks of G in a vector.
int32_t blockLengthFor(int32_t parityCount) {
  if (parityCount < kTallBlocksFrom || parityCount > kTallBlocksUpTo) return parityCount;
  return kTallBlockLanes / parityCount * parityCount;
}

// take(power, x^(G+power) mod g) for every power below blockLength.
template <typename Take>
[[gnu::always_inline]] inline void forEachColumn(const uint8_t* generator, int32_t parityCount,
                                                 int32_t blockLength, Vector toAes, Take take) {
  // Lane u: g's coefficient of x^(G-1-u), which is x^G mod g.
  const Vector reversing =
      Ops::addBytes(loadLanes(kReversedFrom), Ops::splatByte(static_cast<uint32_t>(parityCount)));
  Vector first[kAhead];
  first[0] = Ops::affine(
      Ops::keepFirst(Ops::permute(Ops::loadFirst(generator, parityCount), reversing), parityCount), toAes);
  take(0, first[0]);
  const int32_t firstCount = std::min(kAhead, parityCount);
  for (int32_t k = 1; k < firstCount; ++k) {
    const Vector top = spreadLane(first[k - 1], 0);
    first[k] = timesPower(first[k - 1], &top, first, 1, parityCount);
    take(k, first[k]);
  }
  Vector last = first[firstCount - 1];
  for (int32_t power = firstCount - 1; power + 1 < blockLength; power += kAhead) {
    Vector tops[kAhead];
    for (int32_t u = 0; u < kAhead; ++u) tops[u] = spreadLane(last, u);
    Vector next[kAhead];
    for (int32_t k = 1; k <= kAhead; ++k) next[k - 1] = timesPower(last, tops, first, k, parityCount);
    // Past the last power the columns are worked out but not taken.
    for (int32_t k = 1; k <= kAhead && power + k < blockLength; ++k) take(power + k, next[k - 1]);
    last = next[kAhead - 1];
  }
}

void buildBlockMatrix(const uint8_t* generator, int32_t parityCount, Vector toAes, BlockMatrix& matrix) {
  const int32_t lanes = parityCount <= 16 ? 16 : parityCount <= 32 ? 32 : kLanes;
  const int32_t blockLength = blockLengthFor(parityCount);
  matrix.parityCount = parityCount;
  matrix.blockLength = blockLength;
  matrix.perVector = kLanes / lanes;
  matrix.vectors = (blockLength + matrix.perVector - 1) / matrix.perVector;
  matrix.parts = loadLanes(lanes == 16 ? kPartOf16 : lanes == 32 ? kPartOf32 : kPartOf64);
  // Every column is stored whole, lanes past G as 0, so only the last
  // vector can hold a slot no column fills: a library call to clear them
  // all cost a fifth of a one-block parity.
  Ops::storeFirst(matrix.columns + kLanes * (matrix.vectors - 1), kLanes, Ops::zero());
  forEachColumn(generator, parityCount, blockLength, toAes,
                [&](int32_t power, Vector column) { storeColumn(matrix, lanes, power, column); });
}

// A message of at most one vector as a single block of its own length L:
// each column times its symbol as it is worked out, with no matrix to
// store and read back. From kAhead parity symbols on, where the columns'
// rounds hold for any L.
Vector remainderOfShort(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                        Vector toAes) {
  const Vector w = Ops::affine(Ops::loadFirst(symbols, length), toAes);
  Vector sum = Ops::zero();
  forEachColumn(generator, parityCount, length, toAes, [&](int32_t power, Vector column) {
    sum = Ops::xorOf(sum, Ops::aesProducts(column, spreadLane(w, length - 1 - power)));
  });
  return sum;
}

// The symbols of w that picks spreads over the columns' lanes of vector t
// of the matrix: kPerVector columns a vector, part q of its lanes takes
// w's lane kPerVector t + q.
template <int32_t kPerVector, typename Operations = Ops>
Vector blockSymbols(Vector w, Vector picks, int32_t t) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::template spreadParts<kPerVector>(w, picks, t);
  } else {
    return Ops::permute(w, picks);
  }
}

// Vector t of the matrix times its symbols of w.
template <int32_t kPerVector>
Vector columnsTimes(const BlockMatrix& matrix, int32_t t, Vector w, Vector picks) {
  return Ops::aesProducts(Ops::load(matrix.columns + kLanes * t), blockSymbols<kPerVector>(w, picks, t));
}

// The sums the block step keeps apart: four where the processor holds 32
// vectors in registers, which keeps the chain of additions short; two
// where it holds fewer, whose vectors are pairs of registers already
// working side by side, so that the sums stay in registers.
template <typename Operations = Ops>
constexpr int32_t blockSums() {
  if constexpr (requires { Operations::kVectorRegisters; }) {
    return Operations::kVectorRegisters >= 16 ? 4 : 2;
  } else {
    return 4;
  }
}

// The remainder after one more block: w = R + B times the matrix, each
// column by its symbol of w spread over its lanes, in sums apart; the
// parts of a vector of several columns are added last. Inlined into the
// loop over the blocks: a vector of two halves would otherwise pass to it
// through memory, a wait on each block.
template <int32_t kPerVector>
[[gnu::always_inline]] inline Vector afterBlock(Vector remainder, Vector block, const BlockMatrix& matrix) {
  constexpr int32_t kSums = blockSums();
  const Vector w = Ops::xorOf(remainder, block);
  const Vector advance = Ops::splatByte(static_cast<uint32_t>(kPerVector));
  Vector picks = matrix.parts;
  Vector sums[kSums];
  for (Vector& sum : sums) sum = Ops::zero();
  int32_t t = 0;
  for (; t + kSums <= matrix.vectors; t += kSums) {
    for (int32_t i = 0; i < kSums; ++i) {
      sums[i] = Ops::xorOf(sums[i], columnsTimes<kPerVector>(matrix, t + i, w, picks));
      picks = Ops::addBytes(picks, advance);
    }
  }
  // The last few into the first sum: an index that varies would keep the
  // sums in memory rather than in registers.
  for (; t < matrix.vectors; ++t) {
    sums[0] = Ops::xorOf(sums[0], columnsTimes<kPerVector>(matrix, t, w, picks));
    picks = Ops::addBytes(picks, advance);
  }
  Vector sum = sums[0];
  for (int32_t i = 1; i < kSums; ++i) sum = Ops::xorOf(sum, sums[i]);
  if constexpr (kPerVector >= 2) sum = Ops::xorOf(sum, rotatedDown(sum, 32));
  if constexpr (kPerVector == 4) sum = Ops::xorOf(sum, rotatedDown(sum, 16));
  return Ops::keepFirst(sum, matrix.parityCount);
}

template <int32_t kPerVector>
Vector remainderOf(const uint8_t* symbols, int32_t length, Vector toAes, const BlockMatrix& matrix) {
  const int32_t blockLength = matrix.blockLength;
  Vector remainder = Ops::zero();
  // Leading zeros make the first block whole.
  const int32_t first = length % blockLength;
  if (first > 0) {
    alignas(64) uint8_t padded[kLanes] = {};
    std::memcpy(padded + blockLength - first, symbols, static_cast<std::size_t>(first));
    remainder = afterBlock<kPerVector>(remainder, Ops::affine(Ops::load(padded), toAes), matrix);
  }
  for (int32_t at = first; at < length; at += blockLength) {
    remainder = afterBlock<kPerVector>(remainder,
                                       Ops::affine(Ops::loadFirst(symbols + at, blockLength), toAes), matrix);
  }
  return remainder;
}

void parityByBlocks(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                    const gfni::AesMaps& maps, uint8_t* parity) {
  const Vector toAes = Ops::splatQword(maps.toAes);
  BlockMatrix matrix;
  buildBlockMatrix(generator, parityCount, toAes, matrix);
  const Vector remainder = matrix.perVector == 4   ? remainderOf<4>(symbols, length, toAes, matrix)
                           : matrix.perVector == 2 ? remainderOf<2>(symbols, length, toAes, matrix)
                                                   : remainderOf<1>(symbols, length, toAes, matrix);
  Ops::storeFirst(parity, parityCount, Ops::affine(remainder, Ops::splatQword(maps.fromAes)));
}

// Short messages apart on 64-byte vectors only. Operations that hold fewer
// vectors in registers take one-block messages to AVX2's parity, and with
// this path compiled beside it their block loop ran at half speed
// (RS(255,223) 406 ns against 180).
template <typename Operations = Ops>
constexpr bool takesShortMessagesApart() {
  return !requires { Operations::kVectorRegisters; };
}

void parityOfShort(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
                   const gfni::AesMaps& maps, uint8_t* parity) {
  const Vector remainder =
      remainderOfShort(symbols, length, generator, parityCount, Ops::splatQword(maps.toAes));
  Ops::storeFirst(parity, parityCount, Ops::affine(remainder, Ops::splatQword(maps.fromAes)));
}

// ---- Root search -----------------------------------------------------------

// Coefficient i of the vectors' bytes in every lane.
Vector spreadCoefficient(const Vector* coefficients, int32_t i) {
  return spreadLane(coefficients[i / kLanes], i % kLanes);
}

// The exponents e < n, highest first, with locator(alpha^-e) = 0, at most
// degree of them; returns their number. The points alpha^-e are the
// exponent table's last n entries, 64 to a vector; Horner runs on every
// vector at once in the byte-product field, one product per coefficient,
// from the locator's vectors of coefficients there.
int32_t rootsOfCoefficients(const Vector* coefficients, int32_t degree, int32_t n, const GFContext_8u* field,
                            const gfni::AesMaps& maps, uint8_t* positions) {
  // At most degree roots are listed: none for a constant, whatever it is,
  // as erasures alone leave it.
  if (degree == 0) return 0;
  constexpr int32_t kMaxVectors = (kRsPolyBytes + kLanes - 1) / kLanes;
  const Vector toAes = Ops::splatQword(maps.toAes);
  const int32_t groups = (n + kLanes - 1) / kLanes;
  const uint8_t* run = gfExpTable(field) + (field->order - static_cast<uint32_t>(n));
  Vector points[kMaxVectors];
  Vector values[kMaxVectors];
  for (int32_t g = 0; g < groups; ++g) {
    points[g] = Ops::affine(Ops::loadFirst(run + kLanes * g, std::min(kLanes, n - kLanes * g)), toAes);
    values[g] = spreadCoefficient(coefficients, degree);
  }
  for (int32_t i = degree - 1; i >= 0; --i) {
    const Vector c = spreadCoefficient(coefficients, i);
    for (int32_t g = 0; g < groups; ++g) values[g] = Ops::xorOf(Ops::aesProducts(values[g], points[g]), c);
  }
  int32_t found = 0;
  for (int32_t g = 0; g < groups; ++g) {
    const int32_t here = std::min(kLanes, n - kLanes * g);
    uint64_t roots = Ops::zeroLanes(values[g]) & (here == kLanes ? ~uint64_t{0} : (uint64_t{1} << here) - 1);
    for (; roots != 0 && found < degree; roots &= roots - 1) {
      positions[found++] = static_cast<uint8_t>(n - 1 - (kLanes * g + std::countr_zero(roots)));
    }
  }
  return found;
}

// The same from the locator's bytes in the field's own representation.
int32_t rootsInAes(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   const gfni::AesMaps& maps, uint8_t* positions) {
  constexpr int32_t kMaxVectors = (kRsPolyBytes + kLanes - 1) / kLanes;
  const Vector toAes = Ops::splatQword(maps.toAes);
  Vector coefficients[kMaxVectors];
  for (int32_t v = 0; v <= degree / kLanes; ++v) {
    coefficients[v] =
        Ops::affine(Ops::loadFirst(locator + kLanes * v, std::min(kLanes, degree + 1 - kLanes * v)), toAes);
  }
  return rootsOfCoefficients(coefficients, degree, n, field, maps, positions);
}

// ---- Erasure factors ----------------------------------------------------------

// Lane l: l - 1, the lane below; added to -i + 1 it moves a polynomial up i
// places.
constexpr LaneTable kLaneBelow = laneTable([](int32_t l) { return l - 1; });

// p x^i, lanes past the vector dropped.
template <typename Operations = Ops>
Vector shiftedUp(Vector p, int32_t i) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    return Operations::shiftedUp(p, i);
  } else {
    const Vector from = Ops::addBytes(loadLanes(kLaneBelow), Ops::splatByte(static_cast<uint32_t>(1 - i)));
    return Ops::keepMasked(Ops::permute(p, from), ~uint64_t{0} << i);
  }
}

// a b, coefficients past the vector dropped; deg a = degree. Where lane
// moves take several instructions, a and b go to memory once: each
// coefficient of a is then one splat from there, and b x^i one load from
// i bytes below b, over the zeros under it.
template <typename Operations = Ops>
Vector productOf(Vector a, int32_t degree, Vector b) {
  if constexpr (HasQuickLaneMoves<Operations>) {
    alignas(64) uint8_t coefficients[kLanes];
    alignas(64) uint8_t shifted[2 * kLanes] = {};
    Ops::storeFirst(coefficients, kLanes, a);
    Ops::storeFirst(shifted + kLanes, kLanes, b);
    Vector sum = Ops::aesProducts(Ops::splatByte(coefficients[0]), b);
    for (int32_t i = 1; i <= degree; ++i) {
      sum =
          Ops::xorOf(sum, Ops::aesProducts(Ops::splatByte(coefficients[i]), Ops::load(shifted + kLanes - i)));
    }
    return sum;
  } else {
    Vector sum = Ops::aesProducts(spreadCoefficient(&a, 0), b);
    for (int32_t i = 1; i <= degree; ++i) {
      sum = Ops::xorOf(sum, Ops::aesProducts(spreadCoefficient(&a, i), shiftedUp(b, i)));
    }
    return sum;
  }
}

// The erasures' locator, the product of (1 + X x) for X = alpha^(n-1-p)
// over the listed positions p, in the byte-product field, for at most 63
// erasures: four products of a quarter each side by side, then multiplied
// together, so that no chain is longer than a quarter of the list; up to
// kOneChainErasures of them, one chain.
constexpr int32_t kErasureChains = 4;
constexpr int32_t kOneChainErasures = 6;

Vector erasureLocatorInAes(const int32_t* erasures, int32_t erasureCount, int32_t n,
                           const GFContext_8u* field, Vector toAes) {
  alignas(64) uint8_t locators[kLanes] = {};
  for (int32_t l = 0; l < erasureCount; ++l) locators[l] = gfExpTable(field)[n - 1 - erasures[l]];
  const Vector xs = Ops::affine(Ops::load(locators), toAes);
  if (erasureCount <= kOneChainErasures) {
    Vector chain = Ops::keepFirst(Ops::splatByte(1), 1);
    for (int32_t l = 0; l < erasureCount; ++l)
      chain = Ops::xorOf(chain, Ops::aesProducts(shiftedUp(chain, 1), spreadCoefficient(&xs, l)));
    return chain;
  }
  Vector chains[kErasureChains];
  for (Vector& chain : chains) chain = Ops::keepFirst(Ops::splatByte(1), 1);
  for (int32_t l = 0; l < erasureCount; ++l) {
    Vector& chain = chains[l % kErasureChains];
    chain = Ops::xorOf(chain, Ops::aesProducts(shiftedUp(chain, 1), spreadCoefficient(&xs, l)));
  }
  // Chain k holds ceil((erasureCount - k) / 4) factors.
  const int32_t quarter = (erasureCount + kErasureChains - 1) / kErasureChains;
  const Vector low = productOf(chains[0], quarter, chains[1]);
  const Vector high = productOf(chains[2], quarter, chains[3]);
  return productOf(low, 2 * quarter, high);
}

// poly times the erasures' locator, coefficients 0 to limit kept and the
// rest of the vector cleared, for limit < 64; the other kernels' bytes.
Vector timesErasureLocator(Vector p, int32_t degree, int32_t limit, Vector erasureLocator,
                           int32_t erasureCount) {
  const Vector product = degree <= erasureCount ? productOf(p, degree, erasureLocator)
                                                : productOf(erasureLocator, erasureCount, p);
  return Ops::keepFirst(product, limit + 1);
}

// The same on poly's bytes in the field's own representation.
void withErasureFactors(uint8_t* poly, int32_t degree, int32_t limit, Vector erasureLocator,
                        int32_t erasureCount, const gfni::AesMaps& maps) {
  const Vector p = Ops::affine(Ops::loadFirst(poly, limit + 1), Ops::splatQword(maps.toAes));
  const Vector product = timesErasureLocator(p, degree, limit, erasureLocator, erasureCount);
  Ops::storeFirst(poly, kLanes, Ops::affine(product, Ops::splatQword(maps.fromAes)));
}

// ---- Error values ------------------------------------------------------------

// The degree of a polynomial whose coefficients above limit are 0.
int32_t degreeBelow(const uint8_t* p, int32_t limit) {
  int32_t degree = limit;
  while (degree > 0 && p[degree] == 0) --degree;
  return degree;
}

// x^t in every lane, by squares.
Vector powerOf(Vector x, uint32_t t) {
  Vector result = Ops::splatByte(1);
  for (; t != 0; t >>= 1) {
    if ((t & 1u) != 0) result = Ops::aesProducts(result, x);
    x = Ops::aesProducts(x, x);
  }
  return result;
}

// p(points) in every lane, p's coefficients spread from its vectors.
Vector valuesOf(const Vector* coefficients, int32_t degree, Vector points) {
  Vector value = spreadCoefficient(coefficients, degree);
  for (int32_t i = degree - 1; i >= 0; --i) {
    value = Ops::xorOf(Ops::aesProducts(value, points), spreadCoefficient(coefficients, i));
  }
  return value;
}

// The decoders' last step for count errata at these exponents (the last
// erasureCount the erasures'), the errata locator L and the evaluator W, in
// a field of 256 elements: the plain path's checks, then Forney's values
// Y = X^(2-b) W(X^-1) / L'(X^-1) added in, with alpha^b the first root. In
// characteristic 2, L'(y) = D(y^2) with D_i = L_(2i+1). The values of 64
// errata a vector, each product one instruction and the quotient through
// the inverse instruction; nothing is added unless every erratum passes.
// The polynomials of the last step in the byte-product field, 64
// coefficients a vector: the locator's odd terms D and the evaluator W.
struct ForneyTerms {
  const Vector* odd;
  int32_t oddDegree;
  const Vector* omega;
  int32_t evaluatorDegree;
};

// t = 2 - b modulo 2^m - 1 for the first root alpha^b; every index is
// reduced into the tables.
uint32_t forneyExponentOf(const RSDecoder& decoder) {
  const uint32_t groupOrder = decoder.field->order - 1;
  const uint32_t logRoot = gfLogTable(decoder.field)[decoder.roots[0]] % groupOrder;
  return (groupOrder + 2 - logRoot) % groupOrder;
}

// Forney's values X^t W(X^-1) / L'(X^-1) at x = X and y = X^-1, in the
// field's own representation, and in vanishing the lanes where L' is 0.
Vector forneyValuesAt(Vector x, Vector y, const ForneyTerms& terms, uint32_t t, const gfni::AesMaps& maps,
                      uint64_t& vanishing) {
  const Vector identity = Ops::splatQword(gfni::kReversedOneHot);
  const Vector delta = valuesOf(terms.odd, terms.oddDegree, Ops::aesProducts(y, y));
  vanishing = Ops::zeroLanes(delta);
  const Vector w = valuesOf(terms.omega, terms.evaluatorDegree, y);
  const Vector value =
      Ops::aesProducts(Ops::aesProducts(powerOf(x, t), w), Ops::affineOfInverse(delta, identity));
  return Ops::affine(value, Ops::splatQword(maps.fromAes));
}

bool correctWithTerms(const uint8_t* positions, int32_t count, const ForneyTerms& terms, uint8_t* codeword,
                      const RSDecoder& decoder, const gfni::AesMaps& maps) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const Vector toAes = Ops::splatQword(maps.toAes);
  const uint32_t t = forneyExponentOf(decoder);
  alignas(64) uint8_t values[kRsPolyBytes];
  for (int32_t base = 0; base < count; base += kLanes) {
    const int32_t here = std::min(kLanes, count - base);
    alignas(64) uint8_t locators[kLanes] = {};
    for (int32_t j = 0; j < here; ++j) locators[j] = gfExpTable(field)[positions[base + j]];
    const Vector x = Ops::affine(Ops::load(locators), toAes);
    const Vector y = Ops::affineOfInverse(x, Ops::splatQword(gfni::kReversedOneHot));
    uint64_t vanishing = 0;
    const Vector value = forneyValuesAt(x, y, terms, t, maps, vanishing);
    if ((vanishing & (here == kLanes ? ~uint64_t{0} : (uint64_t{1} << here) - 1)) != 0) return false;
    Ops::storeFirst(values + base, here, value);
  }
  for (int32_t j = 0; j < count; ++j) codeword[n - 1 - positions[j]] ^= values[j];
  return true;
}

bool correctInAes(const uint8_t* positions, int32_t count, int32_t erasureCount, const uint8_t* locator,
                  const uint8_t* evaluator, uint8_t* codeword, const RSDecoder& decoder,
                  const gfni::AesMaps& maps) {
  const int32_t limit = rsParityCount(decoder) + 1;
  if (!rsErrataFitCode(positions, count, erasureCount, decoder)) return false;
  const int32_t locatorDegree = degreeBelow(locator, limit);
  const int32_t evaluatorDegree = degreeBelow(evaluator, limit);
  if (evaluatorDegree > locatorDegree) return false;
  const Vector toAes = Ops::splatQword(maps.toAes);
  constexpr int32_t kMaxVectors = (kRsPolyBytes + kLanes - 1) / kLanes;
  alignas(64) uint8_t oddTerms[kRsPolyBytes] = {};
  Vector odd[kMaxVectors];
  Vector omega[kMaxVectors];
  const ForneyTerms terms{odd, std::max((locatorDegree - 1) / 2, 0), omega, evaluatorDegree};
  for (int32_t i = 0; 2 * i + 1 <= locatorDegree; ++i) oddTerms[i] = locator[2 * i + 1];
  for (int32_t v = 0; v <= terms.oddDegree / kLanes; ++v) {
    odd[v] = Ops::affine(
        Ops::loadFirst(oddTerms + kLanes * v, std::min(kLanes, terms.oddDegree + 1 - kLanes * v)), toAes);
  }
  for (int32_t v = 0; v <= evaluatorDegree / kLanes; ++v) {
    omega[v] = Ops::affine(
        Ops::loadFirst(evaluator + kLanes * v, std::min(kLanes, evaluatorDegree + 1 - kLanes * v)), toAes);
  }
  return correctWithTerms(positions, count, terms, codeword, decoder, maps);
}

// ---- Berlekamp-Massey in registers --------------------------------------------

// a in the lanes of take, b in the others: without a branch, as whether a
// round of the iteration lengthens follows the word.
Vector chosen(uint64_t take, Vector a, Vector b) {
  return Ops::xorOf(b, Ops::keepMasked(Ops::xorOf(a, b), take));
}

// The largest i with p_i != 0, or 0.
int32_t degreeInVector(Vector p) {
  const uint64_t nonzero = ~Ops::zeroLanes(p);
  return nonzero == 0 ? 0 : 63 - std::countl_zero(nonzero);
}

// p / x^k, the lanes from k on moved down k places, for 0 <= k < 64; the
// top k lanes are left as the caller cuts them.
Vector shiftedDown(Vector p, int32_t k) { return rotatedDown(p, k); }

// The locator and evaluator a decoder's iteration finds, in the
// byte-product field.
struct KeyEquation {
  Vector locator;
  Vector evaluator;
};

// The largest code whose iteration fits one vector: t has parityCount + 1
// coefficients, and b, x times an earlier lambda, one more.
constexpr int32_t kMaxParityInRegisters = kLanes - 2;

// The iteration without inversions on t = S Gamma (t_0 = 1), from round
// erasureCount on, as the AVX2 kernels run it: lambda and b, and the
// discrepancies d and e of the coming rounds, one register each in the
// byte-product field. Lane j of d is the discrepancy of the round j ahead;
// each round takes lane 0's, then moves d down a lane. Lanes carried in at
// the top are never read: a lane reaches 0 only after 63 rounds. lambda
// comes out a nonzero multiple of the dividing rounds' locator, which its
// constant term divides out. Then sigma = lambda / lambda_0 and omega =
// sigma t mod x^(parityCount+1), zero above parityCount; parityCount at
// most kMaxParityInRegisters.
KeyEquation berlekampMasseyInAes(Vector t, int32_t erasureCount, int32_t parityCount) {
  Vector d = Ops::keepFirst(shiftedDown(t, erasureCount + 1), parityCount - erasureCount);
  Vector e = Ops::keepFirst(shiftedDown(t, erasureCount), parityCount - erasureCount + 1);
  Vector lambda = Ops::keepFirst(Ops::splatByte(1), 1);
  Vector b = shiftedUp(lambda, 1);
  Vector gamma = Ops::splatByte(1);
  Vector delta = spreadLane(d, 0);
  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    const uint64_t lengthens = (Ops::zeroLanes(delta) & 1u) == 0 && length < r - p ? ~uint64_t{0} : 0;
    const Vector nextD = Ops::xorOf(Ops::aesProducts(d, gamma), Ops::aesProducts(e, delta));
    const Vector nextLambda = Ops::xorOf(Ops::aesProducts(lambda, gamma), Ops::aesProducts(b, delta));
    e = chosen(lengthens, d, e);
    b = shiftedUp(chosen(lengthens, lambda, b), 1);
    gamma = chosen(lengthens, delta, gamma);
    // The next round's discrepancy is lane 1 before the move.
    delta = spreadLane(nextD, 1);
    d = rotatedDown(nextD, 1);
    lambda = nextLambda;
    const int32_t newLength = r - p;
    p = lengthens != 0 ? r - length : p;
    length = lengthens != 0 ? newLength : length;
  }
  const Vector byInverse =
      Ops::affineOfInverse(spreadLane(lambda, 0), Ops::splatQword(gfni::kReversedOneHot));
  const Vector locator = Ops::keepFirst(Ops::aesProducts(lambda, byInverse), parityCount + 1);
  return {locator, Ops::keepFirst(productOf(locator, degreeInVector(locator), t), parityCount + 1)};
}

// ---- Euclid's algorithm in registers -------------------------------------------

// One division's digits one at a time from the top, each scaling the
// dividend and its Bezout factor by the divisor's leading coefficient
// before it takes the top coefficient away. A zero digit only scales: no
// branch on the word's values.
void longDivisionStep(Vector& dividend, Vector& bezoutPrevious, Vector divisor, Vector bezoutCurrent,
                      Vector lead, int32_t dividendDegree, int32_t divisorDegree) {
  for (int32_t i = dividendDegree; i >= divisorDegree; --i) {
    const Vector digit = spreadCoefficient(&dividend, i);
    const int32_t shift = i - divisorDegree;
    dividend =
        Ops::xorOf(Ops::aesProducts(dividend, lead), Ops::aesProducts(shiftedUp(divisor, shift), digit));
    bezoutPrevious = Ops::xorOf(Ops::aesProducts(bezoutPrevious, lead),
                                Ops::aesProducts(shiftedUp(bezoutCurrent, shift), digit));
  }
}

// Euclid's algorithm on x^(parityCount+1) and t = S Gamma, as the AVX2
// kernels run it, divisions while the divisor's degree exceeds threshold,
// but without inversions: each digit scales the dividend and its Bezout
// factor by the divisor's leading coefficient before it takes the top
// coefficient away, so that no inverse lies on the chain from one division
// to the next. Every remainder and Bezout factor is then a nonzero multiple
// of the dividing one, both of a pair by the same multiple: their degrees,
// the locator's roots and the quotients of Forney's values are theirs. The
// four polynomials are one register each in the byte-product field. omega
// is the last divisor and the locator its Bezout factor; parityCount at
// most kMaxParityInRegisters, so that x^(parityCount+1) fits.
KeyEquation euclidInAes(Vector t, int32_t parityCount, int32_t threshold) {
  Vector dividend = shiftedUp(Ops::keepFirst(Ops::splatByte(1), 1), parityCount + 1);
  Vector divisor = t;
  Vector bezoutPrevious = Ops::zero();
  Vector bezoutCurrent = Ops::keepFirst(Ops::splatByte(1), 1);
  int32_t dividendDegree = parityCount + 1;
  int32_t divisorDegree = degreeInVector(divisor);
  while (divisorDegree > threshold) {
    const Vector lead = spreadCoefficient(&divisor, divisorDegree);
    if (dividendDegree == divisorDegree + 1) [[likely]] {
      // The usual division of two digits in one: the second digit is the
      // dividend's next coefficient after the first step, lead D_(v) +
      // q1 V_(v-1), read from the polynomials as they were, and the two
      // steps' sums are lead^2 D + lead q1 x V + q2 V.
      const Vector q1 = spreadCoefficient(&dividend, dividendDegree);
      const Vector q2 = Ops::xorOf(Ops::aesProducts(lead, spreadCoefficient(&dividend, divisorDegree)),
                                   Ops::aesProducts(q1, spreadCoefficient(&divisor, divisorDegree - 1)));
      const Vector leadSquared = Ops::aesProducts(lead, lead);
      const Vector leadQ1 = Ops::aesProducts(lead, q1);
      dividend = Ops::xorOf(Ops::xorOf(Ops::aesProducts(dividend, leadSquared),
                                       Ops::aesProducts(shiftedUp(divisor, 1), leadQ1)),
                            Ops::aesProducts(divisor, q2));
      bezoutPrevious = Ops::xorOf(Ops::xorOf(Ops::aesProducts(bezoutPrevious, leadSquared),
                                             Ops::aesProducts(shiftedUp(bezoutCurrent, 1), leadQ1)),
                                  Ops::aesProducts(bezoutCurrent, q2));
    } else {
      longDivisionStep(dividend, bezoutPrevious, divisor, bezoutCurrent, lead, dividendDegree, divisorDegree);
    }
    // The remainder, cut below the divisor's degree as the other kernels
    // cut it, becomes the divisor.
    dividend = Ops::keepFirst(dividend, divisorDegree);
    std::swap(dividend, divisor);
    std::swap(bezoutPrevious, bezoutCurrent);
    // A remainder mostly has the degree one below its divisor's: taken
    // as read, it lets the next division start before the degree comes
    // out of the vector, and the branch on it is mostly foreseen.
    dividendDegree = divisorDegree;
    const int32_t below = divisorDegree - 1;
    if (((Ops::zeroLanes(divisor) >> below) & 1u) == 0) [[likely]] {
      divisorDegree = below;
    } else {
      divisorDegree = degreeInVector(divisor);
    }
  }
  return {bezoutCurrent, divisor};
}

// ---- Root search, error values and correction in one sweep -------------------

// What the sweep takes from the key equation: the errors' locator and its
// degree, the errata locator's degree, and the erasures.
struct ErrataSweep {
  Vector errorLocator;
  int32_t degree;
  int32_t locatorDegree;
  const int32_t* erasures;
  int32_t erasureCount;
};

// The sweep computes the error values at every position, which repays
// skipping the list of the errata's positions while that is a vector or
// two of few terms: words of one vector, or codes of at most kSweepParity
// parity symbols. Longer codes with more errata take the list, whose
// values fill one vector whatever the word's length.
constexpr int32_t kSweepParity = 8;
bool sweepsEveryPosition(int32_t n, int32_t parityCount) {
  return n <= kLanes || parityCount <= kSweepParity;
}

// The lowest count bits of mask.
uint64_t lowestBits(uint64_t mask, int32_t count) {
  uint64_t kept = 0;
  for (int32_t i = 0; i < count && mask != 0; ++i, mask &= mask - 1) kept |= mask & (~mask + 1);
  return kept;
}

// The decoders' last step over every position at once, 64 a vector: lane
// j of group g is codeword byte 64 g + j, whose point X^-1 = alpha^-e (e =
// n - 1 - 64 g - j) is the exponent table's entry n - 64 g - j from its
// end. The errors' locator is evaluated there, its zero lanes are the
// errors (at most its degree of them, lowest lanes first, as a list of
// them would keep), the erasures' lanes join them, and the plain path's
// checks follow in its order: as many roots as the degree, 2 errors +
// erasures within n - k, the evaluator's degree within the locator's, the
// derivative nonzero at every erratum. Forney's values are then computed
// for every lane and added where the errata lie; nothing is added unless
// every check passes.
bool correctInOneSweep(const ErrataSweep& sweep, const ForneyTerms& terms, uint8_t* codeword,
                       const RSDecoder& decoder, const gfni::AesMaps& maps) {
  const GFContext_8u* field = decoder.field;
  const int32_t n = decoder.codeLength;
  const int32_t groups = (n + kLanes - 1) / kLanes;
  constexpr int32_t kMaxGroups = (kRsPolyBytes + kLanes - 1) / kLanes;
  const Vector toAes = Ops::splatQword(maps.toAes);
  const uint8_t* run = gfExpTable(field) + (field->order - static_cast<uint32_t>(n));
  Vector points[kMaxGroups];
  uint64_t errata[kMaxGroups];
  int32_t found = 0;
  for (int32_t g = 0; g < groups; ++g) {
    const int32_t here = std::min(kLanes, n - kLanes * g);
    points[g] = Ops::affine(Ops::loadFirst(run + kLanes * g, here), toAes);
    errata[g] = 0;
    if (sweep.degree == 0) continue;
    const Vector values = valuesOf(&sweep.errorLocator, sweep.degree, points[g]);
    const uint64_t inWord = here == kLanes ? ~uint64_t{0} : (uint64_t{1} << here) - 1;
    errata[g] = lowestBits(Ops::zeroLanes(values) & inWord, sweep.degree - found);
    found += std::popcount(errata[g]);
  }
  if (found != sweep.degree) return false;
  const int32_t count = found + sweep.erasureCount;
  if (2 * count - sweep.erasureCount > rsParityCount(decoder)) return false;
  if (terms.evaluatorDegree > sweep.locatorDegree) return false;
  for (int32_t l = 0; l < sweep.erasureCount; ++l) {
    const int32_t position = sweep.erasures[l];
    errata[position / kLanes] |= uint64_t{1} << (position % kLanes);
  }
  const uint32_t t = forneyExponentOf(decoder);
  alignas(64) uint8_t values[kRsPolyBytes];
  for (int32_t g = 0; g < groups; ++g) {
    if (errata[g] == 0) continue;
    const Vector y = points[g];
    const Vector x = Ops::affineOfInverse(y, Ops::splatQword(gfni::kReversedOneHot));
    uint64_t vanishing = 0;
    const Vector value = forneyValuesAt(x, y, terms, t, maps, vanishing);
    if ((vanishing & errata[g]) != 0) return false;
    Ops::storeFirst(values + kLanes * g, kLanes, value);
  }
  for (int32_t g = 0; g < groups; ++g) {
    for (uint64_t lanes = errata[g]; lanes != 0; lanes &= lanes - 1) {
      const int32_t j = kLanes * g + std::countr_zero(lanes);
      codeword[j] ^= values[j];
    }
  }
  return true;
}

// Lane i: lane 2i + 1, the odd terms of a polynomial.
constexpr LaneTable kOddTerms = laneTable([](int32_t l) { return 2 * l + 1; });

// The decoders from the syndromes t = S on (t_0 = 1, zero above
// parityCount through 64 bytes), for codes of at most
// kMaxParityInRegisters parity symbols over fields of 256 elements, every
// polynomial in one register in the byte-product field: the erasures'
// locator once, for both products; the iteration; the errors' locator's
// roots, which must be as many as its degree, as the plain decoders
// require; then the plain path's checks and the errata's values.
// Not inlined: its frame and that of the other kernels' steps, which its
// caller takes where it does not, are never on the stack together.
[[gnu::noinline]] bool decodeInAes(bool euclid, const uint8_t* t, const int32_t* erasures,
                                   int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder,
                                   const gfni::AesMaps& maps) {
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  const Vector toAes = Ops::splatQword(maps.toAes);
  Vector syndromes = Ops::affine(Ops::loadFirst(t, parityCount + 1), toAes);
  const Vector erasureLocator =
      erasureCount > 0 ? erasureLocatorInAes(erasures, erasureCount, n, decoder.field, toAes) : Ops::zero();
  if (erasureCount > 0) {
    syndromes =
        timesErasureLocator(syndromes, degreeInVector(syndromes), parityCount, erasureLocator, erasureCount);
  }
  const KeyEquation found = euclid ? euclidInAes(syndromes, parityCount, (erasureCount + parityCount) / 2)
                                   : berlekampMasseyInAes(syndromes, erasureCount, parityCount);
  const int32_t degree = degreeInVector(found.locator);
  // The errata locator: the errors' times the erasures' factors.
  const Vector locator =
      erasureCount > 0 ? timesErasureLocator(found.locator, degree, parityCount, erasureLocator, erasureCount)
                       : found.locator;
  const int32_t locatorDegree = degreeInVector(locator);
  const int32_t evaluatorDegree = degreeInVector(found.evaluator);
  const int32_t oddDegree = std::max((locatorDegree - 1) / 2, 0);
  const Vector odd = Ops::keepFirst(Ops::permute(locator, loadLanes(kOddTerms)), oddDegree + 1);
  const ForneyTerms terms{&odd, oddDegree, &found.evaluator, evaluatorDegree};
  if (sweepsEveryPosition(n, parityCount)) {
    const ErrataSweep sweep{found.locator, degree, locatorDegree, erasures, erasureCount};
    return correctInOneSweep(sweep, terms, codeword, decoder, maps);
  }
  // The errors' locator's roots, which must be as many as its degree, then
  // the erasures after them, the plain path's checks and the values.
  uint8_t positions[kRsPolyBytes];
  const int32_t roots = rootsOfCoefficients(&found.locator, degree, n, decoder.field, maps, positions);
  if (roots != degree) return false;
  for (int32_t l = 0; l < erasureCount; ++l) positions[roots + l] = static_cast<uint8_t>(n - 1 - erasures[l]);
  if (!rsErrataFitCode(positions, roots + erasureCount, erasureCount, decoder)) return false;
  if (evaluatorDegree > locatorDegree) return false;
  return correctWithTerms(positions, roots + erasureCount, terms, codeword, decoder, maps);
}

}  // namespace

// ---- Entry points -----------------------------------------------------------

void parity(const uint8_t* symbols, int32_t length, const uint8_t* generator, int32_t parityCount,
            const GFContext_8u* field, uint8_t* parity) {
  const gfni::AesMaps& maps = *gfni::aesMapsOf(field);
  if (takesShortMessagesApart() && parityCount >= kAhead && length <= kLanes)
    return parityOfShort(symbols, length, generator, parityCount, maps, parity);
  parityByBlocks(symbols, length, generator, parityCount, maps, parity);
}

void messageValues(const uint8_t* symbols, int32_t length, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, uint8_t* values) {
  syndromesOf(symbols, length, roots, count, field, values);
}

namespace {

// The syndromes are what the later steps start from; a clean word is
// accepted as it stands. The steps in registers read the syndromes alone;
// the others read the polynomial's bytes through, zero above them, which
// only their codes pay to clear.
bool decodeBy(bool euclid, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
              const RSDecoder& decoder) {
  const int32_t parityCount = rsParityCount(decoder);
  alignas(64) uint8_t s[kRsPolyBytes];
  s[0] = 1;
  if (aesMapsOf(decoder.field) == nullptr || parityCount > kMaxParityInRegisters) {
    std::memset(s + 1 + parityCount, 0, static_cast<std::size_t>(kRsPolyBytes - 1 - parityCount));
  }
  if (syndromesOf(codeword, decoder.codeLength, decoder.roots, parityCount, decoder.field, s + 1))
    return true;
  return finishDecoding(euclid, s, erasures, erasureCount, codeword, decoder);
}

}  // namespace

bool decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
            const RSDecoder& decoder) {
  return decodeBy(algorithm == RsAlgorithm::Euclid, erasures, erasureCount, codeword, decoder);
}

#ifdef RUKOT_TESTING
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                   uint8_t* positions) {
  const gfni::AesMaps* maps = gfni::aesMapsOf(field);
  return maps == nullptr ? -1 : rootsInAes(locator, degree, n, field, *maps, positions);
}

bool correct(const uint8_t* positions, int32_t count, int32_t erasureCount, const uint8_t* locator,
             const uint8_t* evaluator, uint8_t* codeword, const RSDecoder& decoder) {
  const gfni::AesMaps* maps = gfni::aesMapsOf(decoder.field);
  return maps != nullptr &&
         correctInAes(positions, count, erasureCount, locator, evaluator, codeword, decoder, *maps);
}

bool mulErasureFactors(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount, int32_t n,
                       const GFContext_8u* field) {
  const gfni::AesMaps* maps = gfni::aesMapsOf(field);
  if (maps == nullptr || limit >= kLanes) return false;
  const Vector locator = erasureLocatorInAes(erasures, erasureCount, n, field, Ops::splatQword(maps->toAes));
  withErasureFactors(poly, degreeBelow(poly, limit), limit, locator, erasureCount, *maps);
  return true;
}

bool euclidKeyEquation(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                       uint8_t* sigma, uint8_t* omega) {
  const gfni::AesMaps* maps = gfni::aesMapsOf(field);
  if (maps == nullptr || parityCount > kMaxParityInRegisters) return false;
  const Vector syndromes = Ops::affine(Ops::loadFirst(t, parityCount + 1), Ops::splatQword(maps->toAes));
  const KeyEquation found = euclidInAes(syndromes, parityCount, threshold);
  Ops::storeFirst(sigma, kLanes, Ops::affine(found.locator, Ops::splatQword(maps->fromAes)));
  Ops::storeFirst(omega, kLanes, Ops::affine(found.evaluator, Ops::splatQword(maps->fromAes)));
  return true;
}

void primitiveResults(const uint8_t* a, const uint8_t* b, int32_t count, uint8_t* out) {
  const Vector x = Ops::load(a);
  const Vector y = Ops::load(b);
  const Vector results[] = {
      Ops::affine(x, y),
      Ops::aesProducts(x, y),
      Ops::permute(x, y),
      Ops::addBytes(x, y),
      Ops::xorOf(x, y),
      Ops::keepFirst(x, count),
      Ops::keepMasked(x, 0x0123456789ABCDEFu * b[1]),
      Ops::affineOfInverse(x, y),
      Ops::splatQword(Ops::zeroLanes(Ops::keepMasked(x, 0x0123456789ABCDEFu * b[2]))),
      Ops::loadFirst(a, count),
      Ops::splatEightBytes(a + count % 57),
      Ops::splatQword(0x0123456789ABCDEFu ^ b[0]),
      Ops::splatByte(a[1]),
      Ops::template shiftUpInWords<1>(x),
      Ops::template shiftUpInWords<2>(x),
      Ops::template shiftUpInWords<4>(x),
      spreadLane(x, b[3] & 63),
      rotatedDown(x, b[4] & 63),
      shiftedUp(x, b[5] & 63),
      blockSymbols<1>(x, Ops::splatByte(b[6] & 63), b[6] & 63),
      blockSymbols<2>(x, Ops::addBytes(loadLanes(kPartOf32), Ops::splatByte(2 * (b[7] & 31))), b[7] & 31),
      blockSymbols<4>(x, Ops::addBytes(loadLanes(kPartOf16), Ops::splatByte(4 * (b[8] & 15))), b[8] & 15),
      productOf(x, b[9] & 63, y),
      spreadOverWords(x, b[10] & 7),
      Ops::keepFirst(lastOfWords(x), 8)};
  uint8_t* at = out;
  for (const Vector& v : results) {
    Ops::storeFirst(at, kLanes, v);
    at += kLanes;
  }
  // A short store leaves the bytes past it as they were.
  Ops::storeFirst(at, count, y);
  at[kLanes] = Ops::isZero(Ops::keepFirst(x, count)) ? 1 : 0;
}
#endif
