// The AVX2 decoding kernels one by one against the plain steps they stand
// in for, on random polynomials over every field: the same syndromes,
// erasure products, locators, evaluators, roots and values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "poly/poly.hpp"
#include "rs/codec_support.hpp"
#include "rs/kernels/kernels.hpp"
#include "rs/rs.hpp"

#ifdef RUKOT_AVX2_KERNELS

namespace {

using codec::Bytes;
using codec::FieldCase;
using codec::kFields;

using Poly = std::array<uint8_t, kRsPolyBytes>;

class Avx2DecodeKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!rsKernelAvailable(RsKernel::Avx2)) GTEST_SKIP() << "no AVX2 on this machine";
  }

  static RsProductRows rowsOf(const GFContext_8u* field) {
    RsProductRows rows;
    rsProductRowsAvx2(field, rows);
    return rows;
  }
};

Bytes valueOf(const uint8_t* coeffs, int32_t degree) { return Bytes(coeffs, coeffs + degree + 1); }
Bytes valueOf(const PolyView& p) { return valueOf(p.coeffs, p.degree); }

int32_t normalisedDegree(const Poly& p) { return polyNormalisedDegree(p.data(), kRsPolyBytes - 1); }

Poly randomPoly(std::mt19937& rng, int32_t degree, uint32_t order) {
  Poly p{};
  for (int32_t i = 0; i <= degree; ++i) p[static_cast<std::size_t>(i)] = static_cast<uint8_t>(rng() % order);
  return p;
}

// Runs body(rng, fieldCase, field) on every field with one generator, seeded
// once for the whole test; a fatal failure ends the test as it would inline.
template <typename Body>
void forEveryField(uint32_t seed, Body body) {
  std::mt19937 rng(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    body(rng, fieldCase, field.get());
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
  const auto parityCount = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(order) - 2)(rng);
  const auto erasureCount = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
  return {parityCount, erasureCount};
}

// The plain steps' copy of p, degree parityCount, normalised, in storage.
PolyView plainCopy(uint8_t* storage, const Poly& p, int32_t parityCount, const GFContext_8u* field) {
  PolyView view = {storage, parityCount + 1, parityCount, field};
  std::copy(p.begin(), p.begin() + parityCount + 1, storage);
  polyNormalise(view);
  return view;
}

void expectSameLocatorAndEvaluator(const Poly& fastLambda, const Poly& fastOmega, const PolyView& lambda,
                                   const PolyView& omega) {
  EXPECT_EQ(valueOf(fastLambda.data(), normalisedDegree(fastLambda)), valueOf(lambda));
  EXPECT_EQ(valueOf(fastOmega.data(), normalisedDegree(fastOmega)), valueOf(omega));
}

TEST_F(Avx2DecodeKernels, SyndromesAreTheWordsValuesAtConsecutiveRoots) {
  forEveryField(0xA1, [](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const codec::Code code{field, fieldCase, 0, 0, 0};
    for (int32_t trial = 0; trial < 30; ++trial) {
      const auto n = std::uniform_int_distribution<int32_t>(1, 255)(rng);
      const auto count = std::uniform_int_distribution<int32_t>(1, kRsMaxParity)(rng);
      const Bytes word = codec::randomSymbols(rng, static_cast<std::size_t>(n), code.order());
      const uint8_t alpha = code.alpha();
      Bytes roots{static_cast<uint8_t>(1 + rng() % (code.order() - 1))};
      while (roots.size() < static_cast<std::size_t>(count)) roots.push_back(code.mul(roots.back(), alpha));
      codec::Guarded syndromes = codec::guarded(static_cast<std::size_t>(count), 0xEE);
      rsSyndromesAvx2(word.data(), n, roots.data(), count, field, rowsOf(field), syndromes.data());
      Bytes expected;
      for (uint8_t root : roots) expected.push_back(code.valueAt(word, root));
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n = " + std::to_string(n) + ", " +
                   std::to_string(count) + " roots");
      EXPECT_EQ(syndromes.contents(), expected);
      EXPECT_TRUE(syndromes.guardsIntact());
    }
  });
}

TEST_F(Avx2DecodeKernels, ErasureFactorsMatchThePlainStep) {
  std::mt19937 rng(0xA2);
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const auto n = static_cast<int32_t>((1u << fieldCase.m) - 1);
    const int32_t parityCount = std::uniform_int_distribution<int32_t>(1, n - 1)(rng);
    const int32_t count = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
    const std::vector<int32_t> erasures = codec::randomPositions(rng, n, count);
    const int32_t degree = std::uniform_int_distribution<int32_t>(0, parityCount)(rng);
    Poly fast = randomPoly(rng, degree, 1u << fieldCase.m);
    std::array<uint8_t, 2 * kRsPolyBytes> plainStorage{};
    std::copy(fast.begin(), fast.end(), plainStorage.begin());
    PolyView plain = {plainStorage.data(), 2 * kRsPolyBytes, degree, field.get()};
    polyNormalise(plain);
    const RSDecoder shape = {field.get(), n, n - parityCount, nullptr};
    rsMulErasureFactors_8u(plain, erasures.data(), count, shape);
    plain.degree = std::min(plain.degree, parityCount);
    polyNormalise(plain);
    rsMulErasureFactorsAvx2(fast.data(), parityCount, erasures.data(), count, n, field.get(),
                            rowsOf(field.get()));
    EXPECT_EQ(valueOf(fast.data(), normalisedDegree(fast)), valueOf(plain)) << "m = " << fieldCase.m;
  }
}

// Syndromes of no particular word and any erasure locator: the iteration
// runs its whole course either way.
TEST_F(Avx2DecodeKernels, BerlekampMasseyMatchesThePlainIteration) {
  forEveryField(0xA3, [](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    for (int32_t trial = 0; trial < 20; ++trial) {
      const auto [parityCount, erasureCount] = randomParityShape(rng, order);
      const auto n = static_cast<int32_t>(order) - 1;
      const std::vector<int32_t> erasures = codec::randomPositions(rng, n, erasureCount);
      Poly s = randomPoly(rng, parityCount, order);
      s[0] = 1;
      const RSDecoder shape = {field, n, n - parityCount, nullptr};

      std::array<uint8_t, 3 * kRsPolyBytes> storage{};
      PolyView plainS = plainCopy(storage.data(), s, parityCount, field);
      PolyView w = {storage.data() + kRsPolyBytes, parityCount + 1, 0, field};
      PolyView lambda = {storage.data() + 2 * kRsPolyBytes, parityCount + 1, 0, field};
      lambda.coeffs[0] = 1;
      rsMulErasureFactors_8u(lambda, erasures.data(), erasureCount, shape);
      rsBerlekampMassey_8u(lambda, w, plainS, shape);

      Poly fastLambda{1};
      Poly fastOmega{};
      const RsProductRows rows = rowsOf(field);
      rsMulErasureFactorsAvx2(fastLambda.data(), parityCount, erasures.data(), erasureCount, n, field, rows);
      rsBerlekampMasseyAvx2(fastLambda.data(), erasureCount, s.data(), parityCount, field, rows,
                            fastOmega.data());
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n - k = " + std::to_string(parityCount) + ", " +
                   std::to_string(erasureCount) + " erasures");
      expectSameLocatorAndEvaluator(fastLambda, fastOmega, lambda, w);
    }
  });
}

TEST_F(Avx2DecodeKernels, EuclidMatchesThePlainIteration) {
  forEveryField(0xA4, [](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    for (int32_t trial = 0; trial < 20; ++trial) {
      const auto [parityCount, erasureCount] = randomParityShape(rng, order);
      const int32_t threshold = (erasureCount + parityCount) / 2;
      Poly t = randomPoly(rng, parityCount, order);
      t[0] = 1;

      std::array<uint8_t, 4 * kRsPolyBytes> storage{};
      PolyView plainT = plainCopy(storage.data(), t, parityCount, field);
      PolyView omega = {storage.data() + kRsPolyBytes, parityCount + 1, 0, field};
      PolyView lambda = {storage.data() + 2 * kRsPolyBytes, parityCount + 1, 0, field};
      PolyView m = {storage.data() + 3 * kRsPolyBytes, parityCount + 2, parityCount + 1, field};
      m.coeffs[parityCount + 1] = 1;
      rsEuclid_8u(lambda, omega, plainT, m, threshold);

      Poly fastLambda{};
      Poly fastOmega{};
      rsEuclidAvx2(t.data(), parityCount, threshold, field, rowsOf(field), fastLambda.data(),
                   fastOmega.data());
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", n - k = " + std::to_string(parityCount) +
                   ", threshold " + std::to_string(threshold));
      expectSameLocatorAndEvaluator(fastLambda, fastOmega, lambda, omega);
    }
  });
}

// Locators that split into distinct factors and random ones that need not,
// up to the largest degree the vector search takes.
TEST_F(Avx2DecodeKernels, RootSearchMatchesThePlainSearch) {
  forEveryField(0xA5, [](std::mt19937& rng, const FieldCase& fieldCase, const GFContext_8u* field) {
    const uint32_t order = 1u << fieldCase.m;
    const auto groupOrder = static_cast<int32_t>(order) - 1;
    for (int32_t trial = 0; trial < 40; ++trial) {
      const int32_t degree =
          std::uniform_int_distribution<int32_t>(0, std::min(kRsChienMaxDegree, groupOrder))(rng);
      Poly locator{1};
      if (trial % 2 == 0) {
        for (int32_t e : codec::randomPositions(rng, groupOrder, degree)) {
          const int32_t factor[1] = {groupOrder - 1 - e};
          PolyView view = {locator.data(), kRsPolyBytes, normalisedDegree(locator), field};
          rsMulErasureFactors_8u(view, factor, 1, {field, groupOrder, 1, nullptr});
        }
      } else {
        locator = randomPoly(rng, degree, order);
        locator[static_cast<std::size_t>(degree)] = static_cast<uint8_t>(1 + rng() % groupOrder);
      }
      const int32_t d = normalisedDegree(locator);
      std::array<uint8_t, kRsPolyBytes> plainPositions{};
      std::array<uint8_t, kRsPolyBytes> fastPositions{};
      const int32_t plainFound =
          rsChienSearch_8u(plainPositions.data(), {locator.data(), kRsPolyBytes, d, field});
      const int32_t fastFound = rsChienAvx2(locator.data(), d, field, rowsOf(field), fastPositions.data());
      SCOPED_TRACE("m = " + std::to_string(fieldCase.m) + ", degree " + std::to_string(d));
      ASSERT_EQ(fastFound, plainFound);
      EXPECT_EQ(valueOf(fastPositions.data(), fastFound - 1), valueOf(plainPositions.data(), plainFound - 1));
    }
  });
}

TEST_F(Avx2DecodeKernels, ValuesMatchHornersRule) {
  std::mt19937 rng(0xA6);
  for (const FieldCase& fieldCase : kFields) {
    const auto field = makeField(fieldCase.polyBits, fieldCase.m);
    const uint32_t order = 1u << fieldCase.m;
    for (int32_t trial = 0; trial < 10; ++trial) {
      const auto degree = std::uniform_int_distribution<int32_t>(0, 254)(rng);
      const auto count = std::uniform_int_distribution<int32_t>(1, 255)(rng);
      Poly p = randomPoly(rng, degree, order);
      const Bytes points = codec::randomSymbols(rng, static_cast<std::size_t>(count), order);
      codec::Guarded values = codec::guarded(static_cast<std::size_t>(count), 0xEE);
      rsValuesAtAvx2(p.data(), degree, points.data(), count, field.get(), values.data());
      Bytes expected;
      for (uint8_t x : points)
        expected.push_back(polyValue({p.data(), kRsPolyBytes, degree, field.get()}, x));
      EXPECT_EQ(values.contents(), expected) << "m = " << fieldCase.m << ", degree " << degree;
      EXPECT_TRUE(values.guardsIntact());
    }
  }
}

TEST_F(Avx2DecodeKernels, DegreeIsTheTopNonzeroCoefficient) {
  for (int32_t degree : {0, 1, 31, 32, 33, 200, 255}) {
    Poly p{};
    p[static_cast<std::size_t>(degree)] = 9;
    EXPECT_EQ(rsDegreeAvx2(p.data(), 255), degree);
  }
  EXPECT_EQ(rsDegreeAvx2(Poly{}.data(), 255), 0);
}

}  // namespace

#endif
