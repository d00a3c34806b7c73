/*
 * Checks polynomial addition, shifts by a power of x, the formal derivative and evaluation at a
 * point over binary fields, with coefficients stored lowest power first. For each public call, a
 * table of worked cases fixes values and limits, a seeded random test compares results with a
 * plain reference, and a test with several faults at once fixes which status wins. Snapshots taken
 * before refused calls show a partial write into the result. Random sums, shifts and derivatives
 * go first into a record with just enough room, then over an operand in place. The last test
 * chains the internal view routines on one array.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "poly/poly.hpp"
#include "support/canary.hpp"
#include "support/poly_reference.hpp"
#include "support/records.hpp"

namespace {

// The random tests seed with kSeed, kSeed + 1, kSeed + 2 and kSeed + 3, so each draws its own
// sequence and a failure can be repeated from the seed in its trace.
constexpr uint32_t kSeed = 20240603;

// The formal derivative by its definition: x^j becomes j * x^(j - 1), where
// j * c is c added to itself j times.
Coeffs refDerivative(const Coeffs& p) {
  // A constant leaves no term, and d would have p.size() - 1 = 0 entries, while zero is written
  // here as the single coefficient {0}.
  if (p.size() == 1) return {0};
  Coeffs d(p.size() - 1, 0);
  for (std::size_t j = 1; j < p.size(); ++j) {
    // XOR is the field's addition, so an even j cancels the coefficient and an odd j leaves it:
    // for {1, 1, 1}, d[0] = 1 and d[1] = 1 ^ 1 = 0, which trims to {1}.
    for (std::size_t t = 0; t < j; ++t) d[j - 1] ^= p[j];
  }
  return trimmed(d);
}

// ---------------------------------------------------------------- addition

struct AddCase {
  const char* name;
  Coeffs a, b;
  // Slots in the result record, one more than the highest degree it can hold, which is why the
  // test passes capacity - 1 when making it.
  int32_t capacity;
  int32_t status;
  // The normalised sum, compared only when status is StatusOk.
  Coeffs sum;
};

TEST(PolyGFAdd, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  // Room follows the higher stored degree, not the degree of the sum: {0, 1, 0, 1} and {1, 0, 0,
  // 1} give {1, 1, 0, 0}, which trims to two coefficients but still needs four slots. In the case
  // of degrees 3 and 5, 4 ^ 8 = 12, and 9 and 10 pass through because the shorter operand has no
  // such terms.
  const AddCase cases[] = {
      {"top terms cancel", {0, 1, 0, 1}, {1, 0, 0, 1}, 4, StatusOk, {1, 1}},
      {"room judged from stored degrees", {0, 1, 0, 1}, {1, 0, 0, 1}, 3, StatusNoRoom, {}},
      {"degrees 3 and 5, capacity 6", {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10}, 6, StatusOk, {4, 4, 4, 12, 9, 10}},
      {"degrees 3 and 5, capacity 5", {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10}, 5, StatusNoRoom, {}},
      {"longer second operand", {5, 6, 7, 8, 9, 10}, {1, 2, 3, 4}, 6, StatusOk, {4, 4, 4, 12, 9, 10}},
      {"zero top coefficients normalise away", {1, 0, 0}, {0}, 3, StatusOk, {1}},
      {"equal operands give zero", {3, 7, 9}, {3, 7, 9}, 3, StatusOk, {0}},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, c.a);
    const Owned<PolyGF_8u> b = makePoly(field.get(), 8, c.b);
    const Owned<PolyGF_8u> sum = makeCanaryPoly(field.get(), c.capacity - 1, {0});
    const Coeffs before = recordBytes(sum.get());
    ASSERT_EQ(ruksPolyGFAdd_8u(a.get(), b.get(), sum.get()), c.status);
    if (c.status == StatusOk) {
      EXPECT_EQ(coeffsOf(sum.get()), c.sum);
    } else {
      // A refusal must leave the record byte for byte as it was, so the room check has to come
      // before the first write.
      EXPECT_EQ(recordBytes(sum.get()), before);
    }
  }
}

// One record plays both operands and the result. Every coefficient cancels, c ^ c = 0, so the
// stored degree must fall from 5 to 0 and leave the single coefficient {0}.
TEST(PolyGFAdd, PolynomialPlusItselfInPlaceIsZero) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 5, {9, 8, 7, 6, 5, 4});
  ASSERT_EQ(ruksPolyGFAdd_8u(p.get(), p.get(), p.get()), StatusOk);
  EXPECT_EQ(coeffsOf(p.get()), Coeffs{0});
}

TEST(PolyGFAdd, MatchesCoefficientXorOnRandomOperands) {
  Fields fields;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  for (const Owned<GFContext_8u>& field : fields.all) {
    for (int32_t trial = 0; trial < 200; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs a = randomCoeffs(rng, field->order, 12);
      const Coeffs b = randomCoeffs(rng, field->order, 12);
      Coeffs expected(std::max(a.size(), b.size()), 0);
      for (std::size_t i = 0; i < a.size(); ++i) expected[i] ^= a[i];
      for (std::size_t i = 0; i < b.size(); ++i) expected[i] ^= b[i];
      // Exactly as many slots as the higher stored degree needs.
      const int32_t top = static_cast<int32_t>(expected.size()) - 1;
      // top is taken before this trim because the call judges room by stored degrees: if two
      // operands of size 4 cancel down to size 2, the result still needs 4 slots.
      expected = trimmed(expected);

      const Owned<PolyGF_8u> pa = makePoly(field.get(), 12, a);
      const Owned<PolyGF_8u> pb = makePoly(field.get(), 12, b);
      const Owned<PolyGF_8u> sum = makeCanaryPoly(field.get(), top);
      ASSERT_EQ(ruksPolyGFAdd_8u(pa.get(), pb.get(), sum.get()), StatusOk);
      EXPECT_EQ(coeffsOf(sum.get()), expected);

      // In place, the result being either operand.
      ASSERT_EQ(ruksPolyGFAdd_8u(pa.get(), pb.get(), pa.get()), StatusOk);
      EXPECT_EQ(coeffsOf(pa.get()), expected);
      // The call before wrote the sum over pa, so the first operand is built again; pb is still
      // intact and becomes the result next.
      const Owned<PolyGF_8u> qa = makePoly(field.get(), 12, a);
      ASSERT_EQ(ruksPolyGFAdd_8u(qa.get(), pb.get(), pb.get()), StatusOk);
      EXPECT_EQ(coeffsOf(pb.get()), expected);
    }
  }
}

// Null pointers are checked first, then the polynomial tag, then room. Several calls carry two
// faults at once, so swapping two checks changes a status here.
TEST(PolyGFAdd, ChecksInOrderAndWritesNothingOnFailure) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> a = makePoly(field.get(), 4, {1, 2, 3, 4, 5});
  const Owned<PolyGF_8u> small = makeCanaryPoly(field.get(), 1, {6});
  // A field record where a polynomial belongs carries the wrong tag.
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  const Coeffs before = recordBytes(small.get());
  EXPECT_EQ(ruksPolyGFAdd_8u(nullptr, notPoly, small.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFAdd_8u(a.get(), nullptr, small.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFAdd_8u(a.get(), a.get(), nullptr), StatusNullPointer);
  // small is also too short for the five coefficients of a, so this call and the next show that
  // the tag is checked before room.
  EXPECT_EQ(ruksPolyGFAdd_8u(notPoly, a.get(), small.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFAdd_8u(a.get(), notPoly, small.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFAdd_8u(a.get(), a.get(), notPoly), StatusContextMismatch);
  // a has stored degree 4 and needs five slots, while small has two.
  EXPECT_EQ(ruksPolyGFAdd_8u(a.get(), small.get(), small.get()), StatusNoRoom);
  EXPECT_EQ(recordBytes(small.get()), before);
}

// ------------------------------------------------------------------ shifts

struct ShiftCase {
  const char* name;
  // True multiplies by x^k, moving coefficients to higher powers; false drops the k lowest
  // coefficients.
  bool left;
  Coeffs source;
  int32_t k;
  int32_t capacity;
  int32_t status;
  Coeffs result;
};

// Lets one table and one loop drive both directions, which take the same arguments and share their
// failure statuses.
int32_t shift(const ShiftCase& c, const PolyGF_8u* source, PolyGF_8u* result) {
  return c.left ? ruksPolyGFShlC_8u(source, c.k, result) : ruksPolyGFShrC_8u(source, c.k, result);
}

TEST(PolyGFShift, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // A left shift needs stored degree + k + 1 slots even if the result trims to less: {1, 0, 0} by
  // 1 needs 2 + 1 + 1 = 4, and zero by 3 needs 4 as well. Degree 1 plus kMax is 2^31, past
  // int32_t, and must be refused rather than wrap to a negative degree. A right shift needs stored
  // degree - k + 1 slots, or one when k is beyond the degree.
  const ShiftCase cases[] = {
      {"left: stored constant 1 of degree 2 becomes x", true, {1, 0, 0}, 1, 4, StatusOk, {0, 1}},
      {"left: room judged from the stored degree", true, {1, 0, 0}, 1, 3, StatusNoRoom, {}},
      {"left by 0 copies", true, {3, 0, 5}, 0, 3, StatusOk, {3, 0, 5}},
      {"left by 0 normalises", true, {7, 0, 0}, 0, 3, StatusOk, {7}},
      {"left: zero polynomial by 3 into capacity 4", true, {0}, 3, 4, StatusOk, {0}},
      {"left: zero polynomial by 3 into capacity 3", true, {0}, 3, 3, StatusNoRoom, {}},
      {"left: degree overflowing 32 bits", true, {1, 1}, kMax, 8, StatusNoRoom, {}},
      {"left: negative count", true, {1, 2}, -1, 8, StatusNegativeShift, {}},
      {"left: negative count beats no room", true, {1, 2}, -1, 1, StatusNegativeShift, {}},
      {"right beyond the degree", false, {1, 2, 3}, 5, 1, StatusOk, {0}},
      {"right by the largest count", false, {1, 2, 3}, kMax, 1, StatusOk, {0}},
      {"right by the degree keeps the top coefficient", false, {1, 2, 3}, 2, 1, StatusOk, {3}},
      {"right by 1, capacity 3", false, {1, 2, 3, 4}, 1, 3, StatusOk, {2, 3, 4}},
      {"right by 1, capacity 2", false, {1, 2, 3, 4}, 1, 2, StatusNoRoom, {}},
      {"right normalises", false, {1, 2, 0, 0}, 1, 3, StatusOk, {2}},
      {"right: negative count", false, {1, 2}, -1, 8, StatusNegativeShift, {}},
  };
  for (const ShiftCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> source = makePoly(field.get(), 8, c.source);
    const Owned<PolyGF_8u> result = makeCanaryPoly(field.get(), c.capacity - 1, {0});
    const Coeffs before = recordBytes(result.get());
    ASSERT_EQ(shift(c, source.get(), result.get()), c.status);
    if (c.status == StatusOk) {
      EXPECT_EQ(coeffsOf(result.get()), c.result);
    } else {
      EXPECT_EQ(recordBytes(result.get()), before);
    }
  }
}

TEST(PolyGFShift, MatchesDefinitionOnRandomPolynomials) {
  Fields fields;
  std::mt19937 rng(kSeed + 1);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1);
  for (const Owned<GFContext_8u>& field : fields.all) {
    for (int32_t trial = 0; trial < 200; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs s = randomCoeffs(rng, field->order, 12);
      const int32_t d = static_cast<int32_t>(s.size()) - 1;
      // k runs from 0 to 15, so shifts by nothing and shifts past the top coefficient can both
      // come up.
      const int32_t k = static_cast<int32_t>(rng() % 16);

      // Multiplying by x^k puts k zeros below the coefficients, so {3, 5} by 2 is {0, 0, 3, 5}.
      Coeffs left(static_cast<std::size_t>(k), 0);
      left.insert(left.end(), s.begin(), s.end());
      left = trimmed(left);
      // The highest degree of 30 leaves room for the in-place left shift further down: degree 12
      // moved by 15 reaches 27.
      const Owned<PolyGF_8u> source = makePoly(field.get(), 30, s);
      const Owned<PolyGF_8u> shifted = makeCanaryPoly(field.get(), d + k);
      ASSERT_EQ(ruksPolyGFShlC_8u(source.get(), k, shifted.get()), StatusOk);
      EXPECT_EQ(coeffsOf(shifted.get()), left);
      ASSERT_EQ(ruksPolyGFShlC_8u(source.get(), k, source.get()), StatusOk);
      EXPECT_EQ(coeffsOf(source.get()), left);

      // With k > d no coefficient is left and s.begin() + k could lie past the end, so zero is
      // given directly; k = d keeps just the top coefficient.
      const Coeffs right = k > d ? Coeffs{0} : trimmed(Coeffs(s.begin() + k, s.end()));
      // source now holds its own left shift, so the right shifts start from a fresh copy of s.
      const Owned<PolyGF_8u> again = makePoly(field.get(), 30, s);
      // Even a zero result takes one slot, so the highest degree must not go below 0.
      const Owned<PolyGF_8u> dropped = makeCanaryPoly(field.get(), std::max(d - k, 0));
      ASSERT_EQ(ruksPolyGFShrC_8u(again.get(), k, dropped.get()), StatusOk);
      EXPECT_EQ(coeffsOf(dropped.get()), right);
      ASSERT_EQ(ruksPolyGFShrC_8u(again.get(), k, again.get()), StatusOk);
      EXPECT_EQ(coeffsOf(again.get()), right);
    }
  }
}

// Both directions check for null, then the tag, then a negative count, then room; the combined
// faults below pin each step of that order.
TEST(PolyGFShift, ChecksInOrder) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 4, {1, 2, 3});
  const Owned<PolyGF_8u> small = makeCanaryPoly(field.get(), 0, {6});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  const Coeffs before = recordBytes(small.get());
  for (auto* op : {&ruksPolyGFShlC_8u, &ruksPolyGFShrC_8u}) {
    EXPECT_EQ(op(nullptr, -1, notPoly), StatusNullPointer);
    EXPECT_EQ(op(notPoly, 1, nullptr), StatusNullPointer);
    EXPECT_EQ(op(notPoly, -1, small.get()), StatusContextMismatch);
    EXPECT_EQ(op(p.get(), -1, notPoly), StatusContextMismatch);
    EXPECT_EQ(op(p.get(), -1, small.get()), StatusNegativeShift);
    // With stored degree 2, shifting left by 1 needs four slots and shifting right by 1 needs two.
    // small has one, so the same expectation suits both routines.
    EXPECT_EQ(op(p.get(), 1, small.get()), StatusNoRoom);
  }
  EXPECT_EQ(recordBytes(small.get()), before);
}

// -------------------------------------------------------------- derivative

struct DeriveCase {
  const char* name;
  Coeffs source;
  // A source of stored degree d needs d slots, and a constant still needs one for its zero result.
  int32_t capacity;
  int32_t status;
  Coeffs result;
};

TEST(PolyGFDerive, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  // In {1, 2, 3, 4, 5}, 2 is added once, 3 twice, 4 three times and 5 four times, giving {2, 0, 4,
  // 0}, trimmed to {2, 0, 4}. Three slots would hold that, but room is judged from stored degree
  // 4, so capacity 3 is refused.
  const DeriveCase cases[] = {
      {"x^2 + x + 1", {1, 1, 1}, 3, StatusOk, {1}},
      {"x^2", {0, 0, 1}, 3, StatusOk, {0}},
      {"x^3", {0, 0, 0, 1}, 4, StatusOk, {0, 0, 1}},
      {"a constant", {5}, 1, StatusOk, {0}},
      {"degree 4 into capacity 4", {1, 2, 3, 4, 5}, 4, StatusOk, {2, 0, 4}},
      {"degree 4 into capacity 3", {1, 2, 3, 4, 5}, 3, StatusNoRoom, {}},
      {"x stored with degree 3", {0, 1, 0, 0}, 3, StatusOk, {1}},
  };
  for (const DeriveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> source = makePoly(field.get(), 8, c.source);
    const Owned<PolyGF_8u> result = makeCanaryPoly(field.get(), c.capacity - 1, {0});
    const Coeffs before = recordBytes(result.get());
    ASSERT_EQ(ruksPolyGFDerive_8u(source.get(), result.get()), c.status);
    if (c.status == StatusOk) {
      EXPECT_EQ(coeffsOf(result.get()), c.result);
    } else {
      EXPECT_EQ(recordBytes(result.get()), before);
    }
  }
}

TEST(PolyGFDerive, MatchesDefinitionOnRandomPolynomials) {
  Fields fields;
  std::mt19937 rng(kSeed + 2);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed + 2);
  for (const Owned<GFContext_8u>& field : fields.all) {
    for (int32_t trial = 0; trial < 200; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs s = randomCoeffs(rng, field->order, 12);
      const int32_t d = static_cast<int32_t>(s.size()) - 1;
      const Coeffs expected = refDerivative(s);
      const Owned<PolyGF_8u> source = makePoly(field.get(), 12, s);
      // The derivative's degree is at most d - 1, except that a constant's zero still needs slot
      // 0.
      const Owned<PolyGF_8u> derivative = makeCanaryPoly(field.get(), std::max(d - 1, 0));
      ASSERT_EQ(ruksPolyGFDerive_8u(source.get(), derivative.get()), StatusOk);
      EXPECT_EQ(coeffsOf(derivative.get()), expected);
      // In place, slot j - 1 receives what slot j held, so a slot has to be read before it is
      // overwritten.
      ASSERT_EQ(ruksPolyGFDerive_8u(source.get(), source.get()), StatusOk);
      EXPECT_EQ(coeffsOf(source.get()), expected);
    }
  }
}

// The order is null, then the tag, then room.
TEST(PolyGFDerive, ChecksInOrder) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 4, {1, 2, 3});
  const Owned<PolyGF_8u> small = makeCanaryPoly(field.get(), 0, {6});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  const Coeffs before = recordBytes(small.get());
  EXPECT_EQ(ruksPolyGFDerive_8u(nullptr, notPoly), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDerive_8u(notPoly, nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDerive_8u(notPoly, small.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFDerive_8u(p.get(), notPoly), StatusContextMismatch);
  // The derivative of stored degree 2 needs two slots, and small has one.
  EXPECT_EQ(ruksPolyGFDerive_8u(p.get(), small.get()), StatusNoRoom);
  EXPECT_EQ(recordBytes(small.get()), before);
}

// -------------------------------------------------------------- evaluation

struct ValueCase {
  const char* name;
  uint32_t fieldPoly;
  Coeffs p;
  // The low byte of this argument is the point, and that byte must be below the field's order.
  int32_t x;
  int32_t status;
  uint8_t value;
};

TEST(PolyGFValue, WorkedValues) {
  // In GF(256), {7, 3, 1} at 2 is 4 ^ 6 ^ 7 = 5, from 2 * 2 = 4 and 3 * 2 = 6. The eighth power of
  // 2 is 0x100, which reduces to 0x100 ^ 0x11D = 0x1D. In GF(16), 16 has low byte 16 and is
  // refused, while 0x10F has low byte 15 and gives 1 ^ 15 = 14.
  const ValueCase cases[] = {
      {"at 0, coefficient 0", 0x11D, {7, 3, 1}, 0, StatusOk, 7},
      {"at 1, XOR of the coefficients", 0x11D, {7, 3, 1}, 1, StatusOk, 7 ^ 3 ^ 1},
      {"x^2 + 3x + 7 at 2", 0x11D, {7, 3, 1}, 2, StatusOk, 4 ^ 6 ^ 7},
      {"only the point's low byte counts", 0x11D, {7, 3, 1}, 0x102, StatusOk, 4 ^ 6 ^ 7},
      {"x^8 at 2 wraps by the field polynomial", 0x11D, {0, 0, 0, 0, 0, 0, 0, 0, 1}, 2, StatusOk, 0x1D},
      {"a constant at any point", 0x11D, {9}, 0xFE, StatusOk, 9},
      {"zero top coefficients change nothing", 0x11D, {7, 3, 1, 0, 0}, 2, StatusOk, 4 ^ 6 ^ 7},
      {"point 0xFF in GF(256)", 0x11D, {0, 1}, 0xFF, StatusOk, 0xFF},
      {"point 16 outside GF(16)", 0x13, {1, 1}, 16, StatusOutOfRange, 0},
      {"point 0x10F is 15 in GF(16)", 0x13, {1, 1}, 0x10F, StatusOk, 14},
      {"point 2 outside GF(2)", 0x3, {1, 1}, 2, StatusOutOfRange, 0},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<GFContext_8u> field = makeField(c.fieldPoly);
    const Owned<PolyGF_8u> p = makePoly(field.get(), 8, c.p);
    uint8_t value = kCanary;
    ASSERT_EQ(ruksPolyGFValue_8u(p.get(), c.x, &value), c.status);
    // A refused call must not touch the output, so value still holds the canary and the table's 0
    // in those rows is not used.
    EXPECT_EQ(value, c.status == StatusOk ? c.value : kCanary);
  }
}

TEST(PolyGFValue, MatchesPowerSumOnRandomPolynomials) {
  Fields fields;
  std::mt19937 rng(kSeed + 3);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed + 3);
  for (const Owned<GFContext_8u>& field : fields.all) {
    const Reference ref{field.get()};
    for (int32_t trial = 0; trial < 100; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs s = randomCoeffs(rng, field->order, 12);
      const Owned<PolyGF_8u> p = makePoly(field.get(), 12, s);
      // Every element of the field serves as a point, so 100 trials over order 256 make 25,600
      // evaluations.
      for (uint32_t x = 0; x < field->order; ++x) {
        uint8_t value = 0;
        ASSERT_EQ(ruksPolyGFValue_8u(p.get(), static_cast<int32_t>(x), &value), StatusOk);
        ASSERT_EQ(value, ref.value(s, static_cast<uint8_t>(x))) << "x " << x;
      }
    }
  }
}

TEST(PolyGFValue, ChecksInOrder) {
  // GF(16) makes a range failure possible, since 99 is not below 16. In GF(256) every low byte is
  // an element and the last check could not be provoked.
  const Owned<GFContext_8u> field = makeField(0x13);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 4, {1, 2, 3});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  uint8_t value = kCanary;
  EXPECT_EQ(ruksPolyGFValue_8u(nullptr, 99, &value), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFValue_8u(notPoly, 1, nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFValue_8u(notPoly, 99, &value), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFValue_8u(p.get(), 99, &value), StatusOutOfRange);
  EXPECT_EQ(value, kCanary);
}

// Bytes that are not field elements, stored through the handed-out pointer,
// must stay inside the field's 2^m-entry tables (the sanitizer run catches a
// stray read of the small field's record).
TEST(PolyGFValue, StoredBytesBeyondTheFieldStayInsideTheTables) {
  // The elements of GF(8) are 0 to 7, so all five coefficients stored below lie outside the field.
  const Owned<GFContext_8u> field = makeField(0xB);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 4, {0xFF, 0x80, 0xF0, 0x0F, 0xFE});
  for (int32_t x = 0; x < 8; ++x) {
    uint8_t value = 0;
    // The status alone is checked, because field arithmetic defines no value for such
    // coefficients.
    EXPECT_EQ(ruksPolyGFValue_8u(p.get(), x, &value), StatusOk);
  }
}

// ------------------------------------------------------- internal routines

// The decoders run these routines in place on views of their own arrays;
// each must take what it needs from the input view before writing, since
// the result may be that very view.
TEST(PolyInternal, RoutinesWorkInPlaceOnOneView) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  uint8_t shortStorage[16] = {1, 2, 3};
  uint8_t longStorage[16] = {4, 5, 6, 7, 8};
  // The members are the storage, its 16 slots, the current degree and the field. This view is not
  // const because each routine sets the degree of its result.
  PolyView shorter{shortStorage, 16, 2, field.get()};
  const PolyView longer{longStorage, 16, 4, field.get()};

  // The result outgrows the view it replaces: 1 ^ 4, 2 ^ 5 and 3 ^ 6 give 5, 7, 5, and the 7 and 8
  // above them come from longer alone. Each later step starts from the result of the one before.
  polyAdd(shorter, longer, shorter);
  EXPECT_EQ(Coeffs(shortStorage, shortStorage + shorter.degree + 1), (Coeffs{5, 7, 5, 7, 8}));

  // Slot 0 lands on slot 2, which still holds a coefficient to be moved, so copying upwards from
  // the bottom would destroy input.
  polyShiftLeft(shorter, 2, shorter);
  EXPECT_EQ(Coeffs(shortStorage, shortStorage + shorter.degree + 1), (Coeffs{0, 0, 5, 7, 5, 7, 8}));

  // The opposite overlap: slot 3 lands on slot 0, and slots above the new degree may keep old
  // bytes, which is why the check reads degree + 1 slots.
  polyShiftRight(shorter, 3, shorter);
  EXPECT_EQ(Coeffs(shortStorage, shortStorage + shorter.degree + 1), (Coeffs{7, 5, 7, 8}));

  // From {7, 5, 7, 8}, 5 is added once, 7 twice and 8 three times, giving {5, 0, 8}.
  polyDerive(shorter, shorter);
  EXPECT_EQ(Coeffs(shortStorage, shortStorage + shorter.degree + 1), (Coeffs{5, 0, 8}));
  EXPECT_EQ(polyValue(shorter, 1), 5 ^ 8);

  uint8_t highStorage[16] = {1, 1, 1, 1, 9};
  PolyView higher{highStorage, 16, 4, field.get()};
  // Now the result is the longer operand: 1 ^ 5, 1 ^ 0 and 1 ^ 8 give 4, 1, 9, and the top
  // coefficients 1 and 9 must survive unchanged.
  polyAdd(higher, shorter, higher);
  EXPECT_EQ(Coeffs(highStorage, highStorage + higher.degree + 1), (Coeffs{4, 1, 9, 1, 9}));
}

}  // namespace
