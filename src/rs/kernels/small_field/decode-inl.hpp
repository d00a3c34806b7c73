// The decoders for fields of at most 16 elements, on SSSE3 or NEON. A
// word of such a field has at most 15 symbols, one per byte lane of a
// vector, and the field's exponent and logarithm tables fit one register
// each: one table lookup takes the logarithms or powers of all symbols at
// once. Every polynomial of these codes, of degree at most n - k + 1 <= 15,
// is one vector too: the syndromes, both key equations, the root search and
// the errata values over all positions at once. They follow the portable
// decoders step by step, so the results are theirs, and the same checks
// refuse the same words.
//
// One body serves every instruction set of 16-byte vectors. Its kernel
// file (x86/ssse3_small_field.cpp, arm/neon_small_field.cpp) includes it
// inside the set's namespace and target region, after <algorithm>, <bit>,
// <cstring>, gf/field.hpp, the set's primitives (its *_ops.hpp, whose
// lookup gives 0 for an index with the top bit set) and these, in its
// anonymous namespace:
//   namespace isa: the set's primitives,
//   added(a, b), subtracted(a, b), smaller(a, b): bytewise sums,
//     differences and unsigned minima,
//   greater(a, b): 0xFF where a > b, for lanes below 128,
//   fromHalves(low, high): byte j of low in lane j, of high in lane 8 + j,
//   loadHalves(low, high): the 8 bytes at each in the same lanes,
//   lanesSet(mask): the number of lanes set,
//   laneSum(v): the XOR of all 16 lanes.
// It defines decodeSmallField, which the set's family header declares.
#ifndef RUKOT_SMALL_FIELD_PRIMITIVES
#error "the small fields' decoders are included by an instruction set's kernel file, after its primitives"
#endif

namespace {

using isa::equalBytes;
using isa::lookup;
using isa::splat;
using isa::Vector;
using isa::zero;
using isa::zeroBytes;

// The vector moved one lane up, 0 coming into lane 0, or one lane down.
Vector shiftedUpOne(Vector v) { return isa::shiftUpOne(v, zero()); }
Vector shiftedDownOne(Vector v) { return isa::shiftDown<1>(v, zero()); }
uint32_t firstLane(Vector v) { return isa::firstByte(v); }
// Bit i set where lane i is not 0.
uint32_t nonZeroLanes(Vector v) { return ~zeroBytes(v) & 0xFFFFu; }

// The field's two tables in registers, each entry masked to the field's
// bits: they sit in caller memory, and no byte of them may make a later
// index leave its table. Tables of fewer than 16 entries are read entry by
// entry, since 16 bytes from them would run past the record.
struct SmallField {
  Vector exp;
  Vector log;
  Vector groupOrder;
  uint32_t logOfFirstRoot;
};

Vector loadTable(const uint8_t* table, uint32_t order) {
  if (order == kRsSmallFieldOrder) return isa::loadVector(table);
  uint64_t bytes = 0;
  for (uint32_t a = 0; a < order; ++a) bytes |= uint64_t{table[a]} << (8 * a);
  return fromHalves(bytes, 0);
}

SmallField smallFieldOf(const RSDecoder& decoder) {
  const GFContext_8u* field = decoder.field;
  const uint32_t order = field->order;
  const uint32_t groupOrder = order - 1;
  const Vector mask = splat(groupOrder);
  return {loadTable(gfExpTable(field), order) & mask, loadTable(gfLogTable(field), order) & mask, mask,
          gfLogTable(field)[decoder.roots[0] & groupOrder] & groupOrder};
}

// a + b modulo q - 1 in every lane, for a, b below q - 1: where the sum is
// below q - 1, taking q - 1 off wraps it past 255 - (q - 1), so the smaller
// of the two is the residue. A logarithm entry of q - 1, which only a
// caller's change to the table makes, still gives a lane below q.
Vector addLogs(Vector a, Vector b, const SmallField& f) {
  const Vector sum = added(a, b);
  return smaller(sum, subtracted(sum, f.groupOrder));
}

Vector lanes() {
  alignas(16) static constexpr uint8_t kLanes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return isa::loadVector(kLanes);
}

// The polynomial 1.
Vector polynomialOne() { return fromHalves(1, 0); }

// The n <= 15 symbols in lanes 0 .. n-1, zeros above, reading no byte past
// them: two 8-byte reads that overlap for n >= 8, their second half
// looked up to its place.
Vector loadWord(const uint8_t* word, int32_t n) {
  if (n < 8) {
    uint64_t bytes = 0;
    for (int32_t j = 0; j < n; ++j) bytes |= uint64_t{word[j]} << (8 * j);
    return fromHalves(bytes, 0);
  }
  const Vector both = loadHalves(word, word + n - 8);
  const Vector lane = lanes();
  // Lane j >= 8 holds byte j at j + 16 - n of both; lanes from n on take
  // an index with its top bit set, which the lookup turns into 0.
  const Vector upper = greater(lane, splat(7));
  const Vector beyond = greater(lane, splat(static_cast<uint32_t>(n - 1)));
  const Vector index = added(lane, upper & splat(static_cast<uint32_t>(16 - n))) | beyond;
  return lookup(both, index);
}

Vector isZero(Vector v) { return equalBytes(v, zero()); }
Vector isNonZero(Vector v) { return ~isZero(v); }
Vector lanesBelow(int32_t count) { return greater(splat(static_cast<uint32_t>(count)), lanes()); }
bool anyLaneSet(Vector mask) { return zeroBytes(mask) != 0xFFFFu; }

// The exponent e = n - 1 - j of the symbol in lane j < n, 0 above, where
// no symbol is: e < n < q.
Vector exponentsOf(int32_t n) {
  return subtracted(splat(static_cast<uint32_t>(n - 1)), lanes()) & lanesBelow(n);
}

// a l modulo q - 1 in every lane, for lanes a and l below q - 1, by
// doubling over l's bits.
Vector timesLog(Vector a, uint32_t l, const SmallField& f) {
  Vector product = zero();
  for (uint32_t bits = l; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) product = addLogs(product, a, f);
    a = addLogs(a, a, f);
  }
  return product;
}

Vector logsOf(Vector v, const SmallField& f) { return lookup(f.log, v) & f.groupOrder; }

// -a modulo q - 1 in every lane, for lanes below q - 1.
Vector negatedLogs(Vector a, const SmallField& f) { return isNonZero(a) & subtracted(f.groupOrder, a); }

// v alpha^l lane by lane, l below q - 1.
Vector timesPower(Vector v, uint32_t l, const SmallField& f) {
  const Vector power = addLogs(logsOf(v, f), splat(l), f);
  return lookup(f.exp, power) & isNonZero(v);
}

// The degree of the polynomial whose coefficient of x^i is lane i, 0 for
// the zero polynomial.
int32_t degreeOf(Vector p) {
  const uint32_t present = nonZeroLanes(p);
  return present == 0 ? 0 : std::bit_width(present) - 1;
}

// The lane-by-lane products.
Vector productOf(Vector a, Vector b, const SmallField& f) {
  const Vector product = lookup(f.exp, addLogs(logsOf(a, f), logsOf(b, f), f));
  return product & isNonZero(a) & isNonZero(b);
}

// p x^shift for shift >= 0, the coefficients past x^15 dropped: lanes
// below shift take an index with its top bit set, which gives 0.
Vector shiftedUp(Vector p, int32_t shift) {
  return lookup(p, subtracted(lanes(), splat(static_cast<uint32_t>(shift))));
}

// p(X^-1) in lane j, X = alpha^e with e = n - 1 - j, for p of the given
// degree, coefficient i in lane i: each coefficient's logarithm taken
// from its lane to all, plus i (-e).
// Inlined into the correction, as when the decoders were its one caller:
// the root search step for the tests calls it too.
[[gnu::always_inline]] inline Vector valuesAtInverses(Vector p, int32_t degree, Vector negatedExponents,
                                                      const SmallField& f) {
  const Vector logs = logsOf(p, f);
  const Vector present = isNonZero(p);
  Vector exponents = zero();
  Vector sum = zero();
  for (int32_t i = 0; i <= degree; ++i) {
    const Vector at = splat(static_cast<uint32_t>(i));
    const Vector power = addLogs(lookup(logs, at), exponents, f);
    sum = sum ^ (lookup(f.exp, power) & lookup(present, at));
    exponents = addLogs(exponents, negatedExponents, f);
  }
  return sum;
}

// S_i = W(alpha^(b+i-1)) for i = 1 .. n-k into lane i of s, 1 in lane
// 0, zeros above, W's coefficient of x^e in lane n-1-e; whether all are 0.
// Per root, lane e takes log c_e + (b+i-1) e modulo q - 1, whose power is
// the lane's term, 0 where c_e is 0; the exponents of the next root are e
// more. The sums gather in two words, which a vector takes at once.
bool wordIsClean(Vector word, const RSDecoder& decoder, const SmallField& f, Vector& s) {
  const int32_t n = decoder.codeLength;
  const Vector logs = logsOf(word, f);
  const Vector present = isNonZero(word);
  const Vector step = exponentsOf(n);
  Vector exponents = timesLog(step, f.logOfFirstRoot, f);
  uint64_t sums[2] = {1, 0};
  const int32_t parityCount = rsParityCount(decoder);
  for (int32_t i = 1; i <= parityCount; ++i) {
    const Vector terms = lookup(f.exp, addLogs(logs, exponents, f)) & present;
    sums[i / 8] |= uint64_t{laneSum(terms)} << (8 * (i % 8));
    exponents = addLogs(exponents, step, f);
  }
  s = fromHalves(sums[0], sums[1]);
  return (sums[0] >> 8 | sums[1]) == 0;
}

// The portable decoders' correction on all positions at once: the error
// locator's roots at X^-1 are its zero lanes; where they number fewer than
// its degree, or the errata are more than the code corrects, the word is
// refused. Then the erasures' factors join the locator, the evaluator's
// degree is checked against it, and Forney's values, X^(2-b) W(X^-1) /
// L'(X^-1), are added where the errata lie, unless the derivative vanishes
// at one of them (a root met twice).
bool correctErrata(Vector errorLocator, Vector evaluator, const int32_t* erasures, int32_t erasureCount,
                   Vector word, uint8_t* codeword, const RSDecoder& decoder, const SmallField& f) {
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  const Vector e = exponentsOf(n);
  const Vector negatedExponents = negatedLogs(e, f);
  Vector locator = errorLocator;
  const int32_t degree = degreeOf(locator);
  Vector errata = zero();
  if (degree > 0) errata = isZero(valuesAtInverses(locator, degree, negatedExponents, f)) & lanesBelow(n);
  const int32_t found = lanesSet(errata);
  if (found != degree || 2 * found + erasureCount > parityCount) return false;
  for (int32_t l = 0; l < erasureCount; ++l) {
    const int32_t position = erasures[l];
    const auto logX = static_cast<uint32_t>(n - 1 - position);
    locator = locator ^ shiftedUpOne(timesPower(locator, logX, f));
    errata = errata | equalBytes(lanes(), splat(static_cast<uint32_t>(position)));
  }
  const int32_t locatorDegree = degree + erasureCount;
  const Vector omega = evaluator & lanesBelow(parityCount + 1);
  const int32_t omegaDegree = degreeOf(omega);
  if (omegaDegree > locatorDegree) return false;
  // L'(x) = L_1 + L_3 x^2 + ...: the odd coefficients, each a lane down.
  alignas(16) static constexpr uint8_t kEvenLanes[16] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,
                                                         0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
  const Vector derivative = shiftedDownOne(locator) & isa::loadVector(kEvenLanes);
  const Vector delta = valuesAtInverses(derivative, std::max(locatorDegree - 1, 0), negatedExponents, f);
  if (anyLaneSet(isZero(delta) & errata)) return false;
  const Vector w = valuesAtInverses(omega, omegaDegree, negatedExponents, f);
  const uint32_t groupOrder = decoder.field->order - 1;
  const uint32_t two = 2 >= groupOrder ? 2 - groupOrder : 2;
  const uint32_t negatedB = f.logOfFirstRoot == 0 ? 0 : groupOrder - f.logOfFirstRoot;
  const uint32_t scaleStep = two + negatedB >= groupOrder ? two + negatedB - groupOrder : two + negatedB;
  const Vector logValues =
      addLogs(addLogs(logsOf(w, f), timesLog(e, scaleStep, f), f), negatedLogs(logsOf(delta, f), f), f);
  const Vector values = lookup(f.exp, logValues) & isNonZero(w) & errata;
  alignas(16) uint8_t corrected[kRsSmallFieldOrder];
  isa::storeVector(corrected, word ^ values);
  std::memcpy(codeword, corrected, static_cast<std::size_t>(n));
  return true;
}

// T = S Gamma mod x^(n-k+1), Gamma the erasures' locator.
Vector withErasures(Vector s, const int32_t* erasures, int32_t erasureCount, const RSDecoder& decoder,
                    const SmallField& f) {
  const int32_t n = decoder.codeLength;
  const Vector kept = lanesBelow(rsParityCount(decoder) + 1);
  for (int32_t l = 0; l < erasureCount; ++l) {
    const auto logX = static_cast<uint32_t>(n - 1 - erasures[l]);
    s = (s ^ shiftedUpOne(timesPower(s, logX, f))) & kept;
  }
  return s;
}

// The products of every two elements, row a the products by a, lane by
// lane as productOf gives them: 16 rows whose logarithms are added all at
// once, where a product is then one load.
struct ProductTable {
  alignas(16) uint8_t row[kRsSmallFieldOrder][kRsSmallFieldOrder];
};

void buildProducts(const SmallField& f, ProductTable& products) {
  const Vector all = lanes();
  const Vector logs = logsOf(all, f);
  const Vector present = isNonZero(all);
  for (uint32_t a = 0; a < kRsSmallFieldOrder; ++a) {
    const Vector factor = splat(a);
    const Vector row = lookup(f.exp, addLogs(logsOf(factor, f), logs, f)) & present & isNonZero(factor);
    isa::storeVector(products.row[a], row);
  }
}

// addLogs and timesPower on one symbol, for the rare steps that leave the
// vectors: with both logarithms at most q - 1 the sum's residue is at most
// q - 1 as well, an index within the exponent table.
struct ScalarField {
  alignas(16) uint8_t exp[kRsSmallFieldOrder];
  alignas(16) uint8_t log[kRsSmallFieldOrder];
  uint32_t groupOrder;
};

ScalarField scalarFieldOf(const SmallField& f) {
  ScalarField s;
  isa::storeVector(s.exp, f.exp);
  isa::storeVector(s.log, f.log);
  s.groupOrder = firstLane(f.groupOrder);
  return s;
}

uint32_t addedLogs(uint32_t a, uint32_t b, const ScalarField& s) {
  const uint32_t sum = (a + b) & 0xFFu;
  return std::min(sum, (sum - s.groupOrder) & 0xFFu);
}

uint8_t timesPowerOf(uint8_t v, uint32_t l, const ScalarField& s) {
  return v == 0 ? 0 : s.exp[addedLogs(s.log[v], l, s)];
}

// A polynomial of these fields, up to x^15, as 16 four-bit coefficients
// in one word, the coefficient of x^i at bit 4i: a shift by four bits is
// a product by x that drops what passes x^15, and no coefficient needs a
// load or a store.
uint32_t nibbleOf(uint64_t packed, int32_t i) { return static_cast<uint32_t>(packed >> (4 * i)) & 15u; }

// The degree of a packed polynomial, 0 for the zero polynomial.
int32_t packedDegree(uint64_t p) { return p == 0 ? 0 : (std::bit_width(p) - 1) / 4; }

// The packed polynomial as a vector: the even coefficients' bytes
// interleaved with the odd ones'.
Vector unpacked(uint64_t packed) {
  constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Full;
  return isa::interleaveLow<8>(fromHalves(packed & kLowNibbles, 0), fromHalves(packed >> 4 & kLowNibbles, 0));
}

// Berlekamp-Massey as the portable decoders run it, from the error locator
// 1 on T with the erasures counted in the length. Each round waits on the
// one before through lambda, so lambda and the shifted correction x^s b
// are packed words in registers and every product is one load from the
// table of products: a round is a few loads deep, where the vector form
// was two dozen dependent instructions. Before round r lambda has degree
// at most r and x^s b at most r + 1, whatever the field's tables hold, so
// the loops' bounds follow r alone, the same on every call.
uint64_t packedBerlekampMassey(Vector t, int32_t erasureCount, int32_t parityCount,
                               const ProductTable& products, const ScalarField& s) {
  alignas(16) uint8_t syndromes[kRsSmallFieldOrder];
  isa::storeVector(syndromes, t);
  constexpr int32_t kLastLane = kRsSmallFieldOrder - 1;
  uint64_t lambda = 1;
  uint64_t shifted = uint64_t{1} << 4;
  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    uint32_t delta = 0;
    for (int32_t i = 0; i <= r; ++i) delta ^= products.row[nibbleOf(lambda, i)][syndromes[r + 1 - i]];
    if (delta != 0) {
      const bool lengthens = length < r - p;
      uint64_t scaled = 0;
      if (lengthens) {
        const uint32_t logDelta = s.log[delta];
        const uint32_t inverse = logDelta == 0 ? 0 : s.groupOrder - logDelta;
        for (int32_t i = 0; i <= r; ++i) {
          scaled |= uint64_t{timesPowerOf(static_cast<uint8_t>(nibbleOf(lambda, i)), inverse, s)} << (4 * i);
        }
      }
      const uint8_t* byDelta = products.row[delta];
      const int32_t reach = std::min(r + 1, kLastLane);
      for (int32_t j = 0; j <= reach; ++j) lambda ^= uint64_t{byDelta[nibbleOf(shifted, j)]} << (4 * j);
      if (lengthens) {
        const int32_t newLength = r - p;
        p = r - length;
        length = newLength;
        shifted = scaled;
      }
    }
    shifted <<= 4;
  }
  return lambda;
}

// omega = T lambda mod x^(n-k+1).
Vector evaluatorOf(Vector t, Vector lambda, const RSDecoder& decoder, const SmallField& f) {
  Vector omega = zero();
  const int32_t degree = degreeOf(lambda);
  for (int32_t j = 0; j <= degree; ++j) {
    const Vector coefficient = lookup(lambda, splat(static_cast<uint32_t>(j)));
    omega = omega ^ shiftedUp(productOf(t, coefficient, f), j);
  }
  return omega & lanesBelow(rsParityCount(decoder) + 1);
}

// The same for a packed lambda from the table's rows: each coefficient's
// products with T are one lookup in its row.
Vector evaluatorByRows(Vector t, uint64_t lambda, int32_t parityCount, const ProductTable& products) {
  Vector omega = zero();
  const int32_t degree = packedDegree(lambda);
  for (int32_t j = 0; j <= degree; ++j) {
    const Vector row = isa::loadVector(products.row[nibbleOf(lambda, j)]);
    omega = omega ^ shiftedUp(lookup(row, t), j);
  }
  return omega & lanesBelow(parityCount + 1);
}

// Berlekamp-Massey's locator and the evaluator. With every parity symbol
// erased no round runs, and the table would go unread.
void berlekampMassey(Vector t, int32_t erasureCount, const RSDecoder& decoder, const SmallField& f,
                     Vector& lambda, Vector& omega) {
  const int32_t parityCount = rsParityCount(decoder);
  if (erasureCount >= parityCount) {
    lambda = polynomialOne();
    omega = evaluatorOf(t, lambda, decoder, f);
    return;
  }
  ProductTable products;
  buildProducts(f, products);
  const uint64_t packedLambda =
      packedBerlekampMassey(t, erasureCount, parityCount, products, scalarFieldOf(f));
  lambda = unpacked(packedLambda);
  omega = evaluatorByRows(t, packedLambda, parityCount, products);
}

// v alpha^l lane by lane for l at most q - 1 in every lane, v given by its
// logarithms and where it is not 0: timesPower with l in a register.
Vector timesPowers(Vector logs, Vector present, Vector l, const SmallField& f) {
  return lookup(f.exp, addLogs(logs, l, f)) & present;
}

// Sugiyama's algorithm as the portable decoders run it, on x^(n-k+1) and
// T, dividing until the remainder's degree is at most threshold; each
// polynomial one vector, so that a digit of the long division costs two
// products of a vector by it. lambda = t_i and omega = r_i.
void euclid(Vector t, int32_t erasureCount, const RSDecoder& decoder, const SmallField& f, Vector& lambda,
            Vector& omega) {
  const int32_t parityCount = rsParityCount(decoder);
  const int32_t threshold = (erasureCount + parityCount) / 2;
  Vector dividend = shiftedUp(polynomialOne(), parityCount + 1);
  int32_t dividendDegree = parityCount + 1;
  Vector divisor = t;
  int32_t divisorDegree = degreeOf(t);
  Vector previous = zero();
  Vector current = polynomialOne();
  while (divisorDegree > threshold) {
    // Long division from the top: each digit c x^shift cancels the running
    // remainder's top coefficient, and t_(i+1) = t_(i-1) + q t_i gathers
    // the same digits.
    //
    // Each digit waits on the one before through the dividend, so it stays
    // in the registers: its coefficient is read into every lane and its
    // logarithm looked up there, as is the divisor's leading one, and the
    // divisor's and Bezout factor's logarithms are taken once a division.
    // Only the branch reads the digit out.
    Vector next = previous;
    const Vector lead = lookup(divisor, splat(static_cast<uint32_t>(divisorDegree)));
    const Vector logLeadInverse = negatedLogs(logsOf(lead, f), f);
    const Vector divisorLogs = logsOf(divisor, f);
    const Vector divisorPresent = isNonZero(divisor);
    const Vector currentLogs = logsOf(current, f);
    const Vector currentPresent = isNonZero(current);
    for (int32_t top = dividendDegree; top >= divisorDegree; --top) {
      const Vector digitOver = lookup(dividend, splat(static_cast<uint32_t>(top)));
      if (firstLane(digitOver) == 0) continue;
      const Vector logDigit = addLogs(logsOf(digitOver, f), logLeadInverse, f);
      const int32_t shift = top - divisorDegree;
      dividend = dividend ^ shiftedUp(timesPowers(divisorLogs, divisorPresent, logDigit, f), shift);
      next = next ^ shiftedUp(timesPowers(currentLogs, currentPresent, logDigit, f), shift);
    }
    // The digits clear every coefficient from the divisor's degree up only
    // if the field's tables agree with its polynomial; both sit in caller
    // memory, so the remainder is cut below the divisor's degree, which
    // also bounds the loop.
    const Vector remainder = dividend & lanesBelow(divisorDegree);
    dividend = divisor;
    dividendDegree = divisorDegree;
    divisor = remainder;
    divisorDegree = degreeOf(remainder);
    previous = current;
    current = next;
  }
  lambda = current;
  omega = divisor;
}

}  // namespace

bool decodeSmallField(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder) {
  const SmallField f = smallFieldOf(decoder);
  const Vector word = loadWord(codeword, decoder.codeLength);
  Vector s;
  if (wordIsClean(word, decoder, f, s)) return true;
  const Vector t = withErasures(s, erasures, erasureCount, decoder, f);
  Vector lambda;
  Vector omega;
  if (algorithm == RsAlgorithm::BerlekampMassey) {
    berlekampMassey(t, erasureCount, decoder, f, lambda, omega);
  } else {
    euclid(t, erasureCount, decoder, f, lambda, omega);
  }
  return correctErrata(lambda, omega, erasures, erasureCount, word, codeword, decoder, f);
}

// ---- The steps one by one ---------------------------------------------------

// The steps above behind the interface the tests check every family's
// steps through, for fields of at most 16 elements, words of at most 15
// symbols and polynomials of degree at most 15: bytes in and out, each
// polynomial one vector of its first 16 coefficients. Each takes the steps
// it calls inlined, so that the decoders remain their one other caller and
// keep them inlined as well.
namespace {

// A decoder's view of a code whose parity count alone matters, first root
// alpha^0.
RSDecoder stepDecoder(const GFContext_8u* field, int32_t n, int32_t parityCount) {
  static constexpr uint8_t kOne = 1;
  return {field, n, n - parityCount, &kOne};
}

void storeLanes(Vector v, uint8_t* bytes, int32_t count) {
  alignas(16) uint8_t all[kRsSmallFieldOrder];
  isa::storeVector(all, v);
  std::memcpy(bytes, all, static_cast<std::size_t>(count));
}

void noProductRows(const GFContext_8u*, RsProductRows&) {}

[[gnu::flatten]] void syndromesStep(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                                    const GFContext_8u* field, const RsProductRows&, uint8_t* out) {
  const RSDecoder decoder = {field, n, n - count, roots};
  Vector s;
  wordIsClean(loadWord(word, n), decoder, smallFieldOf(decoder), s);
  alignas(16) uint8_t all[kRsSmallFieldOrder];
  isa::storeVector(all, s);
  std::memcpy(out, all + 1, static_cast<std::size_t>(count));
}

[[gnu::flatten]] void erasureFactorsStep(uint8_t* poly, int32_t limit, const int32_t* erasures,
                                         int32_t erasureCount, int32_t n, const GFContext_8u* field,
                                         const RsProductRows&) {
  const RSDecoder decoder = stepDecoder(field, n, limit);
  storeLanes(withErasures(isa::loadVector(poly), erasures, erasureCount, decoder, smallFieldOf(decoder)),
             poly, kRsSmallFieldOrder);
}

[[gnu::flatten]] void berlekampMasseyStep(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                                          const GFContext_8u* field, const RsProductRows&, uint8_t* sigma,
                                          uint8_t* omega) {
  const RSDecoder decoder = stepDecoder(field, parityCount + 1, parityCount);
  const SmallField f = smallFieldOf(decoder);
  const Vector tVector = isa::loadVector(t);
  Vector lambda;
  Vector w;
  berlekampMassey(tVector, erasureCount, decoder, f, lambda, w);
  storeLanes(lambda, sigma, kRsSmallFieldOrder);
  storeLanes(w, omega, kRsSmallFieldOrder);
}

// The threshold (erasureCount + parityCount) / 2 as the erasure count
// that gives it.
[[gnu::flatten]] void euclidStep(const uint8_t* t, int32_t parityCount, int32_t threshold,
                                 const GFContext_8u* field, const RsProductRows&, uint8_t* lambda,
                                 uint8_t* omega) {
  const RSDecoder decoder = stepDecoder(field, parityCount + 1, parityCount);
  Vector l;
  Vector w;
  euclid(isa::loadVector(t), 2 * threshold - parityCount, decoder, smallFieldOf(decoder), l, w);
  storeLanes(l, lambda, kRsSmallFieldOrder);
  storeLanes(w, omega, kRsSmallFieldOrder);
}

// The locator's roots X^-1 among the word's positions, as correctErrata
// finds them: its zero lanes, highest exponent first.
[[gnu::flatten]] int32_t rootSearchStep(const uint8_t* locator, int32_t degree, int32_t n,
                                        const GFContext_8u* field, const RsProductRows&, uint8_t* positions) {
  if (degree == 0) return 0;
  const RSDecoder decoder = stepDecoder(field, n, 1);
  const SmallField f = smallFieldOf(decoder);
  const Vector negatedExponents = negatedLogs(exponentsOf(n), f);
  const uint32_t roots = zeroBytes(
      ~(isZero(valuesAtInverses(isa::loadVector(locator), degree, negatedExponents, f)) & lanesBelow(n)));
  int32_t found = 0;
  for (int32_t j = 0; j < n; ++j) {
    if ((roots >> j & 1u) != 0) positions[found++] = static_cast<uint8_t>(n - 1 - j);
  }
  return found;
}

[[gnu::flatten]] int32_t degreeStep(const uint8_t* p, int32_t) { return degreeOf(isa::loadVector(p)); }

// Horner's rule at 16 points a step, products lane by lane.
[[gnu::flatten]] void valuesStep(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
                                 const GFContext_8u* field, uint8_t* values) {
  const SmallField f = smallFieldOf(stepDecoder(field, 2, 1));
  for (int32_t base = 0; base < count; base += kRsSmallFieldOrder) {
    const int32_t here = std::min<int32_t>(kRsSmallFieldOrder, count - base);
    alignas(16) uint8_t x[kRsSmallFieldOrder] = {};
    std::memcpy(x, points + base, static_cast<std::size_t>(here));
    const Vector at = isa::loadVector(x);
    Vector v = splat(poly[degree]);
    for (int32_t j = degree - 1; j >= 0; --j) v = productOf(v, at, f) ^ splat(poly[j]);
    storeLanes(v, values + base, here);
  }
}

}  // namespace

const RsDecodeSteps kSmallFieldSteps = {&noProductRows,       &syndromesStep, &erasureFactorsStep,
                                        &berlekampMasseyStep, &euclidStep,    &rootSearchStep,
                                        &degreeStep,          &valuesStep};
