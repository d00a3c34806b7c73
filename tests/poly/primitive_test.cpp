/*
 * Checks ruksPolyGFPrimitive_8u, which decides whether a binary polynomial is irreducible with x
 * of full order 2^n - 1. Answers are compared with worked values and with the independent GF(2)
 * arithmetic in gf2ref. The function works in two steps, an irreducibility test and an order test,
 * and each takes a fixed number of scratch requests: four and three. Counting and refusing
 * requests through core_double therefore shows which step ran and how far it got. The last tests
 * follow the same refusals through ruksGFInit_8u.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

// Bit i of bits becomes the coefficient of x^i, so 0x13 with degree 4 is {1, 1, 0, 0, 1}. The
// stored degree is given separately, which lets tests pad with zeros or leave out the top term.
Owned<PolyGF_8u> binaryPoly(uint64_t bits, int32_t storedDegree) {
  return makePoly(binaryFieldRef(), storedDegree, gf2ref::bytesOf(bits, storedDegree));
}

// Primitive over GF(2): irreducible, and x of order 2^n - 1.
bool isPrimitive(uint64_t bits) { return gf2ref::isIrreducible(bits) && gf2ref::xHasFullOrder(bits); }

// Calls made through these helpers are also checked for writes to their input.
class Primitivity : public scratch::ScratchAccounting {
 protected:
  // Runs the test and checks that the polynomial was only read.
  int32_t primitive(PolyGF_8u* poly, int32_t irreducibleKnown, int32_t* result) {
    // The snapshot covers the fixed fields and the slots up to the stored degree: 25 bytes for
    // degree 4. Spare slots above that are not compared.
    int32_t degree = 0;
    ruksPolyGFGetRef_8u(nullptr, &degree, nullptr, poly);
    const std::size_t size = static_cast<std::size_t>(degree) + 21;
    const std::vector<uint8_t> before = snapshot(poly, size);
    const int32_t status = ruksPolyGFPrimitive_8u(poly, irreducibleKnown, result);
    EXPECT_EQ(snapshot(poly, size), before) << "the polynomial under test was written";
    return status;
  }

  // The test's answer on a binary polynomial, or kUntouched when it failed.
  int32_t answer(uint64_t bits, int32_t storedDegree, int32_t irreducibleKnown) {
    Owned<PolyGF_8u> poly = binaryPoly(bits, storedDegree);
    int32_t result = kUntouched;
    // A refused call and a call that never wrote its result both come back as kUntouched, so
    // callers that expect 0 or 1 fail on either.
    if (primitive(poly.get(), irreducibleKnown, &result) != StatusOk) return kUntouched;
    return result;
  }
};

// ---------------------------------------------------------------- worked values

TEST_F(Primitivity, WorkedValues) {
  struct Case {
    const char* what;
    uint64_t bits;
    int32_t irreducibleKnown;
    int32_t expected;
  };
  // For 0x1F, x^5 = 1 although the full order would be 15, so it is irreducible but not primitive.
  // For x^2 + 1, x^2 = 1 where order 3 is needed, so the order test refuses it even when it is
  // vouched for.
  const Case cases[] = {
      {"x^2 + x + 1", 0x7, 0, 1},
      {"x^3 + x + 1", 0xB, 0, 1},
      {"x^4 + x + 1", 0x13, 0, 1},
      {"x^8 + x^4 + x^3 + x^2 + 1", 0x11D, 0, 1},
      {"x^4 + x^3 + x^2 + x + 1, x of order 5", 0x1F, 0, 0},
      {"x^8 + x^4 + x^3 + x + 1, x of order 51", 0x11B, 0, 0},
      {"x^2 + 1", 0x5, 0, 0},
      {"x^2 + 1, vouched irreducible", 0x5, 1, 0},
      {"x^13 + x^4 + x^3 + x + 1", 0x201B, 0, 1},
      {"x + 1", 0x3, 0, 0},
      {"x + 1, vouched irreducible", 0x3, 1, 0},
      {"x", 0x2, 0, 0},
      {"x, vouched irreducible", 0x2, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.bits, gf2ref::degreeOf(c.bits), c.irreducibleKnown), c.expected) << c.what;
  }
}

TEST_F(Primitivity, StoredDegreeZeroPassesWithoutScratch) {
  // The constants 0 and 1 are both answered with 1, whether or not they are vouched for, because a
  // stored degree of 0 leaves nothing to test.
  for (uint64_t bits : {0u, 1u}) {
    for (int32_t known : {0, 1})
      EXPECT_EQ(answer(bits, 0, known), 1) << "constant " << bits << " known " << known;
  }
  EXPECT_EQ(core_double::requests(), 0);
}

// ---------------------------------------------------------------- against brute force

// Every binary polynomial of degree 2 .. 12, with and without the
// irreducibility test: primitive exactly when x has order 2^n - 1, counted
// by repeated multiplication. (A reducible polynomial has fewer than
// 2^n - 1 units, so the order test alone already says 0 for it.)
TEST_F(Primitivity, MatchesTheOrderOfXOnAllBinaryPolynomials) {
  // Covers 8188 polynomials, each asked twice. Degree 1 is left to the table in WorkedValues.
  for (int32_t n = 2; n <= 12; ++n) {
    // For n = 4 this is 15: 0x13 reaches it and counts as primitive, while 0x1F stops at order 5
    // and does not.
    const uint64_t groupOrder = (uint64_t{1} << n) - 1;
    for (uint64_t low = 0; low < (uint64_t{1} << n); ++low) {
      const uint64_t bits = (uint64_t{1} << n) | low;
      const int32_t expected = gf2ref::orderOfX(bits) == groupOrder ? 1 : 0;
      ASSERT_EQ(answer(bits, n, 0), expected) << "poly 0x" << std::hex << bits;
      ASSERT_EQ(answer(bits, n, 1), expected) << "poly 0x" << std::hex << bits << ", vouched irreducible";
    }
  }
}

// Only exactly 1 vouches for irreducibility; any other value runs the test.
TEST_F(Primitivity, OnlyOneVouches) {
  for (int32_t known : {0, 2, -1, INT32_MIN, INT32_MAX}) {
    // Two primitive polynomials, a reducible one (0x5) and one that is irreducible but not
    // primitive (0x11B), so each way through the two steps is taken.
    for (uint64_t bits : {uint64_t{0x7}, uint64_t{0x5}, uint64_t{0x11B}, uint64_t{0x11D}}) {
      core_double::reset();
      EXPECT_EQ(answer(bits, gf2ref::degreeOf(bits), known), isPrimitive(bits) ? 1 : 0) << "known " << known;
      // A reducible polynomial stops after the first step's 4 requests and the others go on to 7,
      // so 4 is the smallest count that proves the first step ran.
      EXPECT_GE(core_double::requests(), 4) << "known " << known << ": the irreducibility test did not run";
    }
  }
  core_double::reset();
  EXPECT_EQ(answer(0x11D, 8, 1), 1);
  EXPECT_EQ(core_double::requests(), 3) << "vouched: only the order test's scratch";
}

// The order test divides by f as stored: a zero coefficient at the stored
// degree n acts as if it were 1.
TEST_F(Primitivity, ZeroTopCoefficientIsTakenAsOne) {
  for (int32_t n = 2; n <= 9; ++n) {
    for (uint64_t low = 0; low < (uint64_t{1} << n); ++low) {
      const uint64_t monic = (uint64_t{1} << n) | low;
      // For n = 4 and low = 3 the record holds {1, 1, 0, 0, 0}, yet the answer is that of 0x13,
      // which is 1. Vouching skips the irreducibility test, so only the order test's view of the
      // top coefficient is seen.
      ASSERT_EQ(answer(low, n, 1), isPrimitive(monic) ? 1 : 0) << scratch::storedAs(low, n);
    }
  }
}

TEST_F(Primitivity, KnownLargerPolynomials) {
  const scratch::KnownPolynomial cases[] = {
      {"x^13 + x^4 + x^3 + x + 1", 0x201B, 1},
      {"x^13 + x^4 + x^3 + x^2 + 1", 0x201D, 0},
      {"x^24 + x^7 + x^2 + x + 1", 0x1000087, 1},
      {"x^24 + x^4 + x^3 + x + 1", 0x100001B, 1},
      {"x^24 + x^6 + x^5 + x^3 + x^2 + x + 1, irreducible", 0x100006F, 0},
      {"(x^13 + x^4 + x^3 + x + 1)(x^11 + x^2 + 1)", gf2ref::clmul(0x201B, 0x805), 0},
      {"x^31 + x^3 + 1", 0x80000009, 1},
      {"(x^13 + x^4 + x^3 + x + 1)(x^18 + x^3 + 1)", gf2ref::clmul(0x201B, 0x40009), 0},
      {"x^32 + x^22 + x^2 + x + 1", 0x100400007, 1},
      {"x^32 + x^7 + x^5 + x^3 + x^2 + x + 1", 0x1000000AF, 1},
      {"x^32 + x^7 + x^3 + x^2 + 1, irreducible", 0x10000008D, 0},
      {"(x^16 + x^5 + x^3 + x^2 + 1)^2", gf2ref::clmul(0x1002D, 0x1002D), 0},
  };
  for (const scratch::KnownPolynomial& c : cases) {
    // Checks the table against the reference arithmetic first, so a mistyped entry is not blamed
    // on the function.
    ASSERT_EQ(isPrimitive(c.bits) ? 1 : 0, c.expected) << "table entry " << c.what;
    const int32_t n = gf2ref::degreeOf(c.bits);
    EXPECT_EQ(answer(c.bits, n, 0), c.expected) << c.what;
    EXPECT_EQ(answer(c.bits, n, 1), c.expected) << c.what << ", vouched irreducible";
  }
}

// ---------------------------------------------------------------- checks

TEST_F(Primitivity, ChecksPointersTagDegreeThenCoefficients) {
  Owned<GFContext_8u> gf16 = makeField(0x13);
  Owned<PolyGF_8u> good = binaryPoly(0x13, 4);
  // 3 is a proper element of this field of order 16, but not a coefficient of a binary polynomial.
  Owned<PolyGF_8u> foreign = makePoly(gf16.get(), 4, {1, 1, 3, 0, 1});
  Owned<PolyGF_8u> degree33 = binaryPoly((uint64_t{1} << 33) | 0x2001, 33);
  GuardedBlock wrongTag = guardedBlock(33 + 21);
  // Copies a complete record of degree 33 and then replaces only its tag, so the tag and the
  // degree are both wrong and the status tells which is checked first.
  std::memcpy(wrongTag.bytes.data(), degree33.get(), 33 + 21);
  const uint32_t tag = TagRSEncode;
  std::memcpy(wrongTag.bytes.data(), &tag, sizeof tag);
  // Counting starts after the setup, so requests made while building the records do not count.
  core_double::reset();
  const scratch::CheckCase cases[] = {
      {"null poly", nullptr, false, StatusNullPointer},
      {"null result", good.get(), true, StatusNullPointer},
      {"null result, degree 33", degree33.get(), true, StatusNullPointer},
      {"null result, wrong tag", wrongTag.as<PolyGF_8u>(), true, StatusNullPointer},
      {"wrong tag, degree 33", wrongTag.as<PolyGF_8u>(), false, StatusContextMismatch},
      {"a field as polynomial", reinterpret_cast<const PolyGF_8u*>(gf16.get()), false, StatusContextMismatch},
      {"degree 33", degree33.get(), false, StatusBadArgument},
      {"coefficient 3", foreign.get(), false, StatusBadArgument},
  };
  for (const scratch::CheckCase& c : cases) {
    // The vouch flag must not bypass any of these checks.
    for (int32_t known : {0, 1}) {
      int32_t result = kUntouched;
      EXPECT_EQ(ruksPolyGFPrimitive_8u(c.poly, known, c.nullResult ? nullptr : &result), c.status)
          << c.what << ", known " << known;
      EXPECT_EQ(result, kUntouched) << c.what << ", known " << known;
    }
  }
  EXPECT_EQ(core_double::requests(), 0) << "scratch taken before the checks";
}

// Degrees above 32 would need exponents beyond 32 bits; they are refused,
// judged by the stored degree, before any coefficient is looked at.
TEST_F(Primitivity, RefusesStoredDegreesAboveThirtyTwo) {
  Owned<PolyGF_8u> degree33 = binaryPoly((uint64_t{1} << 33) | (uint64_t{1} << 13) | 1, 33);
  Owned<PolyGF_8u> padded = binaryPoly(0x100400007, 40);  // true degree 32, stored degree 40
  Owned<PolyGF_8u> foreign = makePoly(binaryFieldRef(), 50, std::vector<uint8_t>(51, 7));
  core_double::reset();
  for (PolyGF_8u* poly : {degree33.get(), padded.get(), foreign.get()}) {
    for (int32_t known : {0, 1}) {
      int32_t result = kUntouched;
      EXPECT_EQ(primitive(poly, known, &result), StatusBadArgument) << "known " << known;
      EXPECT_EQ(result, kUntouched);
    }
  }
  EXPECT_EQ(core_double::requests(), 0);
  // The limit itself is included: the same polynomial is answered when stored with degree 32 and
  // refused above when stored with degree 40.
  EXPECT_EQ(answer(0x100400007, 32, 0), 1) << "degree 32 is still answered";
}

TEST_F(Primitivity, RefusesCoefficientsAboveOne) {
  // 2 is an element of both fields, so it is refused for not being 0 or 1, not for lying outside
  // the field.
  for (uint32_t polyBits : {0x7u, 0x11Du}) {
    Owned<GFContext_8u> field = makeField(polyBits);
    ASSERT_NE(field, nullptr);
    // Also covers position 4, the leading coefficient, which must be 0 or 1 like the others.
    for (int32_t position = 0; position <= 4; ++position) {
      std::vector<uint8_t> coeffs = gf2ref::bytesOf(0x13, 4);
      coeffs[static_cast<std::size_t>(position)] = 2;
      Owned<PolyGF_8u> poly = makePoly(field.get(), 4, coeffs);
      for (int32_t known : {0, 1}) {
        core_double::reset();
        int32_t result = kUntouched;
        EXPECT_EQ(primitive(poly.get(), known, &result), StatusBadArgument) << "position " << position;
        EXPECT_EQ(result, kUntouched);
        EXPECT_EQ(core_double::requests(), 0);
      }
    }
    // Bytes above the stored degree are not part of the polynomial.
    Owned<PolyGF_8u> padded = makePoly(field.get(), 6, {1, 1, 0, 0, 1, 9, 255});
    // Lowering the degree leaves 9 and 255 in slots 5 and 6. What counts is {1, 1, 0, 0, 1}, which
    // is x^4 + x + 1 and primitive.
    ASSERT_EQ(ruksPolyGFSetDegree_8u(4, padded.get()), StatusOk);
    int32_t result = kUntouched;
    EXPECT_EQ(primitive(padded.get(), 1, &result), StatusOk);
    EXPECT_EQ(result, 1);
  }
}

// ---------------------------------------------------------------- scratch memory

// The irreducibility test's four requests, then the order test's three: a
// refusal among the first four leaves the result cell alone, one among the
// last three leaves the 1 written before them.
TEST_F(Primitivity, EveryRefusedRequestReportsNoMemory) {
  for (uint64_t bits : {uint64_t{0x7}, uint64_t{0x11D}, uint64_t{0x11B}, uint64_t{0x100400007}}) {
    Owned<PolyGF_8u> poly = binaryPoly(bits, gf2ref::degreeOf(bits));
    for (int32_t refused = 1; refused <= 7; ++refused) {
      SCOPED_TRACE(scratch::refusing(bits, " request ", refused));
      scratch::refuseOnly(refused);
      int32_t result = kUntouched;
      EXPECT_EQ(primitive(poly.get(), 0, &result), StatusNoMemory);
      // A 1 next to StatusNoMemory only says that the first step passed, not that the polynomial
      // is primitive. Callers have to look at the status before the result.
      EXPECT_EQ(result, refused <= 4 ? kUntouched : 1);
      // Each step makes all of its requests before giving up: refusing the first still counts 4,
      // and refusing the fifth still counts 7.
      EXPECT_EQ(core_double::requests(), refused <= 4 ? 4 : 7);
      scratch::expectScratchReturned();
    }
    for (int32_t refused = 1; refused <= 3; ++refused) {
      SCOPED_TRACE(scratch::refusing(bits, " vouched, request ", refused));
      scratch::refuseOnly(refused);
      int32_t result = kUntouched;
      EXPECT_EQ(primitive(poly.get(), 1, &result), StatusNoMemory);
      // With irreducibility vouched for, the 1 is already in place before the order test asks for
      // memory.
      EXPECT_EQ(result, 1);
      EXPECT_EQ(core_double::requests(), 3);
      scratch::expectScratchReturned();
    }
  }
}

TEST_F(Primitivity, ScratchOnlyWhereTheStepsNeedIt) {
  // Degree 1: the irreducibility test takes nothing, the order test three.
  for (int32_t refused = 1; refused <= 3; ++refused) {
    // x + 1 is not vouched for here, yet the refusals 1 to 3 already hit the order test, which the
    // 1 in the result confirms.
    Owned<PolyGF_8u> poly = binaryPoly(0x3, 1);
    core_double::reset();
    core_double::refuseRequest(refused);
    int32_t result = kUntouched;
    EXPECT_EQ(primitive(poly.get(), 0, &result), StatusNoMemory) << "request " << refused;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(core_double::requests(), 3);
  }
  // Reducible: the order test does not run.
  core_double::reset();
  // x^2 + 1 is answered 0 by the first step alone, hence 4 requests and not 7.
  EXPECT_EQ(answer(0x5, 2, 0), 0);
  EXPECT_EQ(core_double::requests(), 4);
  core_double::reset();
  EXPECT_EQ(answer(0x11D, 8, 0), 1);
  EXPECT_EQ(core_double::requests(), 7);
}

// ---------------------------------------------------------------- field initialisation

// ruksGFInit_8u runs both tests; a refusal of any of their requests is
// passed on, and the block stays as it was, also when it held a field.
TEST_F(Primitivity, FieldInitialisationPassesNoMemoryOn) {
  struct Case {
    uint32_t polyBits;
    int32_t m;
    int32_t requests;
  };
  // Degree 1 needs only the order test's 3 requests, the others all 7. 0x1F and 0x11B are
  // irreducible but not primitive and still make valid fields.
  const Case cases[] = {{0x3, 1, 3}, {0x2, 1, 3}, {0x7, 2, 7}, {0x1F, 4, 7}, {0x11B, 8, 7}, {0x11D, 8, 7}};
  // One size for all cases, large enough for the m = 8 field that held is given below.
  const std::size_t size = 540;
  for (const Case& c : cases) {
    const std::vector<uint8_t> coeffs = coeffsFromBits(c.polyBits, c.m);
    GuardedBlock raw = guardedBlock(size);
    // Holds a complete field before the refused calls, so a failed attempt to initialise it again
    // must not damage a context already in use.
    GuardedBlock held = guardedBlock(size);
    ASSERT_EQ(ruksGFInit_8u(8, coeffsFromBits(0x11D, 8).data(), held.as<GFContext_8u>()), StatusOk);
    for (int32_t refused = 1; refused <= c.requests; ++refused) {
      SCOPED_TRACE(::testing::Message()
                   << "poly 0x" << std::hex << c.polyBits << std::dec << " request " << refused);
      for (GuardedBlock* block : {&raw, &held}) {
        const std::vector<uint8_t> before = block->bytes;
        core_double::reset();
        core_double::refuseRequest(refused);
        EXPECT_EQ(ruksGFInit_8u(c.m, coeffs.data(), block->as<GFContext_8u>()), StatusNoMemory);
        EXPECT_EQ(block->bytes, before);
        // Scratch granted before or after the refused request has to be given back, and the
        // request that got nothing must not be released.
        EXPECT_EQ(core_double::outstanding(), 0);
        EXPECT_EQ(core_double::nullReleases(), 0);
      }
    }
    core_double::reset();
    // Succeeds in the same block after all the refusals, and the count confirms that the loop
    // above refused each request the call makes.
    EXPECT_EQ(ruksGFInit_8u(c.m, coeffs.data(), raw.as<GFContext_8u>()), StatusOk);
    EXPECT_EQ(core_double::requests(), c.requests) << "poly 0x" << std::hex << c.polyBits;
  }
}

TEST_F(Primitivity, FieldInitialisationOfAReduciblePolynomialStopsAfterTheIrreducibilityTest) {
  const std::vector<uint8_t> coeffs = coeffsFromBits(0x15, 4);  // (x^2 + x + 1)^2
  GuardedBlock block = guardedBlock(60);
  const std::vector<uint8_t> before = block.bytes;
  for (int32_t refused = 1; refused <= 4; ++refused) {
    core_double::reset();
    core_double::refuseRequest(refused);
    // Without memory the polynomial cannot be judged, so the status is StatusNoMemory and not the
    // StatusBadArgument it gets once all requests are granted.
    EXPECT_EQ(ruksGFInit_8u(4, coeffs.data(), block.as<GFContext_8u>()), StatusNoMemory)
        << "request " << refused;
  }
  core_double::reset();
  EXPECT_EQ(ruksGFInit_8u(4, coeffs.data(), block.as<GFContext_8u>()), StatusBadArgument);
  // Exactly the irreducibility test's four requests: the order test is not started for a reducible
  // polynomial.
  EXPECT_EQ(core_double::requests(), 4);
  // One comparison covers all five refused calls, since none of them may write to the block.
  EXPECT_EQ(block.bytes, before);
}

}  // namespace
