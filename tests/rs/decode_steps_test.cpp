/*
 * Runs a Reed-Solomon decoder one step at a time and compares each intermediate result with
 * hand-worked values or a reference computation. A received word is reversed into coefficient
 * order and gives syndromes; Berlekamp-Massey or Euclid turns these into locator and evaluator,
 * and root search, error values and a checked correction follow. Positions change meaning on the
 * way: erasure lists name bytes j of the word, while root search and correction use exponents n -
 * 1 - j. The polynomial views only point at coefficients, so the arrays behind them must outlive
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/record.hpp"
#include "poly/poly.hpp"
#include "rs/codec_support.hpp"
#include "rs/rs.hpp"

namespace {

using codec::Bytes;

constexpr uint32_t kSeed = 8819;

// Copies degree + 1 coefficients, lowest power first, so a comparison checks the degree as well as
// the values: a zero left on top would show up as an extra byte.
Bytes valueOf(const PolyView& p) { return Bytes(p.coeffs, p.coeffs + p.degree + 1); }

// GF(2^4) on x^4 + x + 1, n = 15, k = 11, first root 2: the code of the
// worked values. The first word has 5 at byte 3, the second also 7 at byte
// 9, which is listed as erased.
class WorkedCode : public ::testing::Test {
 protected:
  Owned<GFContext_8u> field = makeField(0x13);
  Owned<RSDecodeContext_8u> context = codec::makeDecoder(field.get(), 15, 11, 2);
  RSDecoder decoder = rsDecoderOf(context.get());
  // One array serves a whole test: the word at 0 to 14, syndromes from 16, evaluator from 32,
  // locator from 40, and x^5 or the derivative from 48. Each capacity ends before the next region
  // starts.
  std::array<uint8_t, 64> storage{};
  const int32_t erasure[1] = {9};

  static Bytes firstWord() {
    Bytes word(15, 0);
    word[3] = 5;
    return word;
  }
  static Bytes secondWord() {
    Bytes word = firstWord();
    word[9] = 7;
    return word;
  }

  // A view of fresh storage at a fixed place of the test's array.
  PolyView region(std::size_t offset, int32_t capacity, Bytes value) {
    // Writes only the bytes of value. Coefficients above the degree keep what an earlier step
    // left, so the second Berlekamp-Massey run below starts from {1} with the old 14 still beside
    // it.
    std::copy(value.begin(), value.end(), storage.begin() + static_cast<std::ptrdiff_t>(offset));
    return {storage.data() + offset, capacity, static_cast<int32_t>(value.size()) - 1, field.get()};
  }

  PolyView syndromesOf(const Bytes& word) {
    std::copy(word.begin(), word.end(), storage.begin());
    PolyView r = rsLoadWord(storage.data(), storage.data(), decoder);
    PolyView s = region(16, 8, {0});
    rsSyndromes_8u(s, r, decoder.roots, 4);
    return s;
  }
};

TEST_F(WorkedCode, Syndromes) {
  // The error 5 = 2^8 at exponent 11 contributes 2^(8 + 11i) at the root 2^i. With 2^15 = 1 that
  // is 2^4 = 3, then 1, 2^11 = 14 and 2^7 = 11, after the constant 1.
  EXPECT_EQ(valueOf(syndromesOf(firstWord())), (Bytes{1, 3, 1, 14, 11}));
  EXPECT_EQ(valueOf(syndromesOf(secondWord())), (Bytes{1, 2, 7, 9, 10}));
  EXPECT_EQ(valueOf(syndromesOf(Bytes(15, 0))), (Bytes{1}));
}

TEST_F(WorkedCode, ErasureLocator) {
  PolyView gamma = region(0, 4, {1});
  rsMulErasureFactors_8u(gamma, erasure, 1, decoder);
  EXPECT_EQ(valueOf(gamma), (Bytes{1, 6}));
}

TEST_F(WorkedCode, BerlekampMasseyLocatorAndEvaluator) {
  PolyView s = syndromesOf(firstWord());
  PolyView w = region(32, 5, {0});
  PolyView lambda = region(40, 5, {1});
  rsBerlekampMassey_8u(lambda, w, s, decoder);
  EXPECT_EQ(valueOf(lambda), (Bytes{1, 14}));
  // The evaluator is S * Lambda mod x^5, with XOR as addition: 3 + 14 = 13 at x, and 1 + 3 * 14 =
  // 0 at x^2.
  EXPECT_EQ(valueOf(w), (Bytes{1, 13}));

  s = syndromesOf(secondWord());
  w = region(32, 5, {0});
  lambda = region(40, 5, {1});
  // Starting from the erasure locator instead of 1 makes the result cover errors and erasures
  // together: (1 + 14x)(1 + 6x) = 1 + 8x + 2x^2.
  rsMulErasureFactors_8u(lambda, erasure, 1, decoder);
  EXPECT_EQ(valueOf(lambda), (Bytes{1, 6}));
  rsBerlekampMassey_8u(lambda, w, s, decoder);
  EXPECT_EQ(valueOf(lambda), (Bytes{1, 8, 2}));
  EXPECT_EQ(valueOf(w), (Bytes{1, 10, 6}));
}

TEST_F(WorkedCode, EuclidLocatorAndEvaluator) {
  PolyView t = syndromesOf(firstWord());
  PolyView omega = region(32, 5, {0});
  PolyView lambda = region(40, 5, {0});
  PolyView m = region(48, 6, {0, 0, 0, 0, 0, 1});
  rsEuclid_8u(lambda, omega, t, m, 2);
  // Euclid gives the pair only up to a common factor, here 15: 15 * {1, 14} = {15, 5} and 15 * {1,
  // 13} = {15, 7}. The factor cancels when an error value is formed as a quotient.
  EXPECT_EQ(valueOf(lambda), (Bytes{15, 5}));
  EXPECT_EQ(valueOf(omega), (Bytes{15, 7}));

  // T = S * Gamma mod x^5 for the erased position 9.
  t = syndromesOf(secondWord());
  // The product with 1 + 6x can reach degree 5 and so needs six coefficients. Cutting the degree
  // to 4 is the reduction mod x^5; normalising then drops zeros left on top.
  t.capacity = 6;
  rsMulErasureFactors_8u(t, erasure, 1, decoder);
  t.degree = std::min(t.degree, 4);
  polyNormalise(t);
  EXPECT_EQ(valueOf(t), (Bytes{1, 4, 11, 8, 9}));
  omega = region(32, 5, {0});
  lambda = region(40, 5, {0});
  m = region(48, 6, {0, 0, 0, 0, 0, 1});
  // The erasure count enters the degree bound. The erasure factor is already in T, so the locator
  // found holds the error alone, 6 * {1, 14}, while the evaluator is 6 * {1, 10, 6}, that of both
  // together.
  rsEuclid_8u(lambda, omega, t, m, (1 + 4) / 2);
  EXPECT_EQ(valueOf(lambda), (Bytes{6, 2}));
  EXPECT_EQ(valueOf(omega), (Bytes{6, 9, 7}));
}

TEST_F(WorkedCode, RootSearchAndErrorValue) {
  const PolyView lambda = region(40, 5, {1, 14});
  uint8_t positions[4] = {};
  ASSERT_EQ(rsChienSearch_8u(positions, lambda), 1);
  EXPECT_EQ(positions[0], 11);

  const PolyView derivative = region(48, 5, {14});
  const PolyView omega = region(32, 5, {1, 13});
  uint8_t value = 0;
  // By hand, with X = 14 and 1/X = 3: the evaluator gives 1 + 13 * 3 = 5, and X * 5 / 14 = 5.
  EXPECT_EQ(rsForney_8u(&value, derivative, omega, positions, 1, decoder), 1);
  EXPECT_EQ(value, 5);

  const PolyView zero = region(48, 5, {0});
  EXPECT_EQ(rsForney_8u(&value, zero, omega, positions, 1, decoder), -1);
}

// The single error of the first word passes every check of the last step;
// each change below breaks one of them and must leave the word as it was.
TEST_F(WorkedCode, CorrectionIsRefusedUnlessEveryCheckPasses) {
  const Bytes syndromes = {1, 3, 1, 14, 11};
  struct Case {
    const char* what;
    Bytes positions;
    Bytes derivative;
    Bytes syndromes;
    int32_t erasureCount;
    bool accepted;
  };
  // In the second row the last syndrome is 12 instead of 11, so the computed value 5 no longer
  // accounts for it. In the last row three errors cost 2 * 3 = 6, above n - k = 4.
  const Case cases[] = {
      {"the true correction", {11}, {14}, syndromes, 0, true},
      {"values that miss a syndrome", {11}, {14}, {1, 3, 1, 14, 12}, 0, false},
      {"the wrong position", {10}, {14}, syndromes, 0, false},
      {"a vanishing derivative", {11}, {0}, syndromes, 0, false},
      {"more errors than n - k allows", {11, 4, 2}, {14}, syndromes, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes word(15, 0);
    // This word is already in coefficient order, so the error sits at its exponent 11, not at byte
    // 3.
    word[11] = 5;
    PolyView r = {word.data(), 15, 14, field.get()};
    const PolyView derivative = region(48, 5, c.derivative);
    const PolyView omega = region(32, 5, {1, 13});
    const int32_t count = static_cast<int32_t>(c.positions.size());
    Bytes syndromesCopy = c.syndromes;
    EXPECT_EQ(rsCorrectWord(r, derivative, omega, c.positions.data(), count, c.erasureCount,
                            syndromesCopy.data(), decoder),
              c.accepted);
    Bytes expected(15, 0);
    if (!c.accepted) expected[11] = 5;
    EXPECT_EQ(word, expected);
  }
}

// In a shortened code the root search may name an exponent past the word.
TEST(RSCorrectWord, RefusesExponentsOutsideAShortenedWord) {
  Owned<GFContext_8u> field = makeField(0x13);
  Owned<RSDecodeContext_8u> context = codec::makeDecoder(field.get(), 10, 6, 2);
  const RSDecoder decoder = rsDecoderOf(context.get());
  Bytes word(10, 0);
  PolyView r = {word.data(), 10, 9, field.get()};
  uint8_t derivativeCoeffs[1] = {14};
  uint8_t omegaCoeffs[2] = {1, 13};
  const PolyView derivative = {derivativeCoeffs, 1, 0, field.get()};
  const PolyView omega = {omegaCoeffs, 2, 1, field.get()};
  // Exponents of this word run from 0 to 9. The other arguments belong to the worked error at 11,
  // and storing that correction would land outside the ten bytes.
  const uint8_t positions[1] = {11};
  uint8_t syndromes[5] = {1, 3, 1, 14, 11};
  EXPECT_FALSE(rsCorrectWord(r, derivative, omega, positions, 1, 0, syndromes, decoder));
  EXPECT_EQ(word, Bytes(10, 0));
}

TEST(RSWorkingWord, LoadsReversedAndStoresBack) {
  Owned<GFContext_8u> field = makeField(0x11D);
  Owned<RSDecodeContext_8u> context = codec::makeDecoder(field.get(), 5, 3, 2);
  const RSDecoder decoder = rsDecoderOf(context.get());
  const Bytes word = {0, 1, 2, 3, 4};
  const Bytes reversed = {4, 3, 2, 1, 0};

  Bytes codeword = word;
  Bytes buffer(8, 0xEE);
  PolyView r = rsLoadWord(codeword.data(), buffer.data(), decoder);
  // The first symbol is 0 and becomes the top coefficient, yet the degree stays n - 1 = 4. The
  // working word is not normalised, or that symbol would drop out.
  EXPECT_EQ(r.degree, 4);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5), reversed);
  rsRestoreWord(r, codeword.data());
  EXPECT_EQ(codeword, word);
  r.coeffs[4] = 9;
  rsStoreWord(r, codeword.data());
  EXPECT_EQ(codeword, (Bytes{9, 1, 2, 3, 4}));

  Bytes shared = word;
  shared.resize(8, 0xEE);
  r = rsLoadWord(shared.data(), shared.data(), decoder);
  EXPECT_EQ(Bytes(shared.begin(), shared.begin() + 5), reversed);
  rsRestoreWord(r, shared.data());
  EXPECT_EQ(Bytes(shared.begin(), shared.begin() + 5), word);
  // Restoring in shared memory has turned the array back into word order, so it must be loaded
  // again before a coefficient is changed.
  r = rsLoadWord(shared.data(), shared.data(), decoder);
  r.coeffs[0] = 7;
  rsStoreWord(r, shared.data());
  EXPECT_EQ(Bytes(shared.begin(), shared.begin() + 5), (Bytes{0, 1, 2, 3, 7}));
}

// Syndromes against the reference evaluation of the received word at every
// root, on random codes and words.
TEST(RSSyndromes, MatchTheReferenceEvaluation) {
  std::mt19937 rng(kSeed);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    for (int trial = 0; trial < 6; ++trial) {
      const codec::Code code = codec::randomCode(rng, field.get(), fc);
      SCOPED_TRACE(codec::describe(code) + ", seed " + std::to_string(kSeed));
      Owned<RSDecodeContext_8u> context = codec::makeDecoder(field.get(), code.n, code.k, code.root);
      const RSDecoder decoder = rsDecoderOf(context.get());
      const Bytes word = codec::randomSymbols(rng, static_cast<std::size_t>(code.n), code.order());
      Bytes buffer(static_cast<std::size_t>(2 * code.n + 1));
      const PolyView r = rsLoadWord(word.data(), buffer.data(), decoder);
      const int32_t count = code.n - code.k;
      PolyView s = {buffer.data() + code.n, count + 1, 0, field.get()};
      rsSyndromes_8u(s, r, decoder.roots, count);

      // The zeros stripped below stop at this constant 1, so a word without visible errors is
      // expected to give {1}.
      Bytes expected = {1};
      uint8_t x = code.root;
      for (int32_t i = 0; i < count; ++i) {
        expected.push_back(code.valueAt(word, x));
        x = code.mul(x, code.alpha());
      }
      while (expected.size() > 1 && expected.back() == 0) expected.pop_back();
      EXPECT_EQ(valueOf(s), expected);
    }
  }
}

// The product of (1 + X x) over exponents e, X = alpha^e, by the reference.
Bytes referenceLocator(const codec::Code& code, const std::vector<uint8_t>& exponents) {
  Bytes p = {1};
  for (uint8_t e : exponents) {
    uint8_t x = 1;
    // On 0x13 with alpha = 2, e = 5 gives x = 6, and the multiplication below turns {1} into {1,
    // 6}.
    for (uint8_t i = 0; i < e; ++i) x = code.mul(x, code.alpha());
    Bytes next(p.size() + 1, 0);
    for (std::size_t j = 0; j < p.size(); ++j) {
      next[j] ^= p[j];
      next[j + 1] ^= code.mul(p[j], x);
    }
    p = next;
  }
  return p;
}

// A locator of distinct factors gives back exactly its exponents, in
// descending order; the erasure factors build the same locator.
TEST(RSChienSearch, FindsEveryFactorOfASplitLocator) {
  std::mt19937 rng(kSeed + 1);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    const int32_t n = static_cast<int32_t>(1u << fc.m) - 1;
    const codec::Code code{field.get(), fc, n, 1, 1};
    Owned<RSDecodeContext_8u> context = codec::makeDecoder(field.get(), n, 1, 1);
    const RSDecoder decoder = rsDecoderOf(context.get());
    for (int trial = 0; trial < 6; ++trial) {
      const int32_t count = std::uniform_int_distribution<int32_t>(0, n - 1)(rng);
      SCOPED_TRACE(std::to_string(fc.polyBits) + ", " + std::to_string(count) + " factors, seed " +
                   std::to_string(kSeed + 1));
      const std::vector<int32_t> chosen = codec::randomPositions(rng, n, count);
      std::vector<uint8_t> exponents;
      for (int32_t j : chosen) exponents.push_back(static_cast<uint8_t>(n - 1 - j));

      std::array<uint8_t, 256> storage{};
      PolyView locator = {storage.data(), 256, 0, field.get()};
      storage[0] = 1;
      rsMulErasureFactors_8u(locator, chosen.data(), count, decoder);
      EXPECT_EQ(valueOf(locator), referenceLocator(code, exponents));

      std::array<uint8_t, 256> found{};
      // The comparison below reads count entries of found, so a different count has to end the
      // test here.
      ASSERT_EQ(rsChienSearch_8u(found.data(), locator), count);
      std::sort(exponents.begin(), exponents.end(), std::greater<>());
      EXPECT_EQ(std::vector<uint8_t>(found.begin(), found.begin() + count), exponents);
    }
  }
}

TEST(RSChienSearch, FindsFewerRootsThanTheDegreeOfALocatorThatDoesNotSplit) {
  Owned<GFContext_8u> field = makeField(0x13);
  uint8_t positions[4] = {};
  // (1 + 2x)^2 = 1 + 4x^2: one root, degree 2.
  uint8_t square[3] = {1, 0, 4};
  // A double root is reported once. A count below the degree thus shows that a locator has no full
  // set of distinct factors.
  EXPECT_EQ(rsChienSearch_8u(positions, {square, 3, 2, field.get()}), 1);
  // x^2 + x + alpha^3 has no root in GF(16), since alpha^3 has trace 1.
  uint8_t irreducible[3] = {8, 1, 1};
  EXPECT_EQ(rsChienSearch_8u(positions, {irreducible, 3, 2, field.get()}), 0);
  uint8_t constant[1] = {7};
  EXPECT_EQ(rsChienSearch_8u(positions, {constant, 1, 0, field.get()}), 0);
}

}  // namespace
