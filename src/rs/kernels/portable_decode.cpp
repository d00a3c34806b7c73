// The decoders in plain C++ for every machine: every stage on byte arrays
// on the stack, products through the field's logarithms with one
// conditional subtraction instead of a reduction. They give exactly the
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
#include "rs/kernels/kernels.hpp"

namespace {

// Room for every polynomial of a code with n <= 255: degrees stay at most
// n - k + 1.
constexpr int32_t kSlots = 258;

// The tables of a field and the order q - 1 of its group, which every
// logarithm is taken modulo.
struct LogField {
  const uint8_t* exp;
  const uint8_t* log;
  uint32_t groupOrder;
};

LogField logFieldOf(const GFContext_8u* field) {
  return {gfExpTable(field), gfLogTable(field), field->order - 1};
}

// a + b modulo q - 1 for logarithms a, b below q - 1.
uint32_t addLogs(uint32_t a, uint32_t b, uint32_t groupOrder) {
  const uint32_t sum = a + b;
  return sum >= groupOrder ? sum - groupOrder : sum;
}

uint8_t mulByLog(const LogField& f, uint8_t a, uint32_t logB) {
  return a == 0 ? 0 : f.exp[addLogs(f.log[a], logB, f.groupOrder)];
}

uint8_t mul(const LogField& f, uint8_t a, uint8_t b) { return b == 0 ? 0 : mulByLog(f, a, f.log[b]); }

// The degree of p[0 .. top], 0 for the zero polynomial.
int32_t degreeOf(const uint8_t* p, int32_t top) {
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

// s[i] = W(alpha^(b+i-1)) for i = 1 .. count, W(x) = word[0] x^(length-1) +
// ... + word[length-1]. Summed symbol by symbol: the symbol at exponent e
// adds c alpha^((b+i-1) e), whose logarithm grows by e from one i to the
// next, so the terms do not wait on one another as Horner's steps would.
void syndromesOf(const uint8_t* word, int32_t length, uint32_t b, int32_t count, const LogField& f,
                 uint8_t* s) {
  std::memset(s + 1, 0, static_cast<std::size_t>(count));
  uint32_t firstStep = 0;  // b * e modulo q - 1
  for (int32_t e = 0; e < length; ++e, firstStep = addLogs(firstStep, b, f.groupOrder)) {
    const uint8_t c = word[length - 1 - e];
    if (c == 0) continue;
    const auto step = static_cast<uint32_t>(e) % f.groupOrder;
    uint32_t at = addLogs(f.log[c], firstStep, f.groupOrder);
    for (int32_t i = 1; i <= count; ++i) {
      s[i] ^= f.exp[at];
      at = addLogs(at, step, f.groupOrder);
    }
  }
}

// g(x) = (x + roots[0]) ... (x + roots[count-1]) as the parity kernel takes
// it: g[0 .. count-1] its coefficients from the constant up, g[count] = 1.
void generatorOf(uint32_t b, int32_t count, const LogField& f, uint8_t* g) {
  std::memset(g, 0, static_cast<std::size_t>(count) + 1);
  g[0] = 1;
  uint32_t logRoot = b;
  for (int32_t d = 0; d < count; ++d, logRoot = addLogs(logRoot, 1 % f.groupOrder, f.groupOrder)) {
    g[d + 1] = g[d];
    for (int32_t j = d; j >= 1; --j) g[j] = static_cast<uint8_t>(g[j - 1] ^ mulByLog(f, g[j], logRoot));
    g[0] = mulByLog(f, g[0], logRoot);
  }
}

// Where the parity symbols are few against the message, R's syndromes are
// taken from R mod g, which has them all (g vanishes at every root): the
// parity kernel divides the message part quickly, and n - k symbols remain
// to evaluate.
bool syndromesPayByRemainder(int32_t n, int32_t parityCount) {
  const int32_t k = n - parityCount;
  return n >= 32 && 3 * parityCount < 2 * k;
}

// S_1 .. S_(n-k) into s[1 ..], s[0] = 1; whether all are 0.
bool wordIsClean(const uint8_t* codeword, const RSDecoder& decoder, uint32_t b, const LogField& f,
                 uint8_t* s) {
  const int32_t n = decoder.codeLength;
  const int32_t k = decoder.dataLength;
  const int32_t parityCount = n - k;
  s[0] = 1;
  if (syndromesPayByRemainder(n, parityCount)) {
    uint8_t g[kRsMaxParity + 1];
    uint8_t remainder[kRsMaxParity];
    generatorOf(b, parityCount, f, g);
    rsParityPortable(codeword, k, g, parityCount, decoder.field, remainder);
    for (int32_t u = 0; u < parityCount; ++u) remainder[u] ^= codeword[k + u];
    syndromesOf(remainder, parityCount, b, parityCount, f, s);
  } else {
    syndromesOf(codeword, n, b, parityCount, f, s);
  }
  uint8_t seen = 0;
  for (int32_t i = 1; i <= parityCount; ++i) seen = static_cast<uint8_t>(seen | s[i]);
  return seen == 0;
}

// ---- Erasures -----------------------------------------------------------

// The logarithm of position p's locator X_p = alpha^(n-1-p).
uint32_t locatorLog(int32_t n, int32_t position) { return static_cast<uint32_t>(n - 1 - position); }

// p *= (1 + X_p x) for every listed position, keeping the coefficients up to
// limit; returns the new degree bound.
int32_t mulErasureFactors(uint8_t* p, int32_t degree, int32_t limit, const int32_t* erasures,
                          int32_t erasureCount, int32_t n, const LogField& f) {
  for (int32_t l = 0; l < erasureCount; ++l) {
    const uint32_t logX = locatorLog(n, erasures[l]);
    degree = std::min(degree + 1, limit);
    for (int32_t i = degree; i >= 1; --i) p[i] ^= mulByLog(f, p[i - 1], logX);
  }
  return degree;
}

// ---- Key equation -------------------------------------------------------

// Berlekamp-Massey on T from the error locator 1, counting the erasures'
// share of the length as the plain iteration does from Gamma; t holds
// T_0 .. T_(n-k), lambda receives the error locator.
void berlekampMassey(const uint8_t* t, int32_t erasureCount, int32_t parityCount, const LogField& f,
                     uint8_t* lambda) {
  uint8_t b[kSlots] = {0, 1};
  uint8_t next[kSlots];
  std::memset(lambda, 0, kSlots);
  lambda[0] = 1;
  int32_t lambdaDegree = 0;
  int32_t bDegree = 1;
  int32_t length = erasureCount;
  int32_t p = -1;
  for (int32_t r = erasureCount; r < parityCount; ++r) {
    uint8_t delta = 0;
    for (int32_t i = 0; i <= std::min(lambdaDegree, r + 1); ++i) delta ^= mul(f, lambda[i], t[r + 1 - i]);
    if (delta != 0) {
      const uint32_t logDelta = f.log[delta];
      const int32_t top = std::max(lambdaDegree, bDegree);
      for (int32_t i = 0; i <= top; ++i)
        next[i] = static_cast<uint8_t>(lambda[i] ^ mulByLog(f, b[i], logDelta));
      if (length < r - p) {
        const int32_t newLength = r - p;
        p = r - length;
        const uint32_t logInverse = (f.groupOrder - logDelta) % f.groupOrder;
        for (int32_t i = 0; i <= lambdaDegree; ++i) b[i] = mulByLog(f, lambda[i], logInverse);
        std::memset(b + lambdaDegree + 1, 0, static_cast<std::size_t>(std::max(0, bDegree - lambdaDegree)));
        bDegree = lambdaDegree;
        length = newLength;
      }
      std::memcpy(lambda, next, static_cast<std::size_t>(top) + 1);
      lambdaDegree = degreeOf(lambda, top);
    }
    // b *= x.
    std::memmove(b + 1, b, static_cast<std::size_t>(bDegree) + 1);
    b[0] = 0;
    ++bDegree;
  }
}

// Sugiyama's algorithm on x^(n-k+1) and T (of degree tDegree), dividing
// until the remainder's degree is at most threshold: lambda = t_i and omega
// = r_i with t_i T = r_i mod x^(n-k+1), as the plain step finds them.
void euclid(const uint8_t* t, int32_t tDegree, int32_t parityCount, int32_t threshold, const LogField& f,
            uint8_t* lambda, uint8_t* omega) {
  uint8_t first[kSlots] = {};
  uint8_t second[kSlots] = {};
  uint8_t bezout[3][kSlots] = {};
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
    std::memcpy(tNext, tPrevious, kSlots);
    int32_t nextDegree = previousDegree;
    const uint32_t logLeadInverse = (f.groupOrder - f.log[divisor[divisorDegree]]) % f.groupOrder;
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
  std::memcpy(lambda, tCurrent, kSlots);
  std::memset(omega, 0, kSlots);
  std::memcpy(omega, divisor, static_cast<std::size_t>(divisorDegree) + 1);
}

// omega = t * lambda mod x^(n-k+1).
void evaluatorOf(const uint8_t* t, const uint8_t* lambda, int32_t lambdaDegree, int32_t parityCount,
                 const LogField& f, uint8_t* omega) {
  std::memset(omega, 0, kSlots);
  for (int32_t j = 0; j <= lambdaDegree; ++j) {
    if (lambda[j] == 0) continue;
    const uint32_t logL = f.log[lambda[j]];
    for (int32_t i = 0; i + j <= parityCount; ++i) omega[i + j] ^= mulByLog(f, t[i], logL);
  }
}

// ---- Roots and values ---------------------------------------------------

// The exponents e < n of the locator's roots alpha^-e, at most degree of
// them, by Chien's search: each term's logarithm falls by its power from
// one point to the next. Roots at e >= n would lie outside the word, where
// the correction's checks refuse them, so a search that stops at n finds
// fewer than degree exactly when the plain one would end in a refusal.
int32_t rootSearch(const uint8_t* locator, int32_t degree, int32_t n, const LogField& f, uint8_t* positions) {
  uint32_t logs[kSlots];
  uint32_t steps[kSlots];
  int32_t terms = 0;
  for (int32_t j = 1; j <= degree; ++j) {
    if (locator[j] == 0) continue;
    logs[terms] = f.log[locator[j]];
    steps[terms] = (f.groupOrder - static_cast<uint32_t>(j) % f.groupOrder) % f.groupOrder;
    ++terms;
  }
  int32_t found = 0;
  for (int32_t e = 0; e < n && found < degree; ++e) {
    uint8_t value = locator[0];
    for (int32_t i = 0; i < terms; ++i) {
      value ^= f.exp[logs[i]];
      logs[i] = addLogs(logs[i], steps[i], f.groupOrder);
    }
    if (value == 0) positions[found++] = static_cast<uint8_t>(e);
  }
  return found;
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
// exactly when the derivative vanishes at none of them.
bool applyCorrection(const Correction& c, uint8_t* codeword, const RSDecoder& decoder, uint32_t b,
                     const LogField& f) {
  const int32_t n = decoder.codeLength;
  if (!rsErrataFitCode(c.positions, c.count, c.erasureCount, decoder)) return false;
  if (degreeOf(c.evaluator, rsParityCount(decoder)) > c.locatorDegree) return false;
  // L'(x) = L_1 + L_3 x^2 + L_5 x^4 + ...: a polynomial in x^2.
  uint8_t odd[kSlots / 2 + 1] = {};
  int32_t oddDegree = 0;
  for (int32_t j = 1; j <= c.locatorDegree; j += 2) odd[oddDegree++] = c.locator[j];
  oddDegree = std::max(oddDegree - 1, 0);
  const int32_t evaluatorDegree = degreeOf(c.evaluator, rsParityCount(decoder));
  // Y = X^(2-b) W(X^-1) / L'(X^-1), as the plain error-value step has it.
  const uint32_t scaleStep = (f.groupOrder + 2 - b % f.groupOrder) % f.groupOrder;
  uint8_t values[kSlots];
  for (int32_t j = 0; j < c.count; ++j) {
    const uint32_t e = c.positions[j];
    const uint32_t logInverse = (f.groupOrder - e % f.groupOrder) % f.groupOrder;
    const uint8_t delta = valueAt(f, odd, oddDegree, addLogs(logInverse, logInverse, f.groupOrder));
    if (delta == 0) return false;
    const uint8_t w = valueAt(f, c.evaluator, evaluatorDegree, logInverse);
    const uint32_t logScale = static_cast<uint32_t>((uint64_t{e} * scaleStep) % f.groupOrder);
    values[j] = w == 0 ? 0
                       : f.exp[addLogs(addLogs(f.log[w], logScale, f.groupOrder),
                                       (f.groupOrder - f.log[delta]) % f.groupOrder, f.groupOrder)];
  }
  for (int32_t j = 0; j < c.count; ++j) codeword[n - 1 - c.positions[j]] ^= values[j];
  return true;
}

// The error locator's roots, then the erasures after them and Gamma joined
// to the locator, then the checked correction.
bool correctErrata(uint8_t* errorLocator, const uint8_t* omega, const int32_t* erasures, int32_t erasureCount,
                   uint8_t* codeword, const RSDecoder& decoder, uint32_t b, const LogField& f) {
  const int32_t n = decoder.codeLength;
  const int32_t parityCount = rsParityCount(decoder);
  const int32_t degree = degreeOf(errorLocator, parityCount + 1);
  uint8_t positions[kSlots];
  const int32_t found = rootSearch(errorLocator, degree, n, f, positions);
  if (found != degree) return false;
  // 2 * errors + erasures beyond n - k is refused by the checks below too;
  // refusing it here keeps the list within its room.
  if (2 * found + erasureCount > parityCount) return false;
  for (int32_t l = 0; l < erasureCount; ++l)
    positions[found + l] = static_cast<uint8_t>(locatorLog(n, erasures[l]));
  const int32_t locatorDegree =
      mulErasureFactors(errorLocator, degree, kSlots - 1, erasures, erasureCount, n, f);
  return applyCorrection({positions, found + erasureCount, erasureCount, errorLocator, locatorDegree, omega},
                         codeword, decoder, b, f);
}

uint32_t firstRootLog(const RSDecoder& decoder) { return gfLogTable(decoder.field)[decoder.roots[0]]; }

}  // namespace

bool rsDecodeBMPortable(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                        const RSDecoder& decoder) {
  const LogField f = logFieldOf(decoder.field);
  const int32_t parityCount = rsParityCount(decoder);
  const uint32_t b = firstRootLog(decoder);
  uint8_t t[kSlots];
  if (wordIsClean(codeword, decoder, b, f, t)) return true;
  mulErasureFactors(t, parityCount, parityCount, erasures, erasureCount, decoder.codeLength, f);
  uint8_t lambda[kSlots];
  berlekampMassey(t, erasureCount, parityCount, f, lambda);
  uint8_t omega[kSlots];
  evaluatorOf(t, lambda, degreeOf(lambda, parityCount + 1), parityCount, f, omega);
  return correctErrata(lambda, omega, erasures, erasureCount, codeword, decoder, b, f);
}

bool rsDecodeEEPortable(const int32_t* erasures, int32_t erasureCount, uint8_t* codeword,
                        const RSDecoder& decoder) {
  const LogField f = logFieldOf(decoder.field);
  const int32_t parityCount = rsParityCount(decoder);
  const uint32_t b = firstRootLog(decoder);
  uint8_t t[kSlots];
  if (wordIsClean(codeword, decoder, b, f, t)) return true;
  mulErasureFactors(t, parityCount, parityCount, erasures, erasureCount, decoder.codeLength, f);
  uint8_t lambda[kSlots];
  uint8_t omega[kSlots];
  euclid(t, degreeOf(t, parityCount), parityCount, (erasureCount + parityCount) / 2, f, lambda, omega);
  return correctErrata(lambda, omega, erasures, erasureCount, codeword, decoder, b, f);
}
