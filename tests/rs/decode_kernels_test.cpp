// The decoding steps of every kernel family this machine runs, portable
// and each vector width, one by one against the plain steps they stand in
// for, on random
// polynomials over every field: the same syndromes, erasure products,
// locators, evaluators, roots and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "poly/poly.hpp"
#include "rs/codec_support.hpp"
#include "rs/dispatch.hpp"
#include "rs/kernels/decode_steps.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/rs.hpp"
#include "support/gf2_reference.hpp"
#include "support/kernels.hpp"

namespace {

using codec::Bytes;
using codec::FieldCase;
using codec::kFields;

using Poly = std::array<uint8_t, kRsPolyBytes>;

// The kernel families this build has and this processor runs.
std::vector<RsKernel> steppedKernels() {
  std::vector<RsKernel> found = kernels::fast();
  std::erase_if(found, [](RsKernel kernel) { return rsDecodeStepsOf(kernel) == nullptr; });
  return found;
}

class DecodeKernels : public ::testing::TestWithParam<RsKernel> {
 protected:
  const RsDecodeSteps& k = *rsDecodeStepsOf(GetParam());

  // Builds the rows with the same instruction set's productRows that the kernel under test belongs
  // to, so rows are never mixed between sets. The result is returned by value and costs a full
  // build on each call; tests with many trials per field can keep one copy.
  RsProductRows rowsOf(const GFContext_8u* field) const {
    RsProductRows rows;
    k.productRows(field, rows);
    return rows;
  }

  // The bytes in use for up to kRsFewParity parity symbols: one vector, 64
  // bytes with AVX-512, 32 with AVX2 and 16 otherwise; in portable code the
  // coefficients up to degree n - k + 1.
  std::ptrdiff_t fewParityBytes(int32_t parityCount) const {
    if (GetParam() == RsKernel::Portable) return parityCount + 2;
    if (GetParam() == RsKernel::Avx512) return 64;
    return GetParam() == RsKernel::Avx2 ? 32 : 16;
  }

  // The roots a search found against the plain search's roots inside the
  // word: the same list from a vector kernel. The portable search lists
  // them in another order, and stops short at a locator that cannot be a
  // word's (a root 0 or a double root), where a decoder refuses the word
  // either way: so the same set when all degree roots lie inside, else
  // fewer than degree of them, each one of the plain roots.
  void expectRootsAsPlain(const uint8_t* found, int32_t count, const Bytes& inside, int32_t degree) const {
    Bytes fast(found, found + count);
    if (GetParam() != RsKernel::Portable) {
      EXPECT_EQ(fast, inside);
      return;
    }
    Bytes expected = inside;
    std::sort(fast.begin(), fast.end());
    std::sort(expected.begin(), expected.end());
    if (static_cast<int32_t>(expected.size()) == degree) {
      EXPECT_EQ(fast, expected);
      return;
    }
    EXPECT_LT(count, degree);
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), fast.begin(), fast.end()));
  }
};

INSTANTIATE_TEST_SUITE_P(Available, DecodeKernels, ::testing::ValuesIn(steppedKernels()),
                         [](const auto& info) { return kernels::nameOf(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DecodeKernels);

// Coefficients 0 .. degree, constant term first. The length depends on the degree, so two equal
// polynomials compare equal only if both degrees are normalised; the zero polynomial at degree 0
// is the single byte 0.
Bytes valueOf(const uint8_t* coeffs, int32_t degree) { return Bytes(coeffs, coeffs + degree + 1); }
Bytes valueOf(const PolyView& p) { return valueOf(p.coeffs, p.degree); }

// Starts at the last byte of the array rather than at the expected degree, so a stray nonzero
// coefficient written too high raises the degree and makes the comparison fail.
int32_t normalisedDegree(const Poly& p) { return polyNormalisedDegree(p.data(), kRsPolyBytes - 1); }

// The degree is only an upper bound: the top coefficient may be drawn as 0. Bytes above it are
// zero, which normalisedDegree relies on. A caller that needs an exact degree overwrites the top
// coefficient itself.
Poly randomPoly(std::mt19937& rng, int32_t degree, uint32_t order) {
  Poly p{};
  for (int32_t i = 0; i <= degree; ++i) p[static_cast<std::size_t>(i)] = static_cast<uint8_t>(rng() % order);
  return p;
}

// Runs body(rng, fieldCase, field) on every field with one generator, seeded
// once for the whole test; a fatal failure ends the test as it would inline.
template <typename Body>
void forEveryField(uint32_t seed, Body body) {
  // The generator runs on from field to field, so a later field's inputs depend on every draw
  // before it. Adding a field or a draw changes the cases that follow.
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    // The field is owned here and released at the end of the iteration, so the body must not keep
    // the raw pointer.
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    body(rng, fieldCase, field.get());
    // A failed ASSERT inside the body returns only from the body, so the loop has to check for it
    // and stop.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A parity count that leaves at least one data symbol, and an erasure count
// the parity can bear.
struct ParityShape {
  int32_t parityCount;
  int32_t erasureCount;
};
ParityShape randomParityShape(std::mt19937& rng, uint32_t order) {
  // The full length is order - 1 and one symbol must stay data, hence the bound order - 2. On
  // GF(4) that gives 1 or 2 parity symbols, on GF(256) 1 to 254.
  const auto parityCount = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(order) - 2)(rng);
  const auto erasureCount = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
  return {parityCount, erasureCount};
}

// The plain steps' copy of p, degree parityCount, normalised, in storage.
PolyView plainCopy(uint8_t* storage, const Poly& p, int32_t parityCount, const GFContext_8u* field) {
  // The view starts at the nominal degree and polyNormalise then lowers it if the top coefficients
  // are zero. The storage needs room for parityCount + 1 bytes and must outlive the view.
  PolyView view = {storage, parityCount + 1, parityCount, field};
  std::copy(p.begin(), p.begin() + parityCount + 1, storage);
  polyNormalise(view);
  return view;
}

using PlainStorage = std::array<uint8_t, 4 * kRsPolyBytes>;

// The plain Euclidean iteration on T of degree parityCount: its locator and
// evaluator, held in storage.
std::pair<PolyView, PolyView> plainEuclid(PlainStorage& storage, const Poly& t, int32_t parityCount,
                                          int32_t threshold, const GFContext_8u* field) {
  // The storage is cut into four areas of kRsPolyBytes, one per polynomial. It must come in
  // zeroed, since only T and one coefficient of m are written here, and it must outlive the
  // returned views, which point into it.
  PolyView plainT = plainCopy(storage.data(), t, parityCount, field);
  PolyView omega = {storage.data() + kRsPolyBytes, parityCount + 1, 0, field};
  PolyView lambda = {storage.data() + 2 * kRsPolyBytes, parityCount + 1, 0, field};
  // The starting remainder x^(parityCount + 1), one degree above T's bound, so it needs one more
  // coefficient than the others. With 4 parity symbols it is x^5 in a view of 6 coefficients.
  PolyView m = {storage.data() + 3 * kRsPolyBytes, parityCount + 2, parityCount + 1, field};
  m.coeffs[parityCount + 1] = 1;
  rsEuclid_8u(lambda, omega, plainT, m, threshold);
  return {lambda, omega};
}

void expectSameLocatorAndEvaluator(const Poly& fastLambda, const Poly& fastOmega, const PolyView& lambda,
                                   const PolyView& omega) {
  EXPECT_EQ(valueOf(fastLambda.data(), normalisedDegree(fastLambda)), valueOf(lambda));
  EXPECT_EQ(valueOf(fastOmega.data(), normalisedDegree(fastOmega)), valueOf(omega));
}

#if defined(RUKOT_AVX2_KERNELS) || defined(RUKOT_SSSE3_KERNELS) || defined(RUKOT_NEON_KERNELS)
// Every field of 256 elements has built-in product rows, byte for byte the
// ones the kernel builds; a reducible polynomial a caller wrote into the
// record, and every smaller field, have none, and the kernels build theirs.
TEST_P(DecodeKernels, BuiltInProductRowsAreTheBuiltOnes) {
  if (GetParam() == RsKernel::Portable) GTEST_SKIP() << "the portable steps build no product rows";
  int32_t fields = 0;
  for (uint32_t polyBits = 0x100; polyBits < 0x200; ++polyBits) {
    const auto field = makeField(polyBits, 8);
    if (field == nullptr) continue;
    ++fields;
    const RsProductRows* builtIn = rsBuiltInProductRows(field.get());
    ASSERT_NE(builtIn, nullptr) << std::hex << polyBits;
    const RsProductRows built = rowsOf(field.get());
    EXPECT_EQ(std::memcmp(builtIn, &built, sizeof built), 0) << std::hex << polyBits;
  }
  EXPECT_EQ(fields, 30);
  const auto field = makeField(0x11D, 8);
  field->polyBits = 0x11C;
  EXPECT_EQ(rsBuiltInProductRows(field.get()), nullptr);
  for (const FieldCase& fieldCase : kFields) {
    if (fieldCase.m == 8) continue;
    EXPECT_EQ(rsBuiltInProductRows(makeField(fieldCase.polyBits, fieldCase.m).get()), nullptr);
  }
}
#endif

// The kernel's syndromes of a random word of n symbols at count
// consecutive powers of alpha from a random first root, against the word's
// values there; nothing written past them.
void expectSyndromesAreValues(const RsDecodeSteps& k, const RsProductRows& rows, std::mt19937& rng,
                              const codec::Code& code, int32_t n, int32_t count) {
  const Bytes word = codec::randomSymbols(rng, static_cast<std::size_t>(n), code.order());
  Bytes roots{static_cast<uint8_t>(1 + rng() % (code.order() - 1))};
  while (roots.size() < static_cast<std::size_t>(count))
    roots.push_back(code.mul(roots.back(), code.alpha()));
  codec::Guarded syndromes = codec::guarded(static_cast<std::size_t>(count), 0xEE);
  k.syndromes(word.data(), n, roots.data(), count, code.field, rows, syndromes.data());
  Bytes expected;
  for (uint8_t root : roots) expected.push_back(code.valueAt(word, root));
  EXPECT_EQ(syndromes.contents(), expected) << "n = " << n << ", " << count << " roots";
  EXPECT_TRUE(syndromes.guardsIntact()) << "n = " << n << ", " << count << " roots";
}

TEST_P(DecodeKernels, SyndromesAreTheWordsValuesAtConsecutiveRoots) {
  forEveryField(0xA1, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    for (int32_t trial = 0; trial < 50; ++trial) {
      // Short words too: one chunk, and an odd or even number of them.
      const auto n = std::uniform_int_distribution<int32_t>(1, trial % 4 == 0 ? 40 : 255)(rng);
      // The first trials take the few-root path, one to five roots; the
      // next ones twice every count from 5 to 16, where a vector's parts
      // may take the chunks in turn.
      const auto count = trial < 5    ? trial + 1
                         : trial < 29 ? 5 + (trial - 5) % 12
                                      : std::uniform_int_distribution<int32_t>(1, kRsMaxParity)(rng);
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
      expectSyndromesAreValues(k, rowsOf(field), rng, code, n, count);
    }
  });
}

// The few-root path at every word length, so every count of 16-symbol
// chunks, odd and even, and every count of roots it takes.
TEST_P(DecodeKernels, FewSyndromesAtEveryWordLength) {
  forEveryField(0xAA, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    const RsProductRows rows = rowsOf(field);
    for (int32_t n = 1; n <= 255; ++n) {
      const int32_t count = 1 + n % 4;
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
      expectSyndromesAreValues(k, rows, rng, code, n, count);
      if (::testing::Test::HasFailure()) return;
    }
  });
}

// The counts between: every word length with 5 to 16 roots, so that the
// rows of one root each fill their groups of vectors partly and wholly, and
// the rows shared by the roots take the counts past the folds.
TEST_P(DecodeKernels, MiddleSyndromeCountsAtEveryWordLength) {
  forEveryField(0xAC, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    const RsProductRows rows = rowsOf(field);
    for (int32_t n = 1; n <= 255; ++n) {
      const int32_t count = 5 + (n * 7) % 12;
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
      expectSyndromesAreValues(k, rows, rng, code, n, count);
      if (::testing::Test::HasFailure()) return;
    }
  });
}

// The erasures' factors on a random polynomial of the given degree, as the
// plain step multiplies them in and cuts the product above parityCount.
void expectErasureFactorsAsPlain(const RsDecodeSteps& k, const RsProductRows& rows, std::mt19937& rng,
                                 const GFContext_8u* field, int32_t n, int32_t parityCount, int32_t count,
                                 int32_t degree) {
  const std::vector<int32_t> erasures = codec::randomPositions(rng, n, count);
  Poly fast = randomPoly(rng, degree, static_cast<uint32_t>(n) + 1);
  std::array<uint8_t, 2 * kRsPolyBytes> plainStorage{};
  std::copy(fast.begin(), fast.end(), plainStorage.begin());
  PolyView plain = {plainStorage.data(), 2 * kRsPolyBytes, degree, field};
  polyNormalise(plain);
  const RSDecoder shape = {field, n, n - parityCount, nullptr};
  rsMulErasureFactors_8u(plain, erasures.data(), count, shape);
  plain.degree = std::min(plain.degree, parityCount);
  polyNormalise(plain);
  k.mulErasureFactors(fast.data(), parityCount, erasures.data(), count, n, field, rows);
  EXPECT_EQ(valueOf(fast.data(), normalisedDegree(fast)), valueOf(plain))
      << "n - k = " << parityCount << ", " << count << " erasures on degree " << degree;
}

// Short words with every count of many roots up to the word's length: a
// lane per root, four chains over the symbols met at the end, every length
// modulo four and roots filling a vector partly, wholly and past it.
TEST_P(DecodeKernels, ManySyndromesOfShortWordsAtEveryCount) {
  forEveryField(0xAD, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    const RsProductRows rows = rowsOf(field);
    for (int32_t n = 17; n <= 80; ++n) {
      for (int32_t count = 17; count <= n; ++count) {
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
        expectSyndromesAreValues(k, rows, rng, code, n, count);
        if (::testing::Test::HasFailure()) return;
      }
    }
  });
}

// Many roots at every word length, so every count of 15- and 16-symbol
// chunks; in GF(2^8) the roots share their chunks' sums by classes mod 17,
// and the counts from 17 to kRsMaxParity put every root of a class in some
// vector.
TEST_P(DecodeKernels, ManySyndromesAtEveryWordLength) {
  forEveryField(0xAB, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    const RsProductRows rows = rowsOf(field);
    for (int32_t n = 1; n <= 255; ++n) {
      const int32_t count = 17 + (n * 37) % (kRsMaxParity - 16);
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
      expectSyndromesAreValues(k, rows, rng, code, n, count);
      if (::testing::Test::HasFailure()) return;
    }
  });
}

TEST_P(DecodeKernels, ErasureFactorsMatchThePlainStep) {
  std::mt19937 rng(0xA2);
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const auto n = static_cast<int32_t>((1u << fieldCase.m) - 1);
    const RsProductRows rows = rowsOf(field.get());
    SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
    // Many parity counts, so that the polynomial takes every number of
    // vectors the kernels keep in registers and more.
    for (int32_t trial = 0; trial < 16; ++trial) {
      const int32_t parityCount = std::uniform_int_distribution<int32_t>(1, n - 1)(rng);
      const int32_t count = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
      const int32_t degree = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
      expectErasureFactorsAsPlain(k, rows, rng, field.get(), n, parityCount, count, degree);
    }
  }
}

// A short polynomial takes its first factors in its first vector alone:
// every starting degree and every count, so that the products end below,
// at and past each vector's last coefficient.
TEST_P(DecodeKernels, ErasureFactorsFromEveryDegreeAcrossTheVectors) {
  std::mt19937 rng(0xA7);
  const auto field = makeField(0x11D, 8);
  const RsProductRows rows = rowsOf(field.get());
  for (const int32_t parityCount : {16, 17, 32, 33, 48, 64, 65, 96, 128}) {
    for (int32_t degree = 0; degree <= parityCount; ++degree) {
      for (int32_t count = 0; count <= parityCount; ++count) {
        expectErasureFactorsAsPlain(k, rows, rng, field.get(), 255, parityCount, count, degree);
      }
    }
  }
}

// The plain iteration from the erasure locator on S: its errata locator and
// evaluator, held in storage.
std::pair<PolyView, PolyView> plainBerlekampMassey(std::array<uint8_t, 3 * kRsPolyBytes>& storage,
                                                   const GFContext_8u* field, int32_t n, int32_t parityCount,
                                                   const std::vector<int32_t>& erasures, const Poly& s) {
  const RSDecoder shape = {field, n, n - parityCount, nullptr};
  PolyView plainS = plainCopy(storage.data(), s, parityCount, field);
  PolyView w = {storage.data() + kRsPolyBytes, parityCount + 1, 0, field};
  PolyView lambda = {storage.data() + 2 * kRsPolyBytes, parityCount + 1, 0, field};
  lambda.coeffs[0] = 1;
  rsMulErasureFactors_8u(lambda, erasures.data(), static_cast<int32_t>(erasures.size()), shape);
  rsBerlekampMassey_8u(lambda, w, plainS, shape);
  return {lambda, w};
}

// The errors' locator sigma found from T, times the erasure locator, is the
// plain iteration's errata locator, and the evaluators agree.
void expectErrorLocatorAsPlain(const Poly& sigma, const Poly& fastOmega, const GFContext_8u* field, int32_t n,
                               int32_t parityCount, const std::vector<int32_t>& erasures, const Poly& s) {
  std::array<uint8_t, 3 * kRsPolyBytes> storage{};
  const auto [lambda, w] = plainBerlekampMassey(storage, field, n, parityCount, erasures, s);
  const RSDecoder shape = {field, n, n - parityCount, nullptr};
  std::array<uint8_t, 2 * kRsPolyBytes> errata{};
  std::copy(sigma.begin(), sigma.end(), errata.begin());
  PolyView fastLambda = {errata.data(), 2 * kRsPolyBytes, normalisedDegree(sigma), field};
  rsMulErasureFactors_8u(fastLambda, erasures.data(), static_cast<int32_t>(erasures.size()), shape);
  SCOPED_TRACE("n - k = " + std::to_string(parityCount) + ", " + std::to_string(erasures.size()) +
               " erasures");
  EXPECT_EQ(valueOf(fastLambda), valueOf(lambda));
  EXPECT_EQ(valueOf(fastOmega.data(), normalisedDegree(fastOmega)), valueOf(w));
}

// The kernel finds the errors' locator from the syndromes with the
// erasures' factors.
void expectBerlekampMasseyAsPlain(const RsDecodeSteps& k, const RsProductRows& rows,
                                  const GFContext_8u* field, int32_t n, int32_t parityCount,
                                  const std::vector<int32_t>& erasures, const Poly& s) {
  const auto erasureCount = static_cast<int32_t>(erasures.size());
  Poly t = s;
  k.mulErasureFactors(t.data(), parityCount, erasures.data(), erasureCount, n, field, rows);
  Poly sigma{};
  Poly fastOmega{};
  k.berlekampMassey(t.data(), erasureCount, parityCount, field, rows, sigma.data(), fastOmega.data());
  expectErrorLocatorAsPlain(sigma, fastOmega, field, n, parityCount, erasures, s);
}

// Syndromes of no particular word and any erasure locator: the iteration
// runs its whole course either way.
TEST_P(DecodeKernels, BerlekampMasseyMatchesThePlainIteration) {
  forEveryField(0xA3, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const RsProductRows rows = rowsOf(field);
    for (int32_t trial = 0; trial < 20; ++trial) {
      const auto [parityCount, erasureCount] = randomParityShape(rng, order);
      const auto n = static_cast<int32_t>(order) - 1;
      std::vector<int32_t> erasures = codec::randomPositions(rng, n, erasureCount);
      // A repeated erasure gives the locator a double root.
      if (trial % 5 == 4 && erasureCount >= 2) erasures[1] = erasures[0];
      Poly s = randomPoly(rng, parityCount, order);
      // The constant term is fixed at 1 and the syndromes follow at indexes 1 .. parityCount.
      s[0] = 1;
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
      expectBerlekampMasseyAsPlain(k, rows, field, n, parityCount, erasures, s);
    }
  });
}

// Syndromes that vanish up to a late one make the register as long as
// that one's index, far beyond what a correctable word needs: the locator
// then outgrows the vectors the iteration first runs in.
TEST_P(DecodeKernels, BerlekampMasseyMatchesThePlainIterationOnLongRegisters) {
  forEveryField(0xA7, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const auto n = static_cast<int32_t>(order) - 1;
    const RsProductRows rows = rowsOf(field);
    for (int32_t trial = 0; trial < 20; ++trial) {
      const auto parityCount = std::uniform_int_distribution<int32_t>(1, n - 1)(rng);
      // With 10 parity symbols the first nonzero syndrome falls at index 5 to 10. The lower bound
      // of 1 matters for a single parity symbol, where the half would be 0, the index of the
      // constant term.
      const auto firstNonzero =
          std::uniform_int_distribution<int32_t>(std::max(parityCount / 2, 1), parityCount)(rng);
      Poly s = randomPoly(rng, parityCount, order);
      std::fill(s.begin(), s.begin() + firstNonzero, 0);
      // Set after the fill, which also clears index 0.
      s[0] = 1;
      // Adding 1 to a remainder below order - 1 keeps the value nonzero and inside the field; a
      // zero here would move the first nonzero syndrome further up.
      s[static_cast<std::size_t>(firstNonzero)] = static_cast<uint8_t>(1 + rng() % (order - 1));
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", first nonzero " + std::to_string(firstNonzero));
      expectBerlekampMasseyAsPlain(k, rows, field, n, parityCount, {}, s);
    }
  });
}

// Syndromes of a word with errata at random positions, S_i = sum Y X^i by
// bit-serial products: v errors beside the erasures leave every
// discrepancy after round erasureCount + 2 v zero, where the iteration may
// stop early. v runs from none to beyond what the parity corrects, and every
// third word has one late syndrome changed, which the rounds must not skip.
TEST_P(DecodeKernels, BerlekampMasseyMatchesThePlainIterationOnErrataWords) {
  forEveryField(0xAB, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const auto n = static_cast<int32_t>(order) - 1;
    const RsProductRows rows = rowsOf(field);
    for (int32_t trial = 0; trial < 30; ++trial) {
      const auto [parityCount, erasureCount] = randomParityShape(rng, order);
      const int32_t errorCount = std::uniform_int_distribution<int32_t>(
          0, std::min(n - erasureCount, (parityCount - erasureCount) / 2 + 1))(rng);
      const std::vector<int32_t> positions = codec::randomPositions(rng, n, erasureCount + errorCount);
      const std::vector<int32_t> erasures(positions.begin(), positions.begin() + erasureCount);
      Poly s{};
      s[0] = 1;
      for (const int32_t position : positions) {
        const uint64_t x = gfExpTable(field)[n - 1 - position];
        const uint64_t value = 1 + rng() % (order - 1);
        uint64_t power = x;
        for (int32_t i = 1; i <= parityCount; ++i) {
          s[static_cast<std::size_t>(i)] ^=
              static_cast<uint8_t>(gf2ref::mulMod(value, power, fieldCase.polyBits));
          power = gf2ref::mulMod(power, x, fieldCase.polyBits);
        }
      }
      const bool lateChange = trial % 3 == 2;
      if (lateChange)
        s[static_cast<std::size_t>(parityCount)] ^= static_cast<uint8_t>(1 + rng() % (order - 1));
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", " + std::to_string(errorCount) + " errors" +
                   (lateChange ? ", last syndrome changed" : ""));
      expectBerlekampMasseyAsPlain(k, rows, field, n, parityCount, erasures, s);
    }
  });
}

TEST_P(DecodeKernels, EuclidMatchesThePlainIteration) {
  forEveryField(0xA4, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    for (int32_t trial = 0; trial < 40; ++trial) {
      const auto [parityCount, erasureCount] = randomParityShape(rng, order);
      const int32_t threshold = (erasureCount + parityCount) / 2;
      Poly t = randomPoly(rng, parityCount, order);
      // Every other T sparse: its remainders' degrees drop by several at
      // once, so that divisions take digits at long shifts of the divisor.
      if (trial % 2 == 1) {
        for (int32_t i = 1; i <= parityCount; ++i) {
          if (rng() % 4 != 0) t[static_cast<std::size_t>(i)] = 0;
        }
      }
      t[0] = 1;

      PlainStorage storage{};
      const auto [lambda, omega] = plainEuclid(storage, t, parityCount, threshold, field);

      Poly fastLambda{};
      Poly fastOmega{};
      k.euclid(t.data(), parityCount, threshold, field, rowsOf(field), fastLambda.data(), fastOmega.data());
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n - k = " + std::to_string(parityCount) +
                   ", threshold " + std::to_string(threshold));
      expectSameLocatorAndEvaluator(fastLambda, fastOmega, lambda, omega);
    }
  });
}

// Degree-2 locators, whose roots come in closed form: many on every field,
// with two roots, a double root, a root at 0, none in the field, and roots
// outside a shortened word.
TEST_P(DecodeKernels, QuadraticLocatorsHaveThePlainSearchsRoots) {
  forEveryField(0xA8, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const auto groupOrder = static_cast<int32_t>(order) - 1;
    const RsProductRows rows = rowsOf(field);
    for (int32_t trial = 0; trial < 200; ++trial) {
      Poly locator = randomPoly(rng, 2, order);
      if (trial % 7 == 0) locator[0] = 0;
      if (trial % 11 == 0) locator[1] = 0;
      locator[2] = static_cast<uint8_t>(1 + rng() % groupOrder);
      const int32_t n =
          trial % 2 == 0 ? groupOrder : std::uniform_int_distribution<int32_t>(1, groupOrder)(rng);
      std::array<uint8_t, kRsPolyBytes> plainPositions{};
      const int32_t plainFound =
          rsChienSearch_8u(plainPositions.data(), {locator.data(), kRsPolyBytes, 2, field});
      Bytes inside;
      std::copy_if(plainPositions.begin(), plainPositions.begin() + plainFound, std::back_inserter(inside),
                   [n](uint8_t e) { return e < n; });
      std::array<uint8_t, kRsPolyBytes> fastPositions{};
      const int32_t fastFound = k.rootSearch(locator.data(), 2, n, field, rows, fastPositions.data());
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", locator " + std::to_string(locator[0]) + " " +
                   std::to_string(locator[1]) + " " + std::to_string(locator[2]) + ", n " +
                   std::to_string(n));
      expectRootsAsPlain(fastPositions.data(), fastFound, inside, 2);
    }
  });
}

// x^2 + x + c has roots exactly where y^2 + y = c does, so running c over
// the whole field, on every generating polynomial, primitive or not, meets
// every constant the closed form can be asked to solve.
TEST_P(DecodeKernels, QuadraticLocatorsOnEveryFieldAndConstant) {
  for (uint32_t polyBits = 3; polyBits < 512; ++polyBits) {
    if (!gf2ref::isIrreducible(polyBits)) continue;
    const int32_t m = gf2ref::degreeOf(polyBits);
    const auto field = makeField(polyBits, m);
    ASSERT_NE(field, nullptr);
    const RsProductRows rows = rowsOf(field.get());
    const auto groupOrder = static_cast<int32_t>((1u << m) - 1);
    for (int32_t c = 1; c <= groupOrder; ++c) {
      Poly locator = {static_cast<uint8_t>(c), 1, 1};
      std::array<uint8_t, kRsPolyBytes> plainPositions{};
      const int32_t plainFound =
          rsChienSearch_8u(plainPositions.data(), {locator.data(), kRsPolyBytes, 2, field.get()});
      std::array<uint8_t, kRsPolyBytes> fastPositions{};
      const int32_t fastFound =
          k.rootSearch(locator.data(), 2, groupOrder, field.get(), rows, fastPositions.data());
      SCOPED_TRACE("polynomial " + std::to_string(polyBits) + ", c " + std::to_string(c));
      expectRootsAsPlain(fastPositions.data(), fastFound,
                         Bytes(plainPositions.begin(), plainPositions.begin() + plainFound), 2);
      ASSERT_FALSE(::testing::Test::HasFailure());
    }
  }
}

// The iteration of codes with few parity symbols, in one register: every
// parity count up to kRsFewParity, every erasure count, on syndromes with
// many zeros, so that digits and whole remainders vanish too.
TEST_P(DecodeKernels, FewParityEuclidMatchesThePlainIteration) {
  forEveryField(0xA7, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const RsProductRows rows = rowsOf(field);
    for (int32_t parityCount = 1; parityCount <= std::min<int32_t>(kRsFewParity, order - 2); ++parityCount) {
      for (int32_t trial = 0; trial < 40; ++trial) {
        const int32_t erasureCount = trial % (parityCount + 1);
        const int32_t threshold = (erasureCount + parityCount) / 2;
        Poly t = randomPoly(rng, parityCount, order);
        for (int32_t i = 1; i <= parityCount; ++i) {
          if (rng() % 3 == 0) t[static_cast<std::size_t>(i)] = 0;
        }
        t[0] = 1;

        PlainStorage storage{};
        const auto [lambda, omega] = plainEuclid(storage, t, parityCount, threshold, field);

        Poly fastLambda;
        Poly fastOmega;
        fastLambda.fill(0xEE);
        fastOmega.fill(0xEE);
        k.euclid(t.data(), parityCount, threshold, field, rows, fastLambda.data(), fastOmega.data());
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n - k = " + std::to_string(parityCount) +
                     ", threshold " + std::to_string(threshold));
        // Nothing past the bytes in use is written.
        const std::ptrdiff_t used = fewParityBytes(parityCount);
        EXPECT_TRUE(
            std::all_of(fastLambda.begin() + used, fastLambda.end(), [](uint8_t b) { return b == 0xEE; }));
        EXPECT_TRUE(
            std::all_of(fastOmega.begin() + used, fastOmega.end(), [](uint8_t b) { return b == 0xEE; }));
        std::fill(fastLambda.begin() + used, fastLambda.end(), 0);
        std::fill(fastOmega.begin() + used, fastOmega.end(), 0);
        expectSameLocatorAndEvaluator(fastLambda, fastOmega, lambda, omega);
      }
    }
  });
}

// Locators of every degree up to the largest parity count, split into
// distinct factors, random ones that need not split, and random ones with
// about half their coefficients 0, searched over whole and shortened words:
// the kernel finds the plain search's roots that lie inside the word.
TEST_P(DecodeKernels, RootSearchMatchesThePlainSearchAtEveryDegree) {
  forEveryField(0xA5, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const auto groupOrder = static_cast<int32_t>(order) - 1;
    const RsProductRows rows = rowsOf(field);
    for (int32_t degree = 0; degree <= std::min(kRsMaxParity, groupOrder); ++degree) {
      for (const std::string kind : {"split", "random", "sparse"}) {
        const bool splits = kind == "split";
        Poly locator{1};
        if (splits) {
          for (int32_t e : codec::randomPositions(rng, groupOrder, degree)) {
            const int32_t factor[1] = {groupOrder - 1 - e};
            PolyView view = {locator.data(), kRsPolyBytes, normalisedDegree(locator), field};
            rsMulErasureFactors_8u(view, factor, 1, {field, groupOrder, 1, nullptr});
          }
        } else {
          locator = randomPoly(rng, degree, order);
          if (kind == "sparse") {
            for (int32_t i = 0; i < degree; ++i) {
              if (rng() % 2 == 0) locator[static_cast<std::size_t>(i)] = 0;
            }
          }
          locator[static_cast<std::size_t>(degree)] = static_cast<uint8_t>(1 + rng() % groupOrder);
        }
        const int32_t d = normalisedDegree(locator);
        const int32_t n =
            degree % 3 == 0 ? groupOrder : std::uniform_int_distribution<int32_t>(1, groupOrder)(rng);
        std::array<uint8_t, kRsPolyBytes> plainPositions{};
        const int32_t plainFound =
            rsChienSearch_8u(plainPositions.data(), {locator.data(), kRsPolyBytes, d, field});
        Bytes inside;
        std::copy_if(plainPositions.begin(), plainPositions.begin() + plainFound, std::back_inserter(inside),
                     [n](uint8_t e) { return e < n; });
        std::array<uint8_t, kRsPolyBytes> fastPositions{};
        const int32_t fastFound = k.rootSearch(locator.data(), d, n, field, rows, fastPositions.data());
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", degree " + std::to_string(d) + ", n " +
                     std::to_string(n) + ", " + kind);
        expectRootsAsPlain(fastPositions.data(), fastFound, inside, d);
      }
    }
  });
}

TEST_P(DecodeKernels, ValuesMatchHornersRule) {
  std::mt19937 rng(0xA6);
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const uint32_t order = 1u << fieldCase.m;
    for (int32_t trial = 0; trial < 10; ++trial) {
      const auto degree = std::uniform_int_distribution<int32_t>(0, 254)(rng);
      const auto count = std::uniform_int_distribution<int32_t>(1, 255)(rng);
      Poly p = randomPoly(rng, degree, order);
      // The points may repeat and may include 0, where only the constant term remains.
      const Bytes points = codec::randomSymbols(rng, static_cast<std::size_t>(count), order);
      codec::Guarded values = codec::guarded(static_cast<std::size_t>(count), 0xEE);
      k.valuesAt(p.data(), degree, points.data(), count, field.get(), values.data());
      Bytes expected;
      for (uint8_t x : points)
        expected.push_back(polyValue({p.data(), kRsPolyBytes, degree, field.get()}, x));
      EXPECT_EQ(values.contents(), expected) << "m = " << fieldCase.m << ", degree " << degree;
      EXPECT_TRUE(values.guardsIntact());
    }
  }
}

TEST_P(DecodeKernels, DegreeIsTheTopNonzeroCoefficient) {
  // 31, 32 and 33 lie on both sides of a 32-byte boundary, and 0 and 255 are the ends of the
  // array.
  for (int32_t degree : {0, 1, 31, 32, 33, 200, 255}) {
    Poly p{};
    p[static_cast<std::size_t>(degree)] = 9;
    EXPECT_EQ(k.degreeOf(p.data(), 255), degree);
  }
  // The zero polynomial has degree 0 by convention, the same as a nonzero constant, so the degree
  // alone does not tell them apart.
  EXPECT_EQ(k.degreeOf(Poly{}.data(), 255), 0);
}

// The Berlekamp-Massey iteration of codes with few parity symbols, in one
// register: every parity count it takes and every erasure count, repeated
// erasures among them, on syndromes with many zeros, so that discrepancies
// vanish too; T comes from the plain erasure step.
TEST_P(DecodeKernels, FewParityBerlekampMasseyMatchesThePlainIteration) {
  forEveryField(0xA9, [this](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const RsProductRows rows = rowsOf(field);
    const auto n = static_cast<int32_t>(order) - 1;
    for (int32_t parityCount = 1; parityCount <= std::min<int32_t>(kRsFewParity, order - 2); ++parityCount) {
      for (int32_t trial = 0; trial < 40; ++trial) {
        const int32_t erasureCount = trial % (parityCount + 1);
        std::vector<int32_t> erasures = codec::randomPositions(rng, n, erasureCount);
        if (trial % 7 == 6 && erasureCount >= 2) erasures[1] = erasures[0];
        Poly s = randomPoly(rng, parityCount, order);
        for (int32_t i = 1; i <= parityCount; ++i) {
          if (rng() % 3 == 0) s[static_cast<std::size_t>(i)] = 0;
        }
        s[0] = 1;
        std::array<uint8_t, 2 * kRsPolyBytes> tStorage{};
        std::copy(s.begin(), s.end(), tStorage.begin());
        PolyView t = {tStorage.data(), 2 * kRsPolyBytes, parityCount, field};
        const RSDecoder shape = {field, n, n - parityCount, nullptr};
        rsMulErasureFactors_8u(t, erasures.data(), erasureCount, shape);
        Poly truncated{};
        std::copy(tStorage.begin(), tStorage.begin() + parityCount + 1, truncated.begin());

        Poly sigma;
        Poly fastOmega;
        sigma.fill(0xEE);
        fastOmega.fill(0xEE);
        k.berlekampMassey(truncated.data(), erasureCount, parityCount, field, rows, sigma.data(),
                          fastOmega.data());
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m));
        // Nothing past the bytes in use is written.
        const std::ptrdiff_t used = fewParityBytes(parityCount);
        EXPECT_TRUE(std::all_of(sigma.begin() + used, sigma.end(), [](uint8_t b) { return b == 0xEE; }));
        EXPECT_TRUE(
            std::all_of(fastOmega.begin() + used, fastOmega.end(), [](uint8_t b) { return b == 0xEE; }));
        std::fill(sigma.begin() + used, sigma.end(), 0);
        std::fill(fastOmega.begin() + used, fastOmega.end(), 0);
        expectErrorLocatorAsPlain(sigma, fastOmega, field, n, parityCount, erasures, s);
      }
    }
  });
}

// ---- The small fields' steps ----------------------------------------------

// The kernels with the small fields' decoders, each set of steps once.
std::vector<RsKernel> smallFieldKernels() {
  std::vector<RsKernel> found;
  std::vector<const RsDecodeSteps*> seen;
  for (RsKernel kernel : kernels::fast()) {
    const RsDecodeSteps* steps = rsSmallFieldStepsOf(kernel);
    if (steps == nullptr || std::find(seen.begin(), seen.end(), steps) != seen.end()) continue;
    seen.push_back(steps);
    found.push_back(kernel);
  }
  return found;
}

class SmallFieldSteps : public ::testing::TestWithParam<RsKernel> {
 protected:
  const RsDecodeSteps& k = *rsSmallFieldStepsOf(GetParam());
  const RsProductRows rows{};
};

INSTANTIATE_TEST_SUITE_P(Available, SmallFieldSteps, ::testing::ValuesIn(smallFieldKernels()),
                         [](const auto& info) { return kernels::nameOf(info.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SmallFieldSteps);

// Runs body(rng, code, n, parityCount) on every field of at most 16
// elements, every word length and every parity count of it.
template <typename Body>
void forEverySmallShape(uint32_t seed, Body body) {
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    if ((1u << fieldCase.m) > kRsSmallFieldOrder) continue;
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const codec::Code code{field.get(), fieldCase, 0, 0, 0};
    for (int32_t n = 2; n < static_cast<int32_t>(code.order()); ++n) {
      for (int32_t parityCount = 1; parityCount < n; ++parityCount) {
        SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n = " + std::to_string(n) +
                     ", n - k = " + std::to_string(parityCount));
        body(rng, code, n, parityCount);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST_P(SmallFieldSteps, SyndromesAreTheWordsValuesAtConsecutiveRoots) {
  forEverySmallShape(0xB1,
                     [this](std::mt19937& rng, const codec::Code& code, int32_t n, int32_t parityCount) {
                       for (int32_t trial = 0; trial < 4; ++trial)
                         expectSyndromesAreValues(k, rows, rng, code, n, parityCount);
                     });
}

// Every erasure count on polynomials of every degree up to the parity.
TEST_P(SmallFieldSteps, ErasureFactorsMatchThePlainStep) {
  forEverySmallShape(0xB2,
                     [this](std::mt19937& rng, const codec::Code& code, int32_t n, int32_t parityCount) {
                       for (int32_t count = 0; count <= parityCount; ++count) {
                         const auto degree = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
                         expectErasureFactorsAsPlain(k, rows, rng, code.field, n, parityCount, count, degree);
                       }
                     });
}

// Syndromes of no particular word, every erasure count, some erasures
// repeated: the locator and evaluator of the plain iteration.
TEST_P(SmallFieldSteps, BerlekampMasseyMatchesThePlainIteration) {
  forEverySmallShape(0xB3,
                     [this](std::mt19937& rng, const codec::Code& code, int32_t n, int32_t parityCount) {
                       for (int32_t erasureCount = 0; erasureCount <= parityCount; ++erasureCount) {
                         std::vector<int32_t> erasures = codec::randomPositions(rng, n, erasureCount);
                         if (erasureCount >= 2 && rng() % 4 == 0) erasures[1] = erasures[0];
                         Poly s = randomPoly(rng, parityCount, code.order());
                         s[0] = 1;
                         expectBerlekampMasseyAsPlain(k, rows, code.field, n, parityCount, erasures, s);
                       }
                     });
}

// Every threshold an erasure count gives, on dense and sparse T.
TEST_P(SmallFieldSteps, EuclidMatchesThePlainIteration) {
  forEverySmallShape(0xB4, [this](std::mt19937& rng, const codec::Code& code, int32_t, int32_t parityCount) {
    for (int32_t erasureCount = 0; erasureCount <= parityCount; ++erasureCount) {
      const int32_t threshold = (erasureCount + parityCount) / 2;
      Poly t = randomPoly(rng, parityCount, code.order());
      if (erasureCount % 2 == 1) {
        for (int32_t i = 1; i <= parityCount; ++i) {
          if (rng() % 3 == 0) t[static_cast<std::size_t>(i)] = 0;
        }
      }
      t[0] = 1;
      PlainStorage storage{};
      const auto [lambda, omega] = plainEuclid(storage, t, parityCount, threshold, code.field);
      Poly fastLambda{};
      Poly fastOmega{};
      k.euclid(t.data(), parityCount, threshold, code.field, rows, fastLambda.data(), fastOmega.data());
      SCOPED_TRACE("threshold " + std::to_string(threshold));
      expectSameLocatorAndEvaluator(fastLambda, fastOmega, lambda, omega);
    }
  });
}

// Locators of every degree up to the parity count, split into distinct
// factors or random: the plain search's roots inside the word, in its
// order.
TEST_P(SmallFieldSteps, RootSearchMatchesThePlainSearch) {
  forEverySmallShape(0xB5, [this](std::mt19937& rng, const codec::Code& code, int32_t n,
                                  int32_t parityCount) {
    const auto groupOrder = static_cast<int32_t>(code.order()) - 1;
    for (bool splits : {true, false}) {
      Poly locator{1};
      if (splits) {
        for (int32_t e : codec::randomPositions(rng, groupOrder, parityCount)) {
          const int32_t factor[1] = {groupOrder - 1 - e};
          PolyView view = {locator.data(), kRsPolyBytes, normalisedDegree(locator), code.field};
          rsMulErasureFactors_8u(view, factor, 1, {code.field, groupOrder, 1, nullptr});
        }
      } else {
        locator = randomPoly(rng, parityCount, code.order());
        locator[static_cast<std::size_t>(parityCount)] = static_cast<uint8_t>(1 + rng() % groupOrder);
      }
      const int32_t d = normalisedDegree(locator);
      std::array<uint8_t, kRsPolyBytes> plainPositions{};
      const int32_t plainFound =
          rsChienSearch_8u(plainPositions.data(), {locator.data(), kRsPolyBytes, d, code.field});
      Bytes inside;
      std::copy_if(plainPositions.begin(), plainPositions.begin() + plainFound, std::back_inserter(inside),
                   [n](uint8_t e) { return e < n; });
      std::array<uint8_t, kRsPolyBytes> fastPositions{};
      const int32_t fastFound = k.rootSearch(locator.data(), d, n, code.field, rows, fastPositions.data());
      EXPECT_EQ(Bytes(fastPositions.begin(), fastPositions.begin() + fastFound), inside)
          << (splits ? "split" : "random") << ", degree " << d;
    }
  });
}

// Values at any points, and the degree, of polynomials of one vector.
TEST_P(SmallFieldSteps, ValuesAndDegreeMatchTheirDefinitions) {
  forEverySmallShape(
      0xB6, [this](std::mt19937& rng, const codec::Code& code, int32_t n, int32_t parityCount) {
        const int32_t degree = parityCount + 1;
        Poly p = randomPoly(rng, degree, code.order());
        const Bytes points = codec::randomSymbols(rng, static_cast<std::size_t>(2 * n), code.order());
        codec::Guarded values = codec::guarded(points.size(), 0xEE);
        k.valuesAt(p.data(), degree, points.data(), 2 * n, code.field, values.data());
        Bytes expected;
        for (uint8_t x : points)
          expected.push_back(polyValue({p.data(), kRsPolyBytes, degree, code.field}, x));
        EXPECT_EQ(values.contents(), expected);
        EXPECT_TRUE(values.guardsIntact());
        EXPECT_EQ(k.degreeOf(p.data(), degree), normalisedDegree(p));
      });
}

}  // namespace
