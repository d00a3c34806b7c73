#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "gf/field.hpp"
#include "rukot.h"
#include "support/canary.hpp"
#include "support/core_double.hpp"
#include "support/gf2_reference.hpp"
#include "support/records.hpp"
#include "support/scratch_fixture.hpp"

namespace {

using scratch::kUntouched;

// A binary polynomial with the given stored degree, on field.
Owned<PolyGF_8u> binaryPoly(const GFContext_8u* field, uint64_t bits, int32_t storedDegree) {
  return makePoly(field, storedDegree, gf2ref::bytesOf(bits, storedDegree));
}

class Irreducibility : public scratch::ScratchAccounting {
 protected:
  // Runs the test and checks that the polynomial was only read.
  int32_t irreducible(PolyGF_8u* poly, int32_t* result) {
    int32_t size = 0;
    uint8_t* coeffs = nullptr;
    int32_t degree = 0;
    ruksPolyGFGetRef_8u(&coeffs, &degree, nullptr, poly);
    ruksPolyGFGetSize_8u(degree, &size);
    const std::vector<uint8_t> before = snapshot(poly, static_cast<std::size_t>(size));
    const int32_t status = ruksPolyGFIrreducible_8u(poly, result);
    EXPECT_EQ(snapshot(poly, static_cast<std::size_t>(size)), before)
        << "the polynomial under test was written";
    return status;
  }

  // The test's answer, or kUntouched when it failed.
  int32_t answer(const GFContext_8u* field, uint64_t bits, int32_t storedDegree) {
    Owned<PolyGF_8u> poly = binaryPoly(field, bits, storedDegree);
    int32_t result = kUntouched;
    if (irreducible(poly.get(), &result) != StatusOk) return kUntouched;
    return result;
  }
};

// ---------------------------------------------------------------- worked values

TEST_F(Irreducibility, WorkedValues) {
  Owned<GFContext_8u> gf4 = makeField(0x7);
  ASSERT_NE(gf4, nullptr);
  const GFContext_8u* binary = binaryFieldRef();
  struct Case {
    const char* what;
    const GFContext_8u* field;
    std::vector<uint8_t> coeffs;
    int32_t expected;
  };
  const Case cases[] = {
      {"x^2 + x + 1", binary, {1, 1, 1}, 1},
      {"x^2 + 1", binary, {1, 0, 1}, 0},
      {"x^4 + x + 1", binary, {1, 1, 0, 0, 1}, 1},
      {"x^4 + x^2 + 1", binary, {1, 0, 1, 0, 1}, 0},
      {"x^2 + x + 1 over GF(4)", gf4.get(), {1, 1, 1}, 0},
      {"x + 1 stored with degree 4", binary, {1, 1, 0, 0, 0}, 0},
      {"all zero, stored degree 2", binary, {0, 0, 0}, 0},
      {"all zero, stored degree 9", binary, std::vector<uint8_t>(10, 0), 0},
      {"x^8 + x^4 + x^3 + x^2 + 1", binary, {1, 0, 1, 1, 1, 0, 0, 0, 1}, 1},
      {"x^8 + x^4 + x^3 + x + 1", binary, {1, 1, 0, 1, 1, 0, 0, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    Owned<PolyGF_8u> poly = makePoly(c.field, static_cast<int32_t>(c.coeffs.size()) - 1, c.coeffs);
    int32_t result = kUntouched;
    EXPECT_EQ(irreducible(poly.get(), &result), StatusOk) << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
  }
}

// Stored degree 0 or 1: no step runs, the answer is 1 and nothing is
// allocated, whatever the coefficients.
TEST_F(Irreducibility, StoredDegreeBelowTwoPassesWithoutScratch) {
  Owned<GFContext_8u> gf256 = makeField(0x11D);
  core_double::reset();
  for (const GFContext_8u* field : {binaryFieldRef(), static_cast<const GFContext_8u*>(gf256.get())}) {
    for (uint64_t bits = 0; bits < 4; ++bits) {
      for (int32_t degree : {0, 1}) {
        if (degree == 0 && bits > 1) continue;
        EXPECT_EQ(answer(field, bits, degree), 1) << "bits " << bits << " degree " << degree;
      }
    }
  }
  EXPECT_EQ(core_double::requests(), 0);
}

// ---------------------------------------------------------------- against brute force

// Every binary polynomial of degree 2 .. 12 over GF(2), against trial
// division.
TEST_F(Irreducibility, MatchesTrialDivisionOverGF2) {
  for (int32_t n = 2; n <= 12; ++n) {
    for (uint64_t low = 0; low < (uint64_t{1} << n); ++low) {
      const uint64_t bits = (uint64_t{1} << n) | low;
      ASSERT_EQ(answer(binaryFieldRef(), bits, n), gf2ref::isIrreducible(bits) ? 1 : 0)
          << "poly 0x" << std::hex << bits;
    }
  }
}

// Over GF(2^m) a binary polynomial of degree n is irreducible exactly when
// it is irreducible over GF(2) and gcd(n, m) = 1: otherwise it splits into
// gcd(n, m) factors of equal degree.
TEST_F(Irreducibility, DecidesOverThePolynomialsOwnField) {
  for (int32_t m = 2; m <= 8; ++m) {
    Owned<GFContext_8u> field = makeField(kPrimitivePolys[m], m);
    ASSERT_NE(field, nullptr);
    for (int32_t n = 2; n <= 9; ++n) {
      for (uint64_t low = 0; low < (uint64_t{1} << n); ++low) {
        const uint64_t bits = (uint64_t{1} << n) | low;
        const bool expected = gf2ref::isIrreducible(bits) && std::gcd(n, m) == 1;
        ASSERT_EQ(answer(field.get(), bits, n), expected ? 1 : 0)
            << "m " << m << " poly 0x" << std::hex << bits;
      }
    }
  }
}

// Zero top coefficients: the steps follow the stored degree n, the
// remainders the true polynomial g of degree d. An irreducible g passes step
// k exactly when d does not divide k, so it passes all floor(n/2) steps
// exactly when d > floor(n/2); a reducible g fails by step floor(d/2).
TEST_F(Irreducibility, StepsFollowTheStoredDegree) {
  for (int32_t d = 2; d <= 7; ++d) {
    for (uint64_t low = 0; low < (uint64_t{1} << d); ++low) {
      const uint64_t bits = (uint64_t{1} << d) | low;
      for (int32_t n = d + 1; n <= 2 * d + 1; ++n) {
        const bool expected = gf2ref::isIrreducible(bits) && d > n / 2;
        ASSERT_EQ(answer(binaryFieldRef(), bits, n), expected ? 1 : 0) << scratch::storedAs(bits, n);
      }
    }
  }
}

// Known polynomials beyond the exhaustive range, each also judged by trial
// division here.
TEST_F(Irreducibility, KnownLargerPolynomials) {
  const scratch::KnownPolynomial cases[] = {
      {"x^13 + x^4 + x^3 + x + 1", 0x201B, 1},
      {"(x^13 + x^4 + x^3 + x + 1)(x + 1)", gf2ref::clmul(0x201B, 0x3), 0},
      {"x^24 + x^7 + x^2 + x + 1", 0x1000087, 1},
      {"x^24 + x^6 + x^5 + x^3 + x^2 + x + 1, not primitive", 0x100006F, 1},
      {"(x^13 + x^4 + x^3 + x + 1)(x^11 + x^2 + 1)", gf2ref::clmul(0x201B, 0x805), 0},
      {"x^31 + x^3 + 1", 0x80000009, 1},
      {"x^31 + x^3 + x", 0x8000000A, 0},
      {"(x^13 + x^4 + x^3 + x + 1)(x^18 + x^3 + 1)", gf2ref::clmul(0x201B, 0x40009), 0},
      {"x^32 + x^22 + x^2 + x + 1", 0x100400007, 1},
      {"x^32 + x^7 + x^3 + x^2 + 1, not primitive", 0x10000008D, 1},
      {"(x^16 + x^5 + x^3 + x^2 + 1)^2", gf2ref::clmul(0x1002D, 0x1002D), 0},
      {"x^32 + 1", 0x100000001, 0},
  };
  for (const scratch::KnownPolynomial& c : cases) {
    ASSERT_EQ(gf2ref::isIrreducible(c.bits) ? 1 : 0, c.expected) << "table entry " << c.what;
    EXPECT_EQ(answer(binaryFieldRef(), c.bits, gf2ref::degreeOf(c.bits)), c.expected) << c.what;
  }
}

// ---------------------------------------------------------------- checks

TEST_F(Irreducibility, ChecksPointersThenTagThenCoefficients) {
  Owned<GFContext_8u> gf16 = makeField(0x13);
  Owned<PolyGF_8u> good = makePoly(gf16.get(), 4, {1, 1, 0, 0, 1});
  Owned<PolyGF_8u> foreign = makePoly(gf16.get(), 4, {1, 1, 0, 2, 1});
  GuardedBlock wrongTag = guardedBlock(25);
  std::memcpy(wrongTag.bytes.data(), foreign.get(), 25);
  const uint32_t tag = TagGF;
  std::memcpy(wrongTag.bytes.data(), &tag, sizeof tag);
  core_double::reset();
  const scratch::CheckCase cases[] = {
      {"null poly", nullptr, false, StatusNullPointer},
      {"null result", good.get(), true, StatusNullPointer},
      {"null result, wrong tag", wrongTag.as<PolyGF_8u>(), true, StatusNullPointer},
      {"wrong tag, coefficient 2", wrongTag.as<PolyGF_8u>(), false, StatusContextMismatch},
      {"a field as polynomial", reinterpret_cast<const PolyGF_8u*>(gf16.get()), false, StatusContextMismatch},
      {"coefficient 2", foreign.get(), false, StatusBadArgument},
  };
  for (const scratch::CheckCase& c : cases) {
    int32_t result = kUntouched;
    EXPECT_EQ(ruksPolyGFIrreducible_8u(c.poly, c.nullResult ? nullptr : &result), c.status) << c.what;
    EXPECT_EQ(result, kUntouched) << c.what;
  }
  EXPECT_EQ(core_double::requests(), 0) << "scratch taken before the checks";
}

// A coefficient above 1 anywhere in 0 .. stored degree is refused, on any
// field; bytes above the stored degree are not part of the polynomial.
TEST_F(Irreducibility, RefusesCoefficientsAboveOne) {
  for (uint32_t polyBits : {0x7u, 0x13u, 0x11Du}) {
    Owned<GFContext_8u> field = makeField(polyBits);
    ASSERT_NE(field, nullptr);
    const int32_t order = 1 << gf2ref::degreeOf(polyBits);
    for (int32_t position = 0; position <= 6; ++position) {
      for (int32_t byte : {2, order - 1, 255}) {
        std::vector<uint8_t> coeffs = gf2ref::bytesOf(0x43, 6);  // x^6 + x + 1
        coeffs[static_cast<std::size_t>(position)] = static_cast<uint8_t>(byte);
        Owned<PolyGF_8u> poly = makePoly(field.get(), 6, coeffs);
        int32_t result = kUntouched;
        EXPECT_EQ(irreducible(poly.get(), &result), StatusBadArgument)
            << "position " << position << " byte " << byte;
        EXPECT_EQ(result, kUntouched);
      }
    }
    Owned<PolyGF_8u> padded = makePoly(field.get(), 8, {1, 1, 0, 0, 0, 0, 1, 0xFF, 2});
    ASSERT_EQ(ruksPolyGFSetDegree_8u(6, padded.get()), StatusOk);
    int32_t result = kUntouched;
    EXPECT_EQ(irreducible(padded.get(), &result), StatusOk);
  }
}

// ---------------------------------------------------------------- scratch memory

TEST_F(Irreducibility, TakesFourBlocksAndReturnsThem) {
  Owned<PolyGF_8u> poly = binaryPoly(binaryFieldRef(), 0x11D, 8);
  core_double::reset();
  int32_t result = kUntouched;
  ASSERT_EQ(irreducible(poly.get(), &result), StatusOk);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(core_double::requests(), 4);
}

// Each of the four requests refused in turn: all four are made, every block
// obtained is returned, and the result cell keeps its old value.
TEST_F(Irreducibility, EveryRefusedRequestReportsNoMemory) {
  for (uint64_t bits : {uint64_t{0x7}, uint64_t{0x5}, uint64_t{0x11D}, uint64_t{0x100400007}}) {
    Owned<PolyGF_8u> poly = binaryPoly(binaryFieldRef(), bits, gf2ref::degreeOf(bits));
    for (int32_t refused = 1; refused <= 4; ++refused) {
      SCOPED_TRACE(scratch::refusing(bits, " request ", refused));
      scratch::refuseOnly(refused);
      int32_t result = kUntouched;
      EXPECT_EQ(irreducible(poly.get(), &result), StatusNoMemory);
      EXPECT_EQ(result, kUntouched);
      EXPECT_EQ(core_double::requests(), 4);
      scratch::expectScratchReturned();
    }
  }
}

}  // namespace
