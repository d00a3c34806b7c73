/*
 * Checks the single-element arithmetic of binary fields GF(2^m) against hand-worked values and
 * against a separate reference that multiplies elements without the field's tables. Each test
 * builds its own field with makeField and passes it as the last argument of every call. Results
 * start out as kCanary, so a refused call can be shown to leave its output alone. One table of
 * function pointers gives the element functions a common signature, and both the check-order test
 * and the low-byte test run through it. The status tests pin an order of checks: pointers, then
 * the record's tag, then element ranges, then the function's own value rules such as division by
 * zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rukot.h"
#include "support/canary.hpp"
#include "support/gf2_reference.hpp"
#include "support/records.hpp"

namespace {

constexpr uint32_t kSeed = 7301;
// Byte offset of alpha in a field record, behind four 4-byte fields: 4 * 4 = 16. It must follow
// the record's layout, since alphaOf reads the raw byte.
constexpr std::size_t kAlphaAt = 16;

struct FieldUnderTest {
  // Bit i is the coefficient of x^i, with the leading bit included: 0x13 is x^4 + x + 1.
  uint32_t polyBits;
  int32_t m;
};

// A primitive polynomial of every degree, and three irreducible ones that are
// not primitive, so that alpha is not x.
std::vector<FieldUnderTest> fieldsUnderTest() {
  std::vector<FieldUnderTest> fields;
  // The array is indexed by degree, so entry m must have its top bit at position m.
  for (int32_t m = 1; m <= 8; ++m) fields.push_back({kPrimitivePolys[m], m});
  // x^4 + x^3 + x^2 + x + 1 divides x^5 - 1, so x has order 5 here instead of the full 15 and
  // another element must serve as alpha.
  fields.push_back({0x1F, 4});
  fields.push_back({0x11B, 8});
  fields.push_back({0x17B, 8});
  return fields;
}

// Reads alpha from the record's bytes, so a test follows whichever generator the field was built
// on instead of assuming 2.
uint8_t alphaOf(const GFContext_8u* field) { return reinterpret_cast<const uint8_t*>(field)[kAlphaAt]; }

// Two tables of 2^m bytes each behind 28 fixed bytes: 60 for m = 4 and 540 for m = 8.
std::size_t fieldSize(int32_t m) { return 2 * (std::size_t{1} << m) + 28; }

// a^e for a nonzero element of a field of 2^m - 1 units: e reduced to its
// least non-negative residue first, as a^(2^m - 1) = 1.
uint32_t expectedPower(uint32_t a, int64_t e, uint32_t polyBits, int32_t m) {
  // 64 bits keep the sums below clear of overflow even when the exponent came from INT32_MIN.
  const int64_t n = (int64_t{1} << m) - 1;
  // C++ remainders take the sign of the dividend, hence the added n and the second remainder. With
  // n = 255, e = -1 gives -1, then 254, then 254; e = 255 gives 0, then 255, then 0.
  return gf2ref::elementPow(a, static_cast<uint64_t>(((e % n) + n) % n), polyBits, m);
}

// ---------------------------------------------------------------- worked values

struct WorkedCase {
  const char* what;
  int32_t status;
  // The byte expected after the call, which is kCanary for a case that must fail without writing.
  uint8_t value;
  // Each case supplies a lambda without captures, which converts to this plain pointer; the
  // operands are fixed inside it.
  int32_t (*call)(uint8_t* result, const GFContext_8u* field);
};

// The operands show reduction and truncation at work. 2 * 0x80 is 0x100, and 0x100 ^ 0x11D = 0x1D.
// 0x1FF counts as 0xFF, so adding 1 gives 0xFE. Alpha's exponent is cut to its low byte too: 0x103
// acts as 3 and gives 8, while -1 acts as 255 and gives 1. The exponent of ruksGFPow_8u is taken
// whole, so 2^-1 is the true inverse 0x8E.
TEST(GFElements, WorkedValuesInGF256On0x11D) {
  Owned<GFContext_8u> field = makeField(0x11D);
  ASSERT_NE(field, nullptr);
  const WorkedCase cases[] = {
      {"2 * 0x80", StatusOk, 0x1D,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFMul_8u(2, 0x80, r, f); }},
      {"0x1D / 2", StatusOk, 0x80,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(0x1D, 2, r, f); }},
      {"0 / 0", StatusDivisionByZero, kCanary,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(0, 0, r, f); }},
      {"1 / 1", StatusOk, 1, [](uint8_t* r, const GFContext_8u* f) { return ruksGFInv_8u(1, r, f); }},
      {"1 / 0", StatusDivisionByZero, kCanary,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFInv_8u(0, r, f); }},
      {"2^8", StatusOk, 0x1D, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(2, 8, r, f); }},
      {"2^255", StatusOk, 1, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(2, 255, r, f); }},
      {"2^-1", StatusOk, 0x8E, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(2, -1, r, f); }},
      {"0^0", StatusOk, 0, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(0, 0, r, f); }},
      {"5^0", StatusOk, 1, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(5, 0, r, f); }},
      {"alpha^255", StatusOk, 1,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFExpAlpha_8u(255, r, f); }},
      {"alpha^0x103", StatusOk, 8,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFExpAlpha_8u(0x103, r, f); }},
      {"alpha^-1", StatusOk, 1,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFExpAlpha_8u(-1, r, f); }},
      {"log 1", StatusOk, 0, [](uint8_t* r, const GFContext_8u* f) { return ruksGFLogAlpha_8u(1, r, f); }},
      {"log 0", StatusBadArgument, kCanary,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFLogAlpha_8u(0, r, f); }},
      {"0x1FF + 1", StatusOk, 0xFE,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFAdd_8u(0x1FF, 1, r, f); }},
      {"0x1FF - 1", StatusOk, 0xFE,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFSub_8u(0x1FF, 1, r, f); }},
      {"-7", StatusOk, 7, [](uint8_t* r, const GFContext_8u* f) { return ruksGFNeg_8u(7, r, f); }},
  };
  for (const WorkedCase& c : cases) {
    // Reset for every case, so a value left by the previous call can't satisfy this one.
    uint8_t result = kCanary;
    EXPECT_EQ(c.call(&result, field.get()), c.status) << c.what;
    EXPECT_EQ(result, c.value) << c.what;
  }
  // 0x8E doubled is 0x11C, and 0x11C ^ 0x11D = 1, so 0x8E is the inverse of 2. It must agree with
  // the 2^-1 case above.
  uint8_t inverse = 0;
  ASSERT_EQ(ruksGFInv_8u(2, &inverse, field.get()), StatusOk);
  EXPECT_EQ(inverse, 0x8E);
}

// In a field of 16 elements a low byte of 16 or more is refused, unlike in GF(256), where every
// byte is an element.
TEST(GFElements, WorkedValuesInGF16On0x13) {
  Owned<GFContext_8u> field = makeField(0x13);
  ASSERT_NE(field, nullptr);
  uint8_t result = kCanary;
  EXPECT_EQ(ruksGFAdd_8u(16, 1, &result, field.get()), StatusOutOfRange);
  EXPECT_EQ(result, kCanary);
  // 15 is the last exponent accepted: alpha^15 comes back round to 1.
  EXPECT_EQ(ruksGFExpAlpha_8u(15, &result, field.get()), StatusOk);
  EXPECT_EQ(result, 1);
  // Put back after the successful call, so the final check covers both refusals that follow.
  result = kCanary;
  EXPECT_EQ(ruksGFExpAlpha_8u(16, &result, field.get()), StatusOutOfRange);
  // The low byte of -1 is 255, which is beyond 15. The same argument is accepted in GF(256).
  EXPECT_EQ(ruksGFExpAlpha_8u(-1, &result, field.get()), StatusOutOfRange);
  EXPECT_EQ(result, kCanary);
}

TEST(GFElements, WorkedValuesInGF2) {
  // The polynomials x + 1 and x both have degree 1 and both give the two-element field, so the
  // results must not depend on which one was used.
  for (uint32_t polyBits : {3u, 2u}) {
    Owned<GFContext_8u> field = makeField(polyBits, 1);
    ASSERT_NE(field, nullptr);
    uint8_t result = 0;
    EXPECT_EQ(ruksGFDiv_8u(1, 1, &result, field.get()), StatusOk);
    EXPECT_EQ(result, 1);
    result = 0;
    EXPECT_EQ(ruksGFInv_8u(1, &result, field.get()), StatusOk);
    EXPECT_EQ(result, 1);
    // The only unit is 1, so each exponent must give 1. The extremes matter because INT32_MIN has
    // no positive counterpart in 32 bits.
    for (int32_t e : {0, 1, 2, 3, -1, -2, INT32_MAX, INT32_MIN}) {
      result = 0;
      EXPECT_EQ(ruksGFPow_8u(1, e, &result, field.get()), StatusOk);
      EXPECT_EQ(result, 1) << "1^" << e;
    }
  }
}

// ---------------------------------------------------------------- against bit-serial arithmetic

TEST(GFElements, SumProductQuotientInverseOnAllPairs) {
  // Goes through every ordered pair of each field, which is 65536 pairs for m = 8. Sums and
  // products are compared with a value computed here; inverses and quotients are multiplied back
  // instead, so the test needs no division of its own.
  for (const FieldUnderTest& f : fieldsUnderTest()) {
    SCOPED_TRACE(::testing::Message() << "m " << f.m << " poly 0x" << std::hex << f.polyBits);
    Owned<GFContext_8u> field = makeField(f.polyBits, f.m);
    ASSERT_NE(field, nullptr);
    const int32_t order = 1 << f.m;
    for (int32_t a = 0; a < order; ++a) {
      uint8_t result = kCanary;
      ASSERT_EQ(ruksGFNeg_8u(a, &result, field.get()), StatusOk);
      // In characteristic 2 each element is its own negative, as a ^ a = 0.
      ASSERT_EQ(result, a);
      result = kCanary;
      if (a == 0) {
        ASSERT_EQ(ruksGFInv_8u(a, &result, field.get()), StatusDivisionByZero);
        ASSERT_EQ(result, kCanary);
      } else {
        ASSERT_EQ(ruksGFInv_8u(a, &result, field.get()), StatusOk);
        // An inverse is unique, so a product of 1 is enough to prove the result right.
        ASSERT_EQ(gf2ref::elementMul(result, a, f.polyBits, f.m), 1u) << "1 / " << a;
      }
      for (int32_t b = 0; b < order; ++b) {
        const uint32_t product = gf2ref::elementMul(a, b, f.polyBits, f.m);
        // Each operation gets its own output, so one that reports success without writing can't
        // borrow the result of another.
        uint8_t sum = kCanary;
        uint8_t difference = kCanary;
        uint8_t times = kCanary;
        uint8_t quotient = kCanary;
        ASSERT_EQ(ruksGFAdd_8u(a, b, &sum, field.get()), StatusOk);
        ASSERT_EQ(ruksGFSub_8u(a, b, &difference, field.get()), StatusOk);
        ASSERT_EQ(ruksGFMul_8u(a, b, &times, field.get()), StatusOk);
        // Addition and subtraction are the same XOR here, so both are held to one expected value.
        ASSERT_EQ(sum, a ^ b);
        ASSERT_EQ(difference, a ^ b);
        ASSERT_EQ(times, product) << a << " * " << b;
        if (b == 0) {
          // This branch also meets 0 / 0, which must be refused like any other division by zero.
          ASSERT_EQ(ruksGFDiv_8u(a, b, &quotient, field.get()), StatusDivisionByZero) << a << " / 0";
          ASSERT_EQ(quotient, kCanary);
        } else {
          ASSERT_EQ(ruksGFDiv_8u(a, b, &quotient, field.get()), StatusOk);
          // As b is nonzero, just one quotient times b gives a, so this comparison settles the
          // value.
          ASSERT_EQ(gf2ref::elementMul(quotient, b, f.polyBits, f.m), static_cast<uint32_t>(a))
              << a << " / " << b;
        }
      }
    }
  }
}

TEST(GFElements, PowersOfEveryElement) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  // Created once outside the loop, so the sequence runs on from field to field and each field
  // draws its own exponents, while a rerun repeats them.
  std::mt19937 random(kSeed);
  for (const FieldUnderTest& f : fieldsUnderTest()) {
    SCOPED_TRACE(::testing::Message() << "m " << f.m << " poly 0x" << std::hex << f.polyBits);
    Owned<GFContext_8u> field = makeField(f.polyBits, f.m);
    ASSERT_NE(field, nullptr);
    const int32_t order = 1 << f.m;
    const int32_t n = order - 1;
    // The list gathers around the points where reduction modulo n can slip: either side of n and
    // 2n, small negatives, -n, values just past one byte, and both ends of the 32-bit range. In
    // small fields some entries coincide, which only repeats a check.
    std::vector<int32_t> exponents = {0,     1,         2,         3,         n - 1,        n,      n + 1,
                                      2 * n, 2 * n + 1, -1,        -2,        -n,           -n - 1, 255,
                                      256,   0x10000,   INT32_MAX, INT32_MIN, INT32_MIN + 1};
    // The generator yields unsigned 32-bit values; those from 2^31 up become negative exponents.
    for (int32_t i = 0; i < 16; ++i) exponents.push_back(static_cast<int32_t>(random()));
    for (int32_t a = 0; a < order; ++a) {
      for (int32_t e : exponents) {
        uint8_t result = kCanary;
        ASSERT_EQ(ruksGFPow_8u(a, e, &result, field.get()), StatusOk);
        // Zero is handled apart because reduction modulo n holds only for units. The library's
        // rule is 0 for a zero base with any exponent, 0^0 and negative exponents included.
        const uint32_t expected = a == 0 ? 0 : expectedPower(static_cast<uint32_t>(a), e, f.polyBits, f.m);
        ASSERT_EQ(result, expected) << a << "^" << e;
      }
    }
  }
}

TEST(GFElements, ExponentialAndLogarithmToBaseAlpha) {
  for (const FieldUnderTest& f : fieldsUnderTest()) {
    SCOPED_TRACE(::testing::Message() << "m " << f.m << " poly 0x" << std::hex << f.polyBits);
    Owned<GFContext_8u> field = makeField(f.polyBits, f.m);
    ASSERT_NE(field, nullptr);
    // Taken from the record because it isn't 2 in every field listed: on 0x11B, for one, it is 3.
    const uint8_t alpha = alphaOf(field.get());
    const int32_t n = (1 << f.m) - 1;
    // The upper end is included: e = n is a valid argument and must wrap round to 1.
    for (int32_t e = 0; e <= n; ++e) {
      uint8_t result = kCanary;
      ASSERT_EQ(ruksGFExpAlpha_8u(e, &result, field.get()), StatusOk);
      // In GF(2) alpha is recorded as 2, which stands for no element: every
      // power of the group's only unit is 1.
      const uint32_t expected =
          f.m == 1 ? 1 : gf2ref::elementPow(alpha, static_cast<uint64_t>(e), f.polyBits, f.m);
      ASSERT_EQ(result, expected) << "alpha^" << e;
    }
    // Starts at 1 because zero has no logarithm; that refusal is tested elsewhere.
    for (int32_t a = 1; a <= n; ++a) {
      uint8_t log = kCanary;
      ASSERT_EQ(ruksGFLogAlpha_8u(a, &log, field.get()), StatusOk);
      // Logarithms lie in 0 to n - 1. Since alpha^0 and alpha^n are both 1, the round trip below
      // would accept n as log 1, and this bound rules it out.
      ASSERT_LT(log, n) << "log " << a;
      uint8_t back = kCanary;
      ASSERT_EQ(ruksGFExpAlpha_8u(log, &back, field.get()), StatusOk);
      ASSERT_EQ(back, a) << "log " << a;
    }
  }
}

// ---------------------------------------------------------------- check order

// Every element function seen through one signature: b is the second element
// for the binary operations and the exponent for the power; the others
// ignore it.
struct ElementFunction {
  const char* name;
  // A count of 2 also marks b as an element, which the tests below use to decide whether b may be
  // varied.
  int32_t checkedElements;  // how many leading arguments are range checked
  int32_t (*call)(int32_t a, int32_t b, uint8_t* result, const GFContext_8u* field);
};

// Pow has a count of 1 because its b is an exponent without a range. ExpAlpha also has 1: its
// exponent is range checked just as an element is.
const ElementFunction kElementFunctions[] = {
    {"Add", 2,
     [](int32_t a, int32_t b, uint8_t* r, const GFContext_8u* f) { return ruksGFAdd_8u(a, b, r, f); }},
    {"Sub", 2,
     [](int32_t a, int32_t b, uint8_t* r, const GFContext_8u* f) { return ruksGFSub_8u(a, b, r, f); }},
    {"Neg", 1, [](int32_t a, int32_t, uint8_t* r, const GFContext_8u* f) { return ruksGFNeg_8u(a, r, f); }},
    {"Mul", 2,
     [](int32_t a, int32_t b, uint8_t* r, const GFContext_8u* f) { return ruksGFMul_8u(a, b, r, f); }},
    {"Div", 2,
     [](int32_t a, int32_t b, uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(a, b, r, f); }},
    {"Inv", 1, [](int32_t a, int32_t, uint8_t* r, const GFContext_8u* f) { return ruksGFInv_8u(a, r, f); }},
    {"Pow", 1,
     [](int32_t a, int32_t b, uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(a, b, r, f); }},
    {"ExpAlpha", 1,
     [](int32_t a, int32_t, uint8_t* r, const GFContext_8u* f) { return ruksGFExpAlpha_8u(a, r, f); }},
    {"LogAlpha", 1,
     [](int32_t a, int32_t, uint8_t* r, const GFContext_8u* f) { return ruksGFLogAlpha_8u(a, r, f); }},
};

// A copy of a field's record with another tag: tables and all are in place,
// only the tag tells it is not a field.
GuardedBlock withTag(const GFContext_8u* field, int32_t m, uint32_t tag) {
  // The guarded block has to be as large as the source record, since the whole record is copied in
  // before the tag goes on top.
  GuardedBlock block = guardedBlock(fieldSize(m));
  std::memcpy(block.bytes.data(), field, fieldSize(m));
  // The tag is the first field, so overwriting the first four bytes changes nothing else.
  std::memcpy(block.bytes.data(), &tag, sizeof tag);
  return block;
}

// Many cases carry several faults at once, and the status returned shows which check came first. A
// null result with a wrong tag and elements of 16 must report the null pointer; the same call with
// a valid result must report the tag.
TEST(GFElements, ChecksPointersThenTagThenElementsInOrder) {
  Owned<GFContext_8u> field = makeField(0x13);
  ASSERT_NE(field, nullptr);
  // Taken before any call, so the comparison at the end shows that neither good nor refused
  // arguments changed the field.
  const std::vector<uint8_t> fieldBytes = snapshot(field.get(), fieldSize(4));
  // These blocks must outlive the loop, because the cases hold raw pointers into them.
  GuardedBlock polyTagged = withTag(field.get(), 4, TagPolyGF);
  GuardedBlock decoderTagged = withTag(field.get(), 4, TagRSDecode);
  Owned<PolyGF_8u> poly = makePoly(field.get(), 40);
  ASSERT_NE(poly, nullptr);
  // A genuine record of another kind, so its contents as well as its tag differ from a field's.
  const auto* polyAsField = reinterpret_cast<const GFContext_8u*>(poly.get());

  for (const ElementFunction& function : kElementFunctions) {
    SCOPED_TRACE(function.name);
    const bool binary = function.checkedElements == 2;
    struct Case {
      const char* what;
      bool nullResult;
      const GFContext_8u* field;
      int32_t a;
      int32_t b;
      int32_t status;
    };
    // Rebuilt for each function because the cases for b are added only where b is an element. In
    // the case with a = 16 and b = 0, division must report the range error, not the zero divisor.
    std::vector<Case> cases = {
        {"null result and field", true, nullptr, 16, 16, StatusNullPointer},
        {"null result", true, field.get(), 1, 1, StatusNullPointer},
        {"null result, wrong tag", true, polyTagged.as<GFContext_8u>(), 16, 16, StatusNullPointer},
        {"null field, bad element", false, nullptr, 16, 16, StatusNullPointer},
        {"polynomial tag, bad elements", false, polyTagged.as<GFContext_8u>(), 16, 16, StatusContextMismatch},
        {"decoder tag", false, decoderTagged.as<GFContext_8u>(), 1, 1, StatusContextMismatch},
        {"a polynomial record", false, polyAsField, 1, 1, StatusContextMismatch},
        {"a = 16, b = 0", false, field.get(), 16, 0, StatusOutOfRange},
        {"a = 255", false, field.get(), 255, 1, StatusOutOfRange},
        {"a = -1 (low byte 255)", false, field.get(), -1, 1, StatusOutOfRange},
    };
    if (binary) {
      // Here a is in range, so the refusal can only come from b. For 0x1F0 the low byte is 0xF0 =
      // 240, still above 15.
      cases.push_back({"b = 16", false, field.get(), 0, 16, StatusOutOfRange});
      cases.push_back({"b = 0x1F0", false, field.get(), 3, 0x1F0, StatusOutOfRange});
    }
    for (const Case& c : cases) {
      uint8_t result = kCanary;
      // With a null result nothing could reach the local variable, so the canary check has weight
      // only in the other cases.
      EXPECT_EQ(function.call(c.a, c.b, c.nullResult ? nullptr : &result, c.field), c.status) << c.what;
      EXPECT_EQ(result, kCanary) << c.what;
    }
  }
  EXPECT_EQ(snapshot(field.get(), fieldSize(4)), fieldBytes);
}

// Value rules also look at the low byte alone: 0x100 and 0x300 count as zero and give the same
// refusal as a plain 0. Range errors win over them, so 16 / 0 is out of range, and 16^0 is refused
// although its exponent is 0.
TEST(GFElements, OwnValueChecksComeAfterTheRangeChecks) {
  Owned<GFContext_8u> field = makeField(0x13);
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* what;
    int32_t status;
    int32_t (*call)(uint8_t* result, const GFContext_8u* field);
  };
  const Case cases[] = {
      {"0 / 0", StatusDivisionByZero,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(0, 0, r, f); }},
      {"5 / 0x100", StatusDivisionByZero,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(5, 0x100, r, f); }},
      {"16 / 0", StatusOutOfRange,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFDiv_8u(16, 0, r, f); }},
      {"1 / 0x300", StatusDivisionByZero,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFInv_8u(0x300, r, f); }},
      {"log 0x100", StatusBadArgument,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFLogAlpha_8u(0x100, r, f); }},
      {"log 16", StatusOutOfRange,
       [](uint8_t* r, const GFContext_8u* f) { return ruksGFLogAlpha_8u(16, r, f); }},
      {"16^0", StatusOutOfRange, [](uint8_t* r, const GFContext_8u* f) { return ruksGFPow_8u(16, 0, r, f); }},
  };
  for (const Case& c : cases) {
    uint8_t result = kCanary;
    EXPECT_EQ(c.call(&result, field.get()), c.status) << c.what;
    EXPECT_EQ(result, kCanary) << c.what;
  }
  // The exponent of a power has no range.
  for (int32_t e : {16, 255, -1, INT32_MIN, INT32_MAX}) {
    uint8_t result = kCanary;
    // As a second element 16 or 255 would be refused in this field; as an exponent each of these
    // values is accepted.
    EXPECT_EQ(ruksGFPow_8u(3, e, &result, field.get()), StatusOk) << "3^" << e;
  }
}

// ---------------------------------------------------------------- the low byte

// An element argument counts only by its low byte: any upper bits give the
// same status and the same result, whether the low byte is in range or not.
TEST(GFElements, OnlyTheLowByteOfAnElementCounts) {
  // Each value has a zero low byte, so OR-ing it in alters only bits that must be ignored. Both
  // signs are represented.
  const int32_t uppers[] = {0x100, 0x7F00, 0x12345600, -0x100, INT32_MIN, static_cast<int32_t>(0xFFFFFF00u)};
  // In GF(16) most low bytes are out of range, and in GF(256) none are, so the rule is tried on
  // refusals as well as on results.
  for (uint32_t polyBits : {0x13u, 0x11Du}) {
    SCOPED_TRACE(::testing::Message() << "poly 0x" << std::hex << polyBits);
    Owned<GFContext_8u> field = makeField(polyBits);
    ASSERT_NE(field, nullptr);
    for (const ElementFunction& function : kElementFunctions) {
      SCOPED_TRACE(function.name);
      const bool binary = function.checkedElements == 2;
      // Steps of 3 keep the run short yet still reach both 0 and 255.
      for (int32_t a = 0; a < 256; a += 3) {
        for (int32_t b : {0, 1, 7, 15, 16, 200}) {
          uint8_t plain = kCanary;
          // The call without upper bits sets the standard; whether that outcome is itself right is
          // left to the other tests.
          const int32_t plainStatus = function.call(a, b, &plain, field.get());
          for (int32_t upper : uppers) {
            uint8_t raised = kCanary;
            ASSERT_EQ(function.call(a | upper, b, &raised, field.get()), plainStatus) << a << ", " << b;
            ASSERT_EQ(raised, plain) << a << ", " << b;
            // For Pow, b is an exponent whose upper bits do matter, and the remaining functions
            // don't use b.
            if (!binary) continue;
            raised = kCanary;
            ASSERT_EQ(function.call(a, b | upper, &raised, field.get()), plainStatus) << a << ", " << b;
            ASSERT_EQ(raised, plain) << a << ", " << b;
          }
        }
      }
    }
  }
}

// The power's exponent is the one argument whose upper bits count.
TEST(GFElements, EveryBitOfTheExponentCounts) {
  Owned<GFContext_8u> field = makeField(0x11D);
  ASSERT_NE(field, nullptr);
  // 0 is neither expected result, so a call that wrote nothing would be noticed.
  uint8_t low = 0;
  uint8_t high = 0;
  ASSERT_EQ(ruksGFPow_8u(2, 0, &low, field.get()), StatusOk);
  // 0x100 has the same low byte as 0, so a truncated exponent would give 1 here instead of 2.
  ASSERT_EQ(ruksGFPow_8u(2, 0x100, &high, field.get()), StatusOk);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 2);  // 2^256 = 2^(256 mod 255)
}

}  // namespace
