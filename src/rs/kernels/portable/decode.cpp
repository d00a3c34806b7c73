// The decoders in plain C++ for every machine: every stage on byte arrays
// on the stack, products through per-call logarithm tables that need
// neither a test for zero nor a reduction. They give exactly the
// plain decoders' results, for decoders whose roots are as their
// initialisation left them (roots[i] = alpha^(b+i)).
//
// Both decoders solve for the errors alone on the erasure-modified
// syndromes T = S * Gamma: the erasure positions are known, so the root
// search runs over the error locator only, and the errata locator is
// Gamma times it. For Berlekamp-Massey started from Gamma on S, every
// iterate is Gamma times the iterate started from 1 on T, since each
// discrepancy is a coefficient of (Gamma Lambda_e) S = Lambda_e T below
// x^(n-k+1); so this is the plain iteration, factor by factor.
//
// They never write the scratch buffer, and the codeword changes only once
// the whole correction has passed every check.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "rs/kernels/portable/portable.hpp"

namespace {

// Room for every polynomial of a code with n <= 255: degrees stay at most
// n - k + 1. Only the slots a code uses are cleared, n - k + 2 of them:
// small codes should not pay for the largest.
constexpr int32_t kSlots = 258;

std::size_t usedSlots(int32_t parityCount) { return static_cast<std::size_t>(parityCount) + 2; }

// The field's tables laid out per call so that a product takes neither a
// test nor a reduction: log[0] is 2(q - 1), as is the entry of every byte
// that is not an element, and exp holds alpha^j for j below 2(q - 1), then
// zeros, so exp[log a + log b] is a b for every a, b and exp[log a + l] is
// a alpha^l for l below q - 1.
struct LogField {
  uint32_t groupOrder;
  int32_t degree;
  uint16_t log[256];
  uint8_t exp[2 * 255 + 512];
};

// GF(16) and GF(256), whose tables are copied in a few moves.
constexpr uint32_t kGF16Order = 16;
constexpr uint32_t kGF256Order = 256;

// Bytes past the field's elements read as 0, so that a byte which is not
// an element still finds an entry that was written. Inlined where the order
// is a constant, the fill is a few vector stores.
[[gnu::always_inline]] inline void fillPastElements(LogField& f, uint32_t order) {
  std::fill(f.log + order, f.log + kGF256Order, static_cast<uint16_t>(2 * (order - 1)));
}

void buildLogField(const GFContext_8u* field, LogField& f) {
  const uint32_t groupOrder = field->order - 1;
  const uint8_t* exp = gfExpTable(field);
  const uint8_t* log = gfLogTable(field);
  f.groupOrder = groupOrder;
  f.degree = field->degree;
  // Masked like every table index: the field sits in caller memory, and a
  // logarithm past q - 1 must not lead a read past these tables.
  // The same for the powers: a byte that is not an element would have no
  // logarithm here, so every product stays an element.
  if (groupOrder + 1 == kGF16Order) {
    // Loops of a fixed 16 entries, which the compiler turns into a few
    // vector moves; exp's last entry is overwritten by the second copy.
    // Sizes known here are cleared by a few stores rather than a string
    // instruction, whose start-up small fields would notice.
    uint8_t powers[kGF16Order];
    for (uint32_t a = 0; a < kGF16Order; ++a) {
      f.log[a] = static_cast<uint16_t>(log[a] & groupOrder);
      powers[a] = static_cast<uint8_t>(exp[a] & groupOrder);
    }
    std::memcpy(f.exp, powers, sizeof powers);
    std::memcpy(f.exp + groupOrder, powers, sizeof powers);
    std::memset(f.exp + 2 * groupOrder, 0, 32);
    fillPastElements(f, kGF16Order);
  } else if (groupOrder + 1 == kGF256Order) {
    // Every byte is an element and below 2^8 every logarithm, so no mask
    // changes an entry; loops of a fixed length the compiler turns into
    // vector moves.
    for (uint32_t a = 0; a < kGF256Order; ++a) f.log[a] = log[a];
    std::memcpy(f.exp, exp, groupOrder);
    std::memcpy(f.exp + groupOrder, exp, groupOrder);
    std::memset(f.exp + 2 * groupOrder, 0, 512);
  } else {
    for (uint32_t a = 1; a <= groupOrder; ++a) f.log[a] = static_cast<uint16_t>(log[a] & groupOrder);
    for (uint32_t j = 0; j < groupOrder; ++j) {
      f.exp[j] = static_cast<uint8_t>(exp[j] & groupOrder);
      f.exp[groupOrder + j] = f.exp[j];
    }
    std::memset(f.exp + 2 * groupOrder, 0, groupOrder < kGF16Order ? 32 : 512);
    fillPastElements(f, groupOrder + 1);
  }
  f.log[0] = static_cast<uint16_t>(2 * groupOrder);
}

// a + b modulo q - 1 for logarithms a, b below q - 1.
// Logarithms come from the word, so these steps take masks rather than
// branches, which the data would make unforeseeable.
uint32_t addLogs(uint32_t a, uint32_t b, uint32_t groupOrder) {
  const uint32_t sum = a + b;
  return sum - (groupOrder & (0u - static_cast<uint32_t>(sum >= groupOrder)));
}

// -a modulo q - 1 for a logarithm a below q - 1; none of these steps
// divides, since a division costs more than a small code's whole step.
uint32_t negatedLog(uint32_t a, uint32_t groupOrder) {
  return (groupOrder - a) & (0u - static_cast<uint32_t>(a != 0));
}

// j modulo q - 1 for 0 <= j <= q - 1.
uint32_t logOfPower(int32_t j, uint32_t groupOrder) {
  const auto power = static_cast<uint32_t>(j);
  return power >= groupOrder ? power - groupOrder : power;
}

// a b modulo q - 1 for a, b below q = 2^m: 2^m is 1 modulo q - 1, so the
// bits from m up fold onto the low ones, and two folds and a subtraction
// bring a product below 2^(2m) under q - 1.
uint32_t productOfLogs(uint32_t a, uint32_t b, const LogField& f) {
  const uint32_t groupOrder = f.groupOrder;
  uint32_t x = a * b;
  x = (x & groupOrder) + (x >> f.degree);
  x = (x & groupOrder) + (x >> f.degree);
  return x - (groupOrder & (0u - static_cast<uint32_t>(x >= groupOrder)));
}

// a alpha^logB for logB below q - 1.
uint8_t mulByLog(const LogField& f, uint8_t a, uint32_t logB) { return f.exp[f.log[a] + logB]; }

uint8_t mul(const LogField& f, uint8_t a, uint8_t b) { return f.exp[f.log[a] + f.log[b]]; }

// The degree of p[0 .. top], 0 for the zero polynomial.
// Inlined into the decoders, as when they were its one caller: the step
// table the tests read calls it too.
[[gnu::always_inline]] inline int32_t degreeOf(const uint8_t* p, int32_t top) {
  while (top > 0 && p[top] == 0) --top;
  return top;
}

// p(x) at x = alpha^logX, by Horner from the top.
uint8_t valueAt(const LogField& f, const uint8_t* p, int32_t degree, uint32_t logX) {
  uint8_t value = 0;
  for (int32_t i = degree; i >= 0; --i) value = static_cast<uint8_t>(mulByLog(f, value, logX) ^ p[i]);
  return value;
}

// ---- Syndromes ----------------------------------------------------------

// The Horner steps of kGroup roots over the whole word, two symbols a
// step: acc = acc r^2 + c_j r + c_(j+1), where of the two products only
// the first waits on the step before. timesRoot(i) and timesSquare(i) give
// exp from root i's and its square's logarithm on: the products by them.
template <int32_t kGroup, typename TimesRoot, typename TimesSquare>
[[gnu::always_inline]] inline void hornerGroup(const uint8_t* word, int32_t length, const LogField& f,
                                               TimesRoot timesRoot, TimesSquare timesSquare, uint8_t* acc) {
  int32_t j = length % 2;
  for (int32_t i = 0; i < kGroup; ++i) acc[i] = j == 1 ? word[0] : 0;
  for (; j < length; j += 2) {
    const uint32_t logFirst = f.log[word[j]];
    const uint8_t second = word[j + 1];
    for (int32_t i = 0; i < kGroup; ++i) {
      acc[i] = static_cast<uint8_t>(timesSquare(i)[f.log[acc[i]]] ^ timesRoot(i)[logFirst] ^ second);
    }
  }
}

// s[i] = W(alpha^(b+i-1)) for i = 1 .. count, W(x) = word[0] x^(length-1) +
// ... + word[length-1], by Horner's rule, a group of roots a pass, whose
// chains of lookups overlap; a group's roots past count are taken too, and
// their sums dropped. A step takes three lookups and no reduction, where a
// sum of powers would reduce every exponent as well.
// kSpan consecutive roots alpha^(l+i) whose logarithms l + i, and 2l + 2i
// of their squares, stay below 2^m - 1 are reached from two places of the
// exponent table at fixed offsets, so that their chains need two registers
// besides their sums; a group that wraps round takes its products from
// tables of pointers, eight roots at a time, which is as many as the
// registers then hold.
template <int32_t kSpan>
void syndromesInSpans(const uint8_t* word, int32_t length, uint32_t b, int32_t count, const LogField& f,
                      uint8_t* s) {
  constexpr int32_t kGroup = 8;
  const uint32_t groupOrder = f.groupOrder;
  const uint32_t one = groupOrder > 1 ? 1 : 0;
  uint32_t l = b;
  for (int32_t first = 0; first < count;) {
    const uint32_t square = addLogs(l, l, groupOrder);
    if (one == 1 && l + kSpan - 1 < groupOrder && square + 2 * (kSpan - 1) < groupOrder) {
      uint8_t acc[kSpan];
      const uint8_t* rootPowers = f.exp + l;
      const uint8_t* squarePowers = f.exp + square;
      hornerGroup<kSpan>(
          word, length, f, [&](int32_t i) { return rootPowers + i; },
          [&](int32_t i) { return squarePowers + 2 * i; }, acc);
      for (int32_t i = 0; i < std::min(kSpan, count - first); ++i) s[1 + first + i] = acc[i];
      first += kSpan;
      l = addLogs(l + kSpan - 1, one, groupOrder);
      continue;
    }
    const uint8_t* timesRoot[kGroup];
    const uint8_t* timesSquare[kGroup];
    for (int32_t i = 0; i < kGroup; ++i, l = addLogs(l, one, groupOrder)) {
      timesRoot[i] = f.exp + l;
      timesSquare[i] = f.exp + addLogs(l, l, groupOrder);
    }
    uint8_t acc[kGroup];
    hornerGroup<kGroup>(
        word, length, f, [&](int32_t i) { return timesRoot[i]; }, [&](int32_t i) { return timesSquare[i]; },
        acc);
    for (int32_t i = 0; i < std::min(kGroup, count - first); ++i) s[1 + first + i] = acc[i];
    first += kGroup;
  }
}

// Sixteen roots a pass, or four or eight for codes with that few, which
// would spend most of a wide pass on roots they drop.
// On a 64-byte boundary, as the parity entries are, so that the clean-word
// test after it keeps its place against the cache lines: a shift of the
// code linked before, the machine code unchanged, made the clean RS(255,191)
// and RS(64,32) words 7 to 14 % slower.
[[gnu::aligned(64)]] void syndromesOf(const uint8_t* word, int32_t length, uint32_t b, int32_t count,
                                      const LogField& f, uint8_t* s) {
  if (count <= 4) return syndromesInSpans<4>(word, length, b, count, f, s);
  if (count <= 8) return syndromesInSpans<8>(word, length, b, count, f, s);
  syndromesInSpans<16>(word, length, b, count, f, s);
}

// GF(16)'s words, 15 symbols at most, by sums over a table of the powers
// run on far enough that no exponent is reduced: the term of symbol e at
// root alpha^l is alpha^(log c_e + l e), and l e grows by l from one symbol
// to the next. Four roots alpha^(l0 + i), i < 4, take one pointer at l0 e
// and the offsets i e. The table holds alpha^j for j below
// kPowersPeriodic, then zeros from kZeroLog on, which a 0 symbol's
// logarithm points to. l0 + i stays below 18 and e below 15.
constexpr int32_t kLargestStep = 17;
constexpr int32_t kPowersPeriodic = 15 * 17;
constexpr uint32_t kZeroLog = kPowersPeriodic;
static_assert(15 + kLargestStep * 14 < kPowersPeriodic);
constexpr int32_t kPowersBytes = kZeroLog + kLargestStep * 14 + 1;

// Returns the syndromes' bits gathered, 0 exactly when all are 0. The
// field's tables are read straight, masked as buildLogField masks them, so
// that a clean word needs no per-call tables.
uint32_t gf16Syndromes(const uint8_t* word, int32_t length, const RSDecoder& decoder, int32_t count,
                       uint8_t* s) {
  constexpr uint32_t kMask = kGF16Order - 1;
  const uint8_t* exp = gfExpTable(decoder.field);
  const uint8_t* log = gfLogTable(decoder.field);
  // Whole 16-byte copies of one period and its first entry again, each
  // overlapping the one before by that entry; the zeros come after.
  uint8_t period[kGF16Order];
  uint8_t logs[kGF16Order];
  std::memcpy(period, exp, kMask);
  period[kMask] = exp[0];
  std::memcpy(logs, log, kGF16Order);
  for (uint32_t a = 0; a < kGF16Order; ++a) {
    period[a] &= kMask;
    logs[a] &= kMask;
  }
  logs[0] = kZeroLog;
  uint8_t powers[kPowersBytes];
  for (int32_t j = 0; j < kPowersPeriodic; j += 15) std::memcpy(powers + j, period, sizeof period);
  std::memset(powers + kZeroLog, 0, kPowersBytes - kZeroLog);
  // A logarithm entry a caller changed may be 15, which the fold takes to 0.
  uint32_t l = addLogs(log[decoder.roots[0] & kMask] & kMask, 0, kMask);
  uint32_t seen = 0;
  for (int32_t first = 0; first < count; first += 4, l = addLogs(l, 4 % kMask, kMask)) {
    uint32_t sums[4] = {};
    const uint8_t* at = powers;
    for (int32_t j = length - 1, e = 0; j >= 0; --j, ++e, at += l) {
      const uint8_t* term = at + logs[word[j] & kMask];
      sums[0] ^= term[0];
      sums[1] ^= term[e];
      sums[2] ^= term[2 * e];
      sums[3] ^= term[3 * e];
    }
    for (int32_t i = 0; i < std::min(4, count - first); ++i) {
      s[1 + first + i] = static_cast<uint8_t>(sums[i]);
      seen |= sums[i];
    }
  }
  return seen;
}

// g(x) = (x + roots[0]) ... (x + roots[count-1]) as the parity kernel takes
// it: g[0 .. count-1] its coefficients from the constant up, g[count] = 1.
// Two roots r, s a pass, as the factor x^2 + a x + c, a = r + s, c = r s:
// each new coefficient g_(j-2) + a g_(j-1) + c g_j comes from the old ones
// from the top down, every old coefficient read once and its logarithm
// looked up once, half the passes of one root at a time.
void generatorOf(uint32_t b, int32_t count, const LogField& f, uint8_t* g) {
  const uint32_t groupOrder = f.groupOrder;
  const uint32_t one = logOfPower(1, groupOrder);
  const uint32_t zeroLog = f.log[0];
  std::memset(g, 0, static_cast<std::size_t>(count) + 1);
  g[0] = 1;
  uint32_t logRoot = b;
  int32_t degree = 0;
  for (; degree + 2 <= count; degree += 2) {
    const uint32_t logOther = addLogs(logRoot, one, groupOrder);
    const uint8_t* timesSum = f.exp + f.log[f.exp[logRoot] ^ f.exp[logOther]];
    const uint8_t* timesProduct = f.exp + addLogs(logRoot, logOther, groupOrder);
    logRoot = addLogs(logOther, one, groupOrder);
    // The logarithms of the old g_j and g_(j-1); g is 0 above its degree.
    uint32_t logAt = zeroLog;
    uint32_t logBelow = zeroLog;
    int32_t j = degree + 2;
    for (; j >= 2; --j) {
      const uint8_t twoBelow = g[j - 2];
      g[j] = static_cast<uint8_t>(twoBelow ^ timesSum[logBelow] ^ timesProduct[logAt]);
      logAt = logBelow;
      logBelow = f.log[twoBelow];
    }
    g[1] = static_cast<uint8_t>(timesSum[logBelow] ^ timesProduct[logAt]);
    g[0] = timesProduct[logBelow];
  }
  if (degree < count) {
    for (int32_t j = degree + 1; j >= 1; --j)
      g[j] = static_cast<uint8_t>(g[j - 1] ^ mulByLog(f, g[j], logRoot));
    g[0] = mulByLog(f, g[0], logRoot);
  }
}

uint32_t firstRootLog(const LogField& f, const RSDecoder& decoder) { return f.log[decoder.roots[0]]; }

// Where the parity symbols are few against the message, R's syndromes are
// taken from R mod g, which has them all (g vanishes at every root): the
// parity kernel divides the message part quickly, and n - k symbols remain
// to evaluate.
bool syndromesPayByRemainder(int32_t n, int32_t parityCount) {
  const int32_t k = n - parityCount;
  return n >= 32 && parityCount <= k && parityCount <= kRsCompactMaxParity;
}

bool allZero(const uint8_t* bytes, int32_t count) {
  uint8_t seen = 0;
  for (int32_t i = 0; i < count; ++i) seen = static_cast<uint8_t>(seen | bytes[i]);
  return seen == 0;
}

// S_1 .. S_(n-k) into s[1 ..], s[0] = 1, and the per-call tables into f;
// whether all are 0. A clean word of GF(16) leaves f unbuilt, and one
// found clean by its remainder leaves s unfilled.
bool wordIsClean(const uint8_t* codeword, const RSDecoder& decoder, LogField& f, uint8_t* s) {
  const int32_t n = decoder.codeLength;
  const int32_t k = decoder.dataLength;
  const int32_t parityCount = n - k;
  s[0] = 1;
  if (decoder.field->order == kGF16Order) {
    if (gf16Syndromes(codeword, n, decoder, parityCount, s) == 0) return true;
    buildLogField(decoder.field, f);
    return false;
  }
  buildLogField(decoder.field, f);
  const uint32_t b = firstRootLog(f, decoder);
  if (syndromesPayByRemainder(n, parityCount)) {
    uint8_t g[kRsMaxParity + 1];
    uint8_t remainder[kRsMaxParity];
    generatorOf(b, parityCount, f, g);
    portable::parityCompact(codeword, k, g, parityCount, decoder.field, remainder);
    for (int32_t u = 0; u < parityCount; ++u) remainder[u] ^= codeword[k + u];
    // The remainder, of degree below n - k, has the syndromes as its values
    // at the n - k distinct roots: it is 0 exactly when they all are, so a
    // clean word needs no evaluation.
    if (allZero(remainder, parityCount)) return true;
    syndromesOf(remainder, parityCount, b, parityCount, f, s);
  } else {
    syndromesOf(codeword, n, b, parityCount, f, s);
  }
  return allZero(s + 1, parityCount);
}

// ---- Erasures -----------------------------------------------------------

// The logarithm of position p's locator X_p = alpha^(n-1-p).
uint32_t locatorLog(int32_t n, int32_t position) { return static_cast<uint32_t>(n - 1 - position); }

// Gamma = (1 + X_1 x) ... (1 + X_f x), the erasures' locator, of degree f,
// built once a call: the syndromes and the errata locator both take it as
// one product. A factor's products are independent of one another, so its
// pass over the coefficients never waits on a lookup.
void erasureLocatorOf(const int32_t* erasures, int32_t erasureCount, int32_t n, const LogField& f,
                      uint8_t* gamma) {
  gamma[0] = 1;
  for (int32_t l = 0; l < erasureCount; ++l) {
    const uint32_t logX = locatorLog(n, erasures[l]);
    gamma[l + 1] = 0;
    for (int32_t i = l + 1; i >= 1; --i) gamma[i] ^= mulByLog(f, gamma[i - 1], logX);
  }
}

// out = a b up to the coefficient of x^limit, out[0 .. top] written;
// returns top, the smaller of limit and the product's degree bound. b's
// logarithms are looked up once; a 0 coefficient's logarithm leads every
// product it takes part in to the zeros past the powers.
int32_t productOf(const uint8_t* a, int32_t aDegree, const uint8_t* b, int32_t bDegree, int32_t limit,
                  const LogField& f, uint8_t* out) {
  const int32_t top = std::min(aDegree + bDegree, limit);
  uint16_t logB[kSlots];
  for (int32_t j = 0; j <= std::min(bDegree, top); ++j) logB[j] = f.log[b[j]];
  std::memset(out, 0, static_cast<std::size_t>(top) + 1);
  for (int32_t i = 0; i <= std::min(aDegree, top); ++i) {
    const uint8_t* timesA = f.exp + f.log[a[i]];
    const int32_t last = std::min(bDegree, top - i);
    for (int32_t j = 0; j <= last; ++j) out[i + j] ^= timesA[logB[j]];
  }
  return top;
}

// p *= (1 + X_p x) for every listed position, factor by factor, keeping
// the coefficients up to limit; returns the new degree bound.
int32_t mulErasureFactors(uint8_t* p, int32_t degree, int32_t limit, const int32_t* erasures,
                          int32_t erasureCount, int32_t n, const LogField& f) {
  for (int32_t l = 0; l < erasureCount; ++l) {
    const uint32_t logX = locatorLog(n, erasures[l]);
    degree = std::min(degree + 1, limit);
    for (int32_t i = degree; i >= 1; --i) p[i] ^= mulByLog(f, p[i - 1], logX);
  }
  return degree;
}

// Up to this many erasures are multiplied in factor by factor, twice a
// call: fewer products than building Gamma and its two products cost.
constexpr int32_t kFewErasures = 4;

// The erasures' locator of a decoder call, built when the erasures are
// more than a few.
struct Erasures {
  const int32_t* positions;
  int32_t count;
  int32_t n;
  uint8_t gamma[kSlots];
};

// Gamma is left unwritten, not cleared, when it is not needed.
void prepareErasures(Erasures& e, const int32_t* positions, int32_t count, int32_t n, const LogField& f) {
  e.positions = positions;
  e.count = count;
  e.n = n;
  if (count > kFewErasures) erasureLocatorOf(positions, count, n, f, e.gamma);
}

// p (of degree at most degree) times Gamma, keeping the coefficients up to
// limit; returns the new degree bound.
int32_t mulByErasures(uint8_t* p, int32_t degree, int32_t limit, const Erasures& e, const LogField& f) {
  if (e.count <= kFewErasures) return mulErasureFactors(p, degree, limit, e.positions, e.count, e.n, f);
  uint8_t product[kSlots];
  const int32_t top = productOf(e.gamma, e.count, p, degree, limit, f, product);
  std::memcpy(p, product, static_cast<std::size_t>(top) + 1);
  return top;
}

// ---- Key equation -------------------------------------------------------

// Berlekamp-Massey on T from the error locator 1, counting the erasures'
// share of the length as the plain iteration does from Gamma; t holds
// T_0 .. T_(n-k), lambda receives the error locator. T's logarithms are
// looked up once for every round's discrepancy, and the correction
// polynomial b x^shift is kept as the logarithms of b's coefficients,
// unshifted so that no step moves it: a round's products then take one
// lookup each. A lengthening step sets b from a copy of lambda taken
// before the change, scaled by the discrepancy's inverse.
// A frame of its own, apart from the decoder's: its tables then take the
// stack the parity kernel of the syndromes has given back.
[[gnu::noinline]] void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                                       const LogField& f, uint8_t* lambda) {
  const uint32_t groupOrder = f.groupOrder;
  const uint16_t zeroLog = f.log[0];
  uint16_t logT[kSlots];
  for (int32_t i = 0; i <= parityCount; ++i) logT[i] = f.log[t[i]];
  uint16_t logB[kSlots];
  uint8_t before[kSlots];
  std::memset(lambda, 0, usedSlots(parityCount));
  lambda[0] = 1;
  logB[0] = 0;
  int32_t lambdaDegree = 0;
  int32_t bDegree = 0;
  int32_t shift = 1;
  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r, ++shift) {
    uint32_t delta = 0;
    const int32_t top = std::min(lambdaDegree, r + 1);
    for (int32_t i = 0; i <= top; ++i) delta ^= f.exp[f.log[lambda[i]] + logT[r + 1 - i]];
    if (delta == 0) continue;
    const uint32_t logDelta = f.log[delta];
    const bool lengthens = length < r - p;
    const int32_t previousDegree = lambdaDegree;
    if (lengthens) std::memcpy(before, lambda, static_cast<std::size_t>(previousDegree) + 1);
    const uint8_t* timesDelta = f.exp + logDelta;
    for (int32_t i = 0; i <= bDegree; ++i) lambda[i + shift] ^= timesDelta[logB[i]];
    lambdaDegree = degreeOf(lambda, std::max(lambdaDegree, bDegree + shift));
    if (lengthens) {
      const uint32_t logInverse = negatedLog(logDelta, groupOrder);
      for (int32_t i = 0; i <= previousDegree; ++i) {
        const uint32_t scaled = addLogs(f.log[before[i]], logInverse, groupOrder);
        logB[i] = static_cast<uint16_t>(before[i] == 0 ? zeroLog : scaled);
      }
      const int32_t newLength = r - p;
      p = r - length;
      bDegree = previousDegree;
      shift = 0;
      length = newLength;
    }
  }
}

// Sugiyama's algorithm on x^(n-k+1) and T (of degree tDegree), dividing
// until the remainder's degree is at most threshold: lambda = t_i and omega
// = r_i with t_i T = r_i mod x^(n-k+1), as the plain step finds them.
// A frame of its own, as Berlekamp-Massey has.
[[gnu::noinline]] void euclid(const uint8_t* t, int32_t tDegree, int32_t parityCount, int32_t threshold,
                              const LogField& f, uint8_t* lambda, uint8_t* omega) {
  const std::size_t used = usedSlots(parityCount);
  uint8_t first[kSlots];
  uint8_t second[kSlots];
  uint8_t bezout[3][kSlots];
  std::memset(first, 0, used);
  std::memset(second, 0, used);
  for (uint8_t* p : bezout) std::memset(p, 0, used);
  uint8_t* dividend = first;
  uint8_t* divisor = second;
  dividend[parityCount + 1] = 1;
  int32_t dividendDegree = parityCount + 1;
  std::memcpy(divisor, t, static_cast<std::size_t>(tDegree) + 1);
  int32_t divisorDegree = tDegree;
  uint8_t* tPrevious = bezout[0];
  uint8_t* tCurrent = bezout[1];
  uint8_t* tNext = bezout[2];
  int32_t previousDegree = 0;
  int32_t currentDegree = 0;
  tCurrent[0] = 1;
  while (divisorDegree > threshold) {
    // Long division from the top: each digit c x^shift cancels the running
    // remainder's top coefficient, and t_(i+1) = t_(i-1) + q t_i gathers the
    // same digits.
    std::memcpy(tNext, tPrevious, used);
    int32_t nextDegree = previousDegree;
    const uint32_t logLeadInverse = negatedLog(f.log[divisor[divisorDegree]], f.groupOrder);
    for (int32_t top = dividendDegree; top >= divisorDegree; --top) {
      if (dividend[top] == 0) continue;
      const uint32_t logDigit = addLogs(f.log[dividend[top]], logLeadInverse, f.groupOrder);
      const int32_t shift = top - divisorDegree;
      for (int32_t i = 0; i <= divisorDegree; ++i) dividend[i + shift] ^= mulByLog(f, divisor[i], logDigit);
      for (int32_t i = 0; i <= currentDegree; ++i) tNext[i + shift] ^= mulByLog(f, tCurrent[i], logDigit);
      nextDegree = std::max(nextDegree, currentDegree + shift);
    }
    const int32_t remainderDegree = degreeOf(dividend, std::max(divisorDegree - 1, 0));
    std::swap(dividend, divisor);
    dividendDegree = divisorDegree;
    divisorDegree = remainderDegree;
    uint8_t* usedUp = tPrevious;
    tPrevious = tCurrent;
    previousDegree = currentDegree;
    tCurrent = tNext;
    currentDegree = degreeOf(tNext, nextDegree);
    tNext = usedUp;
  }
  std::memcpy(lambda, tCurrent, used);
  std::memset(omega, 0, used);
  std::memcpy(omega, divisor, static_cast<std::size_t>(divisorDegree) + 1);
}

// omega = t * lambda mod x^(n-k+1).
void evaluatorOf(const uint8_t* t, const uint8_t* lambda, int32_t lambdaDegree, int32_t parityCount,
                 const LogField& f, uint8_t* omega) {
  productOf(lambda, lambdaDegree, t, parityCount, parityCount, f, omega);
  omega[parityCount + 1] = 0;
}

// ---- Roots and values ---------------------------------------------------

// values[j] = p(X_j^-power) for the errata's exponents e_j, X_j =
// alpha^e_j, power 1 or 2, by Horner's rule, a group of points a pass:
// each step is a product by the point and a sum, which the log table takes
// without a test for 0, and the group's chains of dependent lookups
// overlap, where one chain would wait on each lookup.
template <int32_t kGroup>
void valuesInGroups(const uint8_t* p, int32_t degree, const uint8_t* exponents, uint32_t power, int32_t count,
                    const LogField& f, uint8_t* values) {
  const uint32_t groupOrder = f.groupOrder;
  for (int32_t first = 0; first < count; first += kGroup) {
    const int32_t size = std::min(kGroup, count - first);
    // exp from a point's logarithm on: the products by that point. A group's
    // places past count take its last point again, and their values are
    // dropped.
    const uint8_t* timesPoint[kGroup];
    uint8_t acc[kGroup];
    for (int32_t i = 0; i < kGroup; ++i) {
      const uint32_t inverse = negatedLog(exponents[first + std::min(i, size - 1)], groupOrder);
      timesPoint[i] = f.exp + (power == 2 ? addLogs(inverse, inverse, groupOrder) : inverse);
      acc[i] = p[degree];
    }
    for (int32_t j = degree - 1; j >= 0; --j) {
      const uint8_t c = p[j];
      for (int32_t i = 0; i < kGroup; ++i) acc[i] = static_cast<uint8_t>(timesPoint[i][f.log[acc[i]]] ^ c);
    }
    std::memcpy(values + first, acc, static_cast<std::size_t>(size));
  }
}

// Groups of eight, or of two or four for the few errata of small codes,
// which would spend most of a wide group on points they drop.
void valuesAtErrata(const uint8_t* p, int32_t degree, const uint8_t* exponents, uint32_t power, int32_t count,
                    const LogField& f, uint8_t* values) {
  if (count <= 2) return valuesInGroups<2>(p, degree, exponents, power, count, f, values);
  if (count <= 4) return valuesInGroups<4>(p, degree, exponents, power, count, f, values);
  valuesInGroups<8>(p, degree, exponents, power, count, f, values);
}

// The points first + j < n of a pass whose sums are 0, listed after the
// found ones, at most degree in all. A root is rare: one test of the whole
// pass finds whether it holds any.
template <int32_t kBlock>
int32_t listZeros(const uint32_t* sums, int32_t first, int32_t n, int32_t degree, uint8_t* positions,
                  int32_t found) {
  int32_t anyZero = 0;
  for (int32_t j = 0; j < kBlock; ++j) anyZero |= static_cast<int32_t>(sums[j]) - 1;
  if (anyZero >= 0) return found;
  for (int32_t j = 0; j < kBlock && first + j < n && found < degree; ++j) {
    if (sums[j] == 0) positions[found++] = static_cast<uint8_t>(first + j);
  }
  return found;
}

// The exponents e < n of L's roots alpha^-e, at most degree of them, by
// Chien's search: L(alpha^-e) = sum of L_i alpha^(log L_i - i e), each
// term's exponent falling by i from one point to the next. A pass takes
// kBlock consecutive points: each term's kBlock powers are read from one
// place in the exponent table, at offsets -j i, into kBlock sums kept in
// registers, so that no lookup waits on another and the term's exponent
// is reduced once a pass. The exponents start a period up, at log L_i +
// 2^m - 1, so that (kBlock - 1) degree <= 2^m - 1 keeps every offset
// inside the table; only the nonzero terms are kept.
template <int32_t kBlock>
int32_t sweepRoots(const uint8_t* locator, int32_t degree, int32_t n, const LogField& f, uint8_t* positions) {
  const uint32_t groupOrder = f.groupOrder;
  uint16_t at[kSlots];
  uint16_t stride[kSlots];
  uint16_t advance[kSlots];
  int32_t terms = 0;
  for (int32_t i = 0; i <= degree; ++i) {
    if (locator[i] == 0) continue;
    const auto power = static_cast<uint32_t>(i) % groupOrder;
    at[terms] = f.log[locator[i]];
    stride[terms] = static_cast<uint16_t>(power);
    advance[terms] = static_cast<uint16_t>(kBlock * power % groupOrder);
    ++terms;
  }
  int32_t found = 0;
  for (int32_t first = 0; first < n && found < degree; first += kBlock) {
    uint32_t sums[kBlock] = {};
    for (int32_t term = 0; term < terms; ++term) {
      const uint8_t* powers = f.exp + at[term] + groupOrder;
      const std::ptrdiff_t step = stride[term];
      for (int32_t j = 0; j < kBlock; ++j, powers -= step) sums[j] ^= *powers;
      const uint32_t next = at[term] + groupOrder - advance[term];
      at[term] = static_cast<uint16_t>(next >= groupOrder ? next - groupOrder : next);
    }
    found = listZeros<kBlock>(sums, first, n, degree, positions, found);
  }
  return found;
}

// The same for a locator of degree kTerms - 1, small, with 7 degree <= 2^m
// - 1: every term is kept, in its place, so that its offsets -j i are
// fixed at compile time and its exponent stays in a register. A 0
// coefficient's exponent is 2 (2^m - 1), from which every offset reads the
// zeros past the powers, and which its advance of 0 keeps.
template <int32_t kTerms>
int32_t sweepFewTerms(const uint8_t* locator, int32_t n, const LogField& f, uint8_t* positions) {
  constexpr int32_t kBlock = 8;
  constexpr int32_t kDegree = kTerms - 1;
  const uint32_t groupOrder = f.groupOrder;
  uint32_t at[kTerms];
  uint32_t advance[kTerms];
  for (int32_t i = 0; i < kTerms; ++i) {
    const bool zero = locator[i] == 0;
    at[i] = zero ? 2 * groupOrder : f.log[locator[i]];
    advance[i] = zero ? 0 : kBlock * static_cast<uint32_t>(i) % groupOrder;
  }
  int32_t found = 0;
  for (int32_t first = 0; first < n && found < kDegree; first += kBlock) {
    uint32_t sums[kBlock] = {};
    for (int32_t i = 0; i < kTerms; ++i) {
      const uint8_t* powers = f.exp + at[i] + groupOrder;
      for (int32_t j = 0; j < kBlock; ++j) sums[j] ^= powers[-j * i];
      const uint32_t next = at[i] + groupOrder - advance[i];
      at[i] = next >= groupOrder ? next - groupOrder : next;
    }
    found = listZeros<kBlock>(sums, first, n, kDegree, positions, found);
  }
  return found;
}

// A y with y^2 + y = c, if there is one, from the images b^2 + b of the
// field's bits.
bool solveQuadratic(uint8_t c, const LogField& f, uint8_t& y) {
  uint8_t images[8] = {};
  for (int32_t j = 0; j < f.degree; ++j) {
    const auto bit = static_cast<uint8_t>(1u << j);
    images[j] = static_cast<uint8_t>(mul(f, bit, bit) ^ bit);
  }
  return rsSolveQuadratic(c, images, f.degree, y);
}

// The exponent e of a root x = alpha^-e when it lies in the word.
int32_t listRoot(uint32_t logX, int32_t n, uint32_t groupOrder, uint8_t* positions, int32_t found) {
  const uint32_t e = negatedLog(logX, groupOrder);
  if (e >= static_cast<uint32_t>(n)) return found;
  positions[found] = static_cast<uint8_t>(e);
  return found + 1;
}

// L_0 + L_1 x + L_2 x^2 with x = (L_1 / L_2) y turns into y^2 + y = c, c =
// L_0 L_2 / L_1^2, whose two solutions y and y + 1 give the roots. A root 0
// (L_0 = 0) lies at no position, and L_1 = 0 makes a double root, which the
// plain search counts once: either way fewer than two.
int32_t quadraticRoots(const uint8_t* locator, int32_t n, const LogField& f, uint8_t* positions) {
  const uint32_t groupOrder = f.groupOrder;
  if (locator[0] == 0 || locator[1] == 0) return 0;
  const uint32_t logRatio = addLogs(f.log[locator[1]], negatedLog(f.log[locator[2]], groupOrder), groupOrder);
  const uint32_t logL1 = f.log[locator[1]];
  const uint32_t logC = addLogs(addLogs(f.log[locator[0]], f.log[locator[2]], groupOrder),
                                negatedLog(addLogs(logL1, logL1, groupOrder), groupOrder), groupOrder);
  uint8_t y = 0;
  if (!solveQuadratic(f.exp[logC], f, y)) return 0;
  // c != 0, so neither solution is 0 or 1.
  int32_t found = 0;
  for (const uint8_t root : {y, static_cast<uint8_t>(y ^ 1u)}) {
    found = listRoot(addLogs(logRatio, f.log[root], groupOrder), n, groupOrder, positions, found);
  }
  return found;
}

// The exponents e < n of the locator's roots alpha^-e, at most degree of
// them, from the locator's value at every point; the roots of one or two
// factors are solved for. Roots at e >= n would lie outside the word, where
// the correction's checks refuse them, so a search that stops at n finds
// fewer than degree exactly when the plain one would end in a refusal.
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const LogField& f, uint8_t* positions) {
  const uint32_t groupOrder = f.groupOrder;
  // A locator of degree 0, as erasures alone leave, has no root to look for.
  if (degree == 0) return 0;
  if (degree == 1) {
    // L_0 + L_1 x vanishes at x = L_0 / L_1 = alpha^-e; a root 0 lies at no
    // position.
    if (locator[0] == 0) return 0;
    const uint32_t e = addLogs(f.log[locator[1]], negatedLog(f.log[locator[0]], groupOrder), groupOrder);
    if (e >= static_cast<uint32_t>(n)) return 0;
    positions[0] = static_cast<uint8_t>(e);
    return 1;
  }
  if (degree == 2) return quadraticRoots(locator, n, f, positions);
  // The widest pass whose offsets stay inside the table; the few errors
  // of high-rate codes with their terms in registers.
  if (7 * static_cast<uint32_t>(degree) <= groupOrder) {
    switch (degree) {
      case 3:
        return sweepFewTerms<4>(locator, n, f, positions);
      case 4:
        return sweepFewTerms<5>(locator, n, f, positions);
      case 5:
        return sweepFewTerms<6>(locator, n, f, positions);
      default:
        return sweepRoots<8>(locator, degree, n, f, positions);
    }
  }
  if (3 * static_cast<uint32_t>(degree) <= groupOrder) return sweepRoots<4>(locator, degree, n, f, positions);
  return sweepRoots<2>(locator, degree, n, f, positions);
}

// The errata found and what the error values need.
struct Correction {
  const uint8_t* positions;
  int32_t count;
  int32_t erasureCount;
  const uint8_t* locator;  // the errata locator
  int32_t locatorDegree;
  const uint8_t* evaluator;
};

// The checks of the plain path's last step, then Forney's values added in.
// The plain path tests that the values reproduce the syndromes; for a
// locator with deg L distinct roots, deg L <= n - k, and evaluator W = S L
// mod x^(n-k+1), that holds exactly when deg W <= deg L: then W / L splits
// into partial fractions over the roots, whose power series are the
// syndromes of the values Forney's formula gives. The roots are distinct
// exactly when the derivative vanishes at none of them. Both polynomials
// are evaluated at all the errata together, their chains overlapping.
bool applyCorrection(const Correction& c, uint8_t* codeword, const RSDecoder& decoder, uint32_t b,
                     const LogField& f) {
  const int32_t n = decoder.codeLength;
  const uint32_t groupOrder = f.groupOrder;
  if (!rsErrataFitCode(c.positions, c.count, c.erasureCount, decoder)) return false;
  const int32_t evaluatorDegree = degreeOf(c.evaluator, rsParityCount(decoder));
  if (evaluatorDegree > c.locatorDegree) return false;
  // L'(x) = L_1 + L_3 x^2 + L_5 x^4 + ...: a polynomial in x^2.
  uint8_t odd[kSlots / 2 + 1];
  odd[0] = 0;
  int32_t oddDegree = 0;
  for (int32_t j = 1; j <= c.locatorDegree; j += 2) odd[oddDegree++] = c.locator[j];
  oddDegree = std::max(oddDegree - 1, 0);
  // At every erratum, L'(X^-1) from the odd part at X^-2, and W(X^-1).
  uint8_t deltas[kSlots];
  uint8_t ws[kSlots];
  valuesAtErrata(odd, oddDegree, c.positions, 2, c.count, f, deltas);
  valuesAtErrata(c.evaluator, evaluatorDegree, c.positions, 1, c.count, f, ws);
  // Y = X^(2-b) W(X^-1) / L'(X^-1), as the plain error-value step has it.
  const uint32_t scaleStep = addLogs(logOfPower(2, groupOrder), negatedLog(b, groupOrder), groupOrder);
  uint8_t values[kSlots];
  for (int32_t j = 0; j < c.count; ++j) {
    if (deltas[j] == 0) return false;
    const uint32_t logScale = productOfLogs(c.positions[j], scaleStep, f);
    values[j] = ws[j] == 0 ? 0
                           : f.exp[addLogs(addLogs(f.log[ws[j]], logScale, groupOrder),
                                           negatedLog(f.log[deltas[j]], groupOrder), groupOrder)];
  }
  for (int32_t j = 0; j < c.count; ++j) codeword[n - 1 - c.positions[j]] ^= values[j];
  return true;
}

// The error locator's roots, then the erasures after them and Gamma joined
// to the locator, then the checked correction.
bool correctErrata(uint8_t* errorLocator, const uint8_t* omega, const Erasures& erasures, uint8_t* codeword,
                   const RSDecoder& decoder, uint32_t b, const LogField& f) {
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  const int32_t degree = degreeOf(errorLocator, parityCount + 1);
  uint8_t positions[kSlots];
  const int32_t found = rootSearch(errorLocator, degree, n, f, positions);
  if (found != degree) return false;
  // 2 * errors + erasures beyond n - k is refused by the checks below too;
  // refusing it here keeps the list and the locator within their room.
  if (2 * found + erasures.count > parityCount) return false;
  for (int32_t l = 0; l < erasures.count; ++l)
    positions[found + l] = static_cast<uint8_t>(locatorLog(n, erasures.positions[l]));
  const int32_t locatorDegree = mulByErasures(errorLocator, degree, kSlots - 1, erasures, f);
  return applyCorrection(
      {positions, found + erasures.count, erasures.count, errorLocator, locatorDegree, omega}, codeword,
      decoder, b, f);
}

}  // namespace

namespace {

// Each algorithm keeps a decoder of its own under the one decode: merged
// into one routine, the errors-only cells of the benchmark ran up to a
// tenth slower, the compiler inlining and laying out the larger routine
// otherwise.
bool decodeBM(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const int32_t parityCount = rsParityCount(decoder);
  LogField f;
  uint8_t t[kSlots];
  if (wordIsClean(codeword, decoder, f, t)) return true;
  const uint32_t b = firstRootLog(f, decoder);
  Erasures joined;
  prepareErasures(joined, erasures, erasureCount, decoder.codeLength, f);
  mulByErasures(t, parityCount, parityCount, joined, f);
  uint8_t lambda[kSlots];
  berlekampMassey(t, erasureCount, parityCount, f, lambda);
  uint8_t omega[kSlots];
  evaluatorOf(t, lambda, degreeOf(lambda, parityCount + 1), parityCount, f, omega);
  return correctErrata(lambda, omega, joined, codeword, decoder, b, f);
}

bool decodeEE(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword, const RSDecoder& decoder) {
  const int32_t parityCount = rsParityCount(decoder);
  LogField f;
  uint8_t t[kSlots];
  if (wordIsClean(codeword, decoder, f, t)) return true;
  const uint32_t b = firstRootLog(f, decoder);
  Erasures joined;
  prepareErasures(joined, erasures, erasureCount, decoder.codeLength, f);
  mulByErasures(t, parityCount, parityCount, joined, f);
  uint8_t lambda[kSlots];
  uint8_t omega[kSlots];
  euclid(t, degreeOf(t, parityCount), parityCount, (erasureCount + parityCount) / 2, f, lambda, omega);
  return correctErrata(lambda, omega, joined, codeword, decoder, b, f);
}

}  // namespace

bool portable::decode(RsAlgorithm algorithm, const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                      const RSDecoder& decoder) {
  return algorithm == RsAlgorithm::BerlekampMassey ? decodeBM(erasures, erasureCount, codeword, decoder)
                                                   : decodeEE(erasures, erasureCount, codeword, decoder);
}

// ---- The steps one by one ---------------------------------------------------

// The portable steps behind the interface the tests check every family's
// steps through, each building its logarithm tables as a decoder does.
namespace {

LogField logFieldOf(const GFContext_8u* field) {
  LogField f;
  buildLogField(field, f);
  return f;
}

// The portable steps take no product rows.
void noProductRows(const GFContext_8u*, RsProductRows&) {}

void syndromesStep(const uint8_t* word, int32_t n, const uint8_t* roots, int32_t count,
                   const GFContext_8u* field, const RsProductRows&, uint8_t* out) {
  const LogField f = logFieldOf(field);
  uint8_t s[kSlots] = {};
  syndromesOf(word, n, f.log[roots[0]], count, f, s);
  std::memcpy(out, s + 1, static_cast<std::size_t>(count));
}

void erasureFactorsStep(uint8_t* poly, int32_t limit, const int32_t* erasures, int32_t erasureCount,
                        int32_t n, const GFContext_8u* field, const RsProductRows&) {
  const LogField f = logFieldOf(field);
  Erasures joined;
  prepareErasures(joined, erasures, erasureCount, n, f);
  mulByErasures(poly, limit, limit, joined, f);
}

void berlekampMasseyStep(const uint8_t* t, int32_t erasureCount, int32_t parityCount,
                         const GFContext_8u* field, const RsProductRows&, uint8_t* sigma, uint8_t* omega) {
  const LogField f = logFieldOf(field);
  berlekampMassey(t, erasureCount, parityCount, f, sigma);
  evaluatorOf(t, sigma, degreeOf(sigma, parityCount + 1), parityCount, f, omega);
}

void euclidStep(const uint8_t* t, int32_t parityCount, int32_t threshold, const GFContext_8u* field,
                const RsProductRows&, uint8_t* lambda, uint8_t* omega) {
  euclid(t, degreeOf(t, parityCount), parityCount, threshold, logFieldOf(field), lambda, omega);
}

int32_t rootSearchStep(const uint8_t* locator, int32_t degree, int32_t n, const GFContext_8u* field,
                       const RsProductRows&, uint8_t* positions) {
  return rootSearch(locator, degree, n, logFieldOf(field), positions);
}

void valuesStep(const uint8_t* poly, int32_t degree, const uint8_t* points, int32_t count,
                const GFContext_8u* field, uint8_t* values) {
  const LogField f = logFieldOf(field);
  for (int32_t j = 0; j < count; ++j) values[j] = valueAt(f, poly, degree, f.log[points[j]]);
}

}  // namespace

const RsDecodeSteps portable::kSteps = {
    &noProductRows, &syndromesStep,  &erasureFactorsStep, &berlekampMasseyStep,
    &euclidStep,    &rootSearchStep, &degreeOf,           &valuesStep};
