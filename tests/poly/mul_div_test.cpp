/*
 * Tests multiplication, division and remainder of polynomials over fields GF(2^m), with
 * hand-worked cases, random trials and checks of refused calls. Coefficient lists, lowest power
 * first, are loaded into records, passed to the library, read back and compared with schoolbook
 * arithmetic from Reference or with refDivide. Output records are often sized to exactly the room
 * a call demands, so a changed room rule shows up as a wrong status. Where a refusal is expected,
 * record bytes are captured before the call and must be the same afterwards. The last test skips
 * the records and drives the internal routines on views of one shared buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "poly/poly.hpp"
#include "support/poly_reference.hpp"
#include "support/records.hpp"

namespace {

// Fixed so that a failing random trial can be repeated. The division test uses kSeed + 1 to draw a
// different sequence from the product test.
constexpr uint32_t kSeed = 20240604;

// Degree after zero top coefficients are dropped: {1, 1, 0, 0} gives 1. The zero polynomial trims
// to the single coefficient {0}, so it gives 0, the same as a nonzero constant, and callers must
// tell the two apart themselves.
int32_t normalisedDegree(const Coeffs& c) { return static_cast<int32_t>(trimmed(c).size()) - 1; }

// Expected result of one division. The lengths matter as well as the values, since the tests
// compare whole lists and a kept zero top coefficient makes two lists differ.
struct Division {
  Coeffs quotient;
  Coeffs remainder;
};

// Long division by the divisor's highest nonzero coefficient, with the
// library's conventions for the result's degrees: a quotient by a divisor of
// degree 1 or more keeps the full degree, one by a constant is normalised,
// and a dividend below the divisor is its own remainder as stored.
Division refDivide(const Reference& ref, const Coeffs& a, const Coeffs& bStored) {
  // Only the divisor is trimmed. The dividend keeps its stored length, which sets the length of
  // the quotient.
  const Coeffs b = trimmed(bStored);
  const std::size_t dA = a.size() - 1;
  const std::size_t dB = b.size() - 1;
  // Must come before the loop, which would otherwise divide by a zero leading coefficient.
  // Division by zero is defined here as quotient 0 and remainder 0, not as an error.
  if (b == Coeffs{0}) return {{0}, {0}};
  // Also guards the unsigned subtraction dA - dB below, which would wrap for a longer divisor.
  if (dB > dA) return {{0}, a};
  Coeffs rem = a;
  Coeffs q(dA - dB + 1, 0);
  // Runs j from dA - dB down to 0; testing before the decrement lets an unsigned index stop after
  // 0. For {1, 0, 1} by {1, 1}, j = 1 gives q[1] = 1 and leaves {1, 1, 0}, then j = 0 gives q[0] =
  // 1 and leaves all zeros, so the quotient is {1, 1}.
  for (std::size_t j = dA - dB + 1; j-- > 0;) {
    q[j] = ref.div(rem[j + dB], b[dB]);
    // XOR is subtraction in characteristic 2. At k = dB this clears rem[j + dB], so the next lower
    // j meets the new leading coefficient.
    for (std::size_t k = 0; k <= dB; ++k) rem[j + k] ^= ref.mul(q[j], b[k]);
  }
  // A constant divisor leaves no coefficients below dB, so the slice on the next line would be
  // empty; zero is written as {0} instead. {2, 4, 6, 0} by {2} gives {1, 2, 3}, without the top
  // zero.
  if (dB == 0) return {trimmed(q), {0}};
  // Everything from dB upwards has been cancelled by the loop, so the low dB coefficients are the
  // whole remainder.
  return {q, trimmed(Coeffs(rem.begin(), rem.begin() + static_cast<std::ptrdiff_t>(dB)))};
}

// ----------------------------------------------------------------- product

struct MulCase {
  const char* name;
  Coeffs a, b;
  // Counted in coefficient slots, one more than the maximum degree handed to makeCanaryPoly.
  int32_t capacity;
  int32_t status;
  // Left empty for refused calls, where it is not compared.
  Coeffs product;
};

// Room is needed for stored degree a + stored degree b + 1 slots, even if the product comes out
// shorter. Zero times a degree 5 factor needs 0 + 5 + 1 = 6 slots although the result is {0}, and
// {1, 0} squared needs 3 although the result is {1}. In the last case 2 * 0x80 = 0x100, which
// reduces by 0x11D to 0x1D, at x^(1 + 7) = x^8.
TEST(PolyGFMul, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const MulCase cases[] = {
      {"(x + 1)^2 in characteristic 2", {1, 1}, {1, 1}, 3, StatusOk, {1, 0, 1}},
      {"zero times degree 5, capacity 6", {0}, {1, 2, 3, 4, 5, 6}, 6, StatusOk, {0}},
      {"zero times degree 5, capacity 5", {0}, {1, 2, 3, 4, 5, 6}, 5, StatusNoRoom, {}},
      {"room judged from stored degrees", {1, 0}, {1, 0}, 2, StatusNoRoom, {}},
      {"zero top coefficients normalise away", {1, 0}, {1, 0}, 3, StatusOk, {1}},
      {"2x times 0x80 x^7 reduces in the field",
       {0, 2},
       {0, 0, 0, 0, 0, 0, 0, 0x80},
       9,
       StatusOk,
       {0, 0, 0, 0, 0, 0, 0, 0, 0x1D}},
  };
  for (const MulCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, c.a);
    const Owned<PolyGF_8u> b = makePoly(field.get(), 8, c.b);
    const Owned<PolyGF_8u> product = makeCanaryPoly(field.get(), c.capacity - 1, {0});
    // Taken before the call, because the refusal branch needs the old bytes to compare with.
    const Coeffs before = recordBytes(product.get());
    ASSERT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), product.get()), c.status);
    if (c.status == StatusOk) {
      EXPECT_EQ(coeffsOf(product.get()), c.product);
    } else {
      // A refused product must leave the output record as it was, with no partial result.
      EXPECT_EQ(recordBytes(product.get()), before);
    }
  }
}

TEST(PolyGFMul, MatchesSchoolbookOnRandomFactors) {
  Fields fields;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  for (const Owned<GFContext_8u>& field : fields.all) {
    const Reference ref{field.get()};
    for (int32_t trial = 0; trial < 200; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs a = randomCoeffs(rng, field->order, 12);
      const Coeffs b = randomCoeffs(rng, field->order, 12);
      const Owned<PolyGF_8u> pa = makePoly(field.get(), 12, a);
      const Owned<PolyGF_8u> pb = makePoly(field.get(), 12, b);
      // Exactly the slots the stored degrees call for.
      const Owned<PolyGF_8u> product =
          makeCanaryPoly(field.get(), static_cast<int32_t>(a.size() + b.size()) - 2);
      // With 3 and 4 stored coefficients the product record has maximum degree 3 + 4 - 2 = 5,
      // which is 6 slots and none to spare.
      ASSERT_EQ(ruksPolyGFMul_8u(pa.get(), pb.get(), product.get()), StatusOk);
      EXPECT_EQ(coeffsOf(product.get()), ref.product(a, b));
      // One record as both factors squares it.
      const Owned<PolyGF_8u> square = makeCanaryPoly(field.get(), 2 * static_cast<int32_t>(a.size() - 1));
      ASSERT_EQ(ruksPolyGFMul_8u(pa.get(), pa.get(), square.get()), StatusOk);
      EXPECT_EQ(coeffsOf(square.get()), ref.product(a, a));
    }
  }
}

// The statuses pin the order: null pointers first, then record tags, then aliasing or room.
// Several calls break two rules at once so that the reported status shows which check ran first.
TEST(PolyGFMul, ChecksInOrderAndRefusesAProductThatIsAFactor) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> a = makeCanaryPoly(field.get(), 4, {1, 2, 3});
  const Owned<PolyGF_8u> b = makeCanaryPoly(field.get(), 4, {4, 5});
  // Two slots, while a * b has stored degree 2 + 1 = 3 and needs four.
  const Owned<PolyGF_8u> small = makeCanaryPoly(field.get(), 1, {6});
  // A real field record passed as a polynomial: the pointer is not null, so only the check of the
  // record's kind can refuse it.
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  const Coeffs beforeA = recordBytes(a.get());
  const Coeffs beforeB = recordBytes(b.get());
  const Coeffs beforeSmall = recordBytes(small.get());
  EXPECT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), nullptr), StatusNullPointer);
  // The null factor comes with a wrongly tagged one, here and in the swapped call below, so all
  // pointers must be checked before any tag is compared.
  EXPECT_EQ(ruksPolyGFMul_8u(nullptr, notPoly, a.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFMul_8u(notPoly, nullptr, a.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFMul_8u(notPoly, b.get(), a.get()), StatusContextMismatch);
  // The product is also the first factor here, so the mismatch must be reported ahead of the
  // aliasing.
  EXPECT_EQ(ruksPolyGFMul_8u(a.get(), notPoly, a.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), notPoly), StatusContextMismatch);
  // a has room for a * b, so only the aliasing refuses these.
  EXPECT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), a.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFMul_8u(b.get(), a.get(), a.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFMul_8u(small.get(), small.get(), small.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), small.get()), StatusNoRoom);
  EXPECT_EQ(recordBytes(a.get()), beforeA);
  EXPECT_EQ(recordBytes(b.get()), beforeB);
  EXPECT_EQ(recordBytes(small.get()), beforeSmall);
}

// ---------------------------------------------------------------- division

struct DivCase {
  const char* name;
  Coeffs a, b;
  // Division needs max(dA - dB, 0) + 1 quotient slots and dB + 1 remainder slots, where dA is the
  // dividend's stored degree and dB the divisor's normalised degree.
  int32_t quotientCapacity;
  int32_t remainderCapacity;
  int32_t divStatus;
  // Separate from divStatus because Mod has no quotient: a quotient that is too small fails Div
  // while Mod still succeeds.
  int32_t modStatus;
  // Expected results where they are worked out by hand; empty when the
  // reference alone decides.
  Coeffs quotient;
  Coeffs remainder;
};

TEST(PolyGFDiv, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Coeffs degree5 = {1, 2, 3, 4, 5, 6};
  // Degree 5 by degree 2 needs 5 - 2 + 1 = 4 quotient slots and 3 remainder slots; 2 remainder
  // slots are refused even though the remainder has degree 1 at most. The divisor {1, 1, 0, 0}
  // counts as degree 1, so it needs 5 quotient slots, where its stored degree 3 would ask for only
  // 3. A zero divisor counts as degree 0, so {1, 2, 3} by {0} still needs 3 quotient slots.
  const DivCase cases[] = {
      {"x^2 + 1 by x + 1", {1, 0, 1}, {1, 1}, 2, 2, StatusOk, StatusOk, {1, 1}, {0}},
      {"dividend below the divisor", {3, 5}, {1, 2, 3, 4}, 1, 4, StatusOk, StatusOk, {0}, {3, 5}},
      {"remainder keeps the dividend's stored degree",
       {3, 5, 0},
       {1, 2, 3, 4},
       1,
       4,
       StatusOk,
       StatusOk,
       {0},
       {3, 5, 0}},
      {"constant divisor", {2, 4, 6, 0}, {2}, 4, 1, StatusOk, StatusOk, {1, 2, 3}, {0}},
      {"zero divisor", {1, 2, 3}, {0}, 3, 1, StatusOk, StatusOk, {0}, {0}},
      {"zero divisor still needs quotient room", {1, 2, 3}, {0}, 2, 1, StatusNoRoom, StatusOk, {}, {0}},
      {"degree 5 by 2, quotient capacity 3", degree5, {1, 2, 3}, 3, 3, StatusNoRoom, StatusOk, {}, {}},
      {"degree 5 by 2, quotient capacity 4", degree5, {1, 2, 3}, 4, 3, StatusOk, StatusOk, {}, {}},
      {"remainder capacity equal to the divisor's degree",
       degree5,
       {1, 2, 3},
       4,
       2,
       StatusNoRoom,
       StatusNoRoom,
       {},
       {}},
      {"quotient keeps a zero top digit", {1, 2, 3, 4, 5, 0}, {1, 1}, 5, 2, StatusOk, StatusOk, {}, {}},
      // A divisor whose stored top coefficient is zero is divided by in its
      // normalised form, and room is judged from that form.
      {"divisor normalising to degree 1", degree5, {1, 1, 0, 0}, 5, 2, StatusOk, StatusOk, {}, {}},
      {"divisor normalising to degree 1, quotient capacity 4",
       degree5,
       {1, 1, 0, 0},
       4,
       2,
       StatusNoRoom,
       StatusOk,
       {},
       {}},
      {"divisor normalising to degree 1, remainder capacity 1",
       degree5,
       {1, 1, 0, 0},
       5,
       1,
       StatusNoRoom,
       StatusNoRoom,
       {},
       {}},
      {"divisor normalising to a constant", {2, 4, 6}, {2, 0}, 3, 1, StatusOk, StatusOk, {1, 2, 3}, {0}},
      {"divisor normalising to zero", {1, 2, 3}, {0, 0, 0}, 3, 1, StatusOk, StatusOk, {0}, {0}},
      {"divisor normalising above the dividend",
       {3, 5},
       {1, 2, 3, 0, 0},
       1,
       3,
       StatusOk,
       StatusOk,
       {0},
       {3, 5}},
  };
  const Reference ref{field.get()};
  for (const DivCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, c.a);
    const Owned<PolyGF_8u> b = makePoly(field.get(), 8, c.b);
    const Owned<PolyGF_8u> q = makeCanaryPoly(field.get(), c.quotientCapacity - 1, {0});
    const Owned<PolyGF_8u> r = makeCanaryPoly(field.get(), c.remainderCapacity - 1, {0});
    // Mod gets its own output, so it cannot pass by finding the remainder Div left in r.
    const Owned<PolyGF_8u> m = makeCanaryPoly(field.get(), c.remainderCapacity - 1, {0});
    const Coeffs beforeQ = recordBytes(q.get());
    const Coeffs beforeR = recordBytes(r.get());
    const Coeffs beforeM = recordBytes(m.get());
    // Computed for refused cases too, but read only where a call succeeds.
    const Division expected = refDivide(ref, c.a, c.b);

    ASSERT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), r.get()), c.divStatus);
    if (c.divStatus == StatusOk) {
      if (!c.quotient.empty()) {
        EXPECT_EQ(coeffsOf(q.get()), c.quotient);
      }
      if (!c.remainder.empty()) {
        EXPECT_EQ(coeffsOf(r.get()), c.remainder);
      }
      // Runs for every successful case, so hand-worked rows are checked twice: against the table
      // and against refDivide.
      EXPECT_EQ(coeffsOf(q.get()), expected.quotient);
      EXPECT_EQ(coeffsOf(r.get()), expected.remainder);
    } else {
      EXPECT_EQ(recordBytes(q.get()), beforeQ);
      EXPECT_EQ(recordBytes(r.get()), beforeR);
    }

    ASSERT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), m.get()), c.modStatus);
    if (c.modStatus == StatusOk) {
      if (!c.remainder.empty()) {
        EXPECT_EQ(coeffsOf(m.get()), c.remainder);
      }
      EXPECT_EQ(coeffsOf(m.get()), expected.remainder);
    } else {
      EXPECT_EQ(recordBytes(m.get()), beforeM);
    }
  }
}

TEST(PolyGFDiv, QuotientTimesDivisorPlusRemainderIsTheDividend) {
  Fields fields;
  std::mt19937 rng(kSeed + 1);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1);
  for (const Owned<GFContext_8u>& field : fields.all) {
    const Reference ref{field.get()};
    for (int32_t trial = 0; trial < 300; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      const Coeffs a = randomCoeffs(rng, field->order, 16);
      const Coeffs b = randomCoeffs(rng, field->order, 8);
      const int32_t dA = static_cast<int32_t>(a.size()) - 1;
      // The normalised degree, since the library judges room from it; the stored degree could ask
      // for a larger remainder and a smaller quotient.
      const int32_t dB = normalisedDegree(b);
      const Owned<PolyGF_8u> pa = makePoly(field.get(), 16, a);
      const Owned<PolyGF_8u> pb = makePoly(field.get(), 8, b);
      // Exactly the room the checks ask for.
      const Owned<PolyGF_8u> q = makeCanaryPoly(field.get(), std::max(dA - dB, 0));
      const Owned<PolyGF_8u> r = makeCanaryPoly(field.get(), dB);
      const Owned<PolyGF_8u> m = makeCanaryPoly(field.get(), dB);
      ASSERT_EQ(ruksPolyGFDiv_8u(pa.get(), pb.get(), q.get(), r.get()), StatusOk);
      ASSERT_EQ(ruksPolyGFMod_8u(pa.get(), pb.get(), m.get()), StatusOk);

      const Coeffs quotient = coeffsOf(q.get());
      const Coeffs remainder = coeffsOf(r.get());
      EXPECT_EQ(coeffsOf(m.get()), remainder);
      // The identity below cannot hold here: 0 * b + 0 is zero whatever the dividend was. The
      // convention is checked instead and the rest of the trial is skipped.
      if (trimmed(b) == Coeffs{0}) {
        EXPECT_EQ(quotient, Coeffs{0});
        EXPECT_EQ(remainder, Coeffs{0});
        continue;
      }
      // Compared with the trimmed dividend, because a may be stored with zero top coefficients
      // that the sum does not keep.
      EXPECT_EQ(Reference::sum(ref.product(quotient, b), remainder), trimmed(a));
      // A constant divisor needs its own check: a zero remainder has normalised degree 0, which is
      // not below dB = 0.
      if (dB == 0) {
        EXPECT_EQ(remainder, Coeffs{0});
      } else {
        EXPECT_LT(normalisedDegree(remainder), dB);
      }
      // The identity and the degree bound fix the values only; this comparison also fixes the
      // stored lengths, such as a zero top coefficient kept in the quotient.
      const Division expected = refDivide(ref, a, b);
      EXPECT_EQ(quotient, expected.quotient);
      EXPECT_EQ(remainder, expected.remainder);
    }
  }
}

TEST(PolyGFDiv, ChecksInOrderAndRefusesOutputsThatAreOperands) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  // Every record has room for every result below, so only aliasing refuses.
  const Owned<PolyGF_8u> a = makeCanaryPoly(field.get(), 8, {1, 2, 3, 4});
  const Owned<PolyGF_8u> b = makeCanaryPoly(field.get(), 8, {5, 6});
  const Owned<PolyGF_8u> q = makeCanaryPoly(field.get(), 8, {7});
  const Owned<PolyGF_8u> r = makeCanaryPoly(field.get(), 8, {8});
  const Owned<PolyGF_8u> tiny = makeCanaryPoly(field.get(), 0, {9});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  // Filled in the same record order as the loop at the end of the test, which matches them up by
  // index.
  std::vector<Coeffs> before;
  for (const PolyGF_8u* p : {a.get(), b.get(), q.get(), r.get(), tiny.get()})
    before.push_back(recordBytes(p));

  EXPECT_EQ(ruksPolyGFDiv_8u(nullptr, notPoly, q.get(), r.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), nullptr, q.get(), r.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), nullptr, r.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFDiv_8u(notPoly, b.get(), a.get(), r.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), notPoly, q.get(), r.get()), StatusContextMismatch);
  // The remainder is also the dividend here, so the quotient's tag must be checked before
  // aliasing.
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), notPoly, a.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), notPoly), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), a.get(), r.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), b.get(), r.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), a.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), b.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), q.get()), StatusBadArgument);
  // One slot is too few for the three-slot quotient, so this also shows that aliasing is judged
  // before room.
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), tiny.get(), tiny.get()), StatusBadArgument);
  // The quotient needs 3 - 1 + 1 = 3 slots and tiny has one. The next call fails on the remainder,
  // which needs two.
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), tiny.get(), r.get()), StatusNoRoom);
  EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), tiny.get()), StatusNoRoom);

  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFMod_8u(nullptr, notPoly, r.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFMod_8u(notPoly, nullptr, r.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFMod_8u(notPoly, b.get(), a.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), notPoly, r.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), notPoly), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), a.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), b.get()), StatusBadArgument);
  EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), tiny.get()), StatusNoRoom);

  std::size_t i = 0;
  for (const PolyGF_8u* p : {a.get(), b.get(), q.get(), r.get(), tiny.get()}) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    // No refused call above may have changed any of the five records, operands included.
    EXPECT_EQ(recordBytes(p), before[i++]);
  }
}

// The ban on aliasing covers outputs only. The two operands may share a record, and a nonzero
// polynomial divided by itself gives 1 with remainder 0.
TEST(PolyGFDiv, DividendMayAlsoBeTheDivisor) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> a = makePoly(field.get(), 4, {7, 0, 3, 9});
  const Owned<PolyGF_8u> q = makePoly(field.get(), 4);
  const Owned<PolyGF_8u> r = makePoly(field.get(), 4);
  ASSERT_EQ(ruksPolyGFDiv_8u(a.get(), a.get(), q.get(), r.get()), StatusOk);
  EXPECT_EQ(coeffsOf(q.get()), Coeffs{1});
  EXPECT_EQ(coeffsOf(r.get()), Coeffs{0});
}

// Bytes that are not field elements, stored through the handed-out pointer,
// must stay inside the field's 2^m-entry tables (the sanitizer run catches a
// stray read of the small field's record). The divisor's top byte 0x08 is
// not zero, yet masks to the zero element of GF(8).
TEST(PolyGFDiv, StoredBytesBeyondTheFieldStayInsideTheTables) {
  // GF(2) and GF(8), whose elements fill only the low one or three bits of a byte.
  for (uint32_t bits : {0x3u, 0xBu}) {
    SCOPED_TRACE(testing::Message() << "field 0x" << std::hex << bits);
    const Owned<GFContext_8u> field = makeField(bits);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, {0xFF, 0x80, 0xF0, 0x0F, 0xFE, 0x13});
    // 0xFF keeps nonzero low bits in both fields, while 0x10 is a nonzero byte whose low bits are
    // zero in both. Only the status is checked for these inputs, not the coefficients.
    for (const Coeffs& divisor : {Coeffs{0xF7, 0x08}, Coeffs{0xFF}, Coeffs{0x10}, Coeffs{0x33, 0xC1, 0xFF}}) {
      const Owned<PolyGF_8u> b = makePoly(field.get(), 8, divisor);
      const Owned<PolyGF_8u> q = makePoly(field.get(), 8);
      const Owned<PolyGF_8u> r = makePoly(field.get(), 8);
      const Owned<PolyGF_8u> product = makePoly(field.get(), 16);
      EXPECT_EQ(ruksPolyGFDiv_8u(a.get(), b.get(), q.get(), r.get()), StatusOk);
      EXPECT_EQ(ruksPolyGFMod_8u(a.get(), b.get(), r.get()), StatusOk);
      EXPECT_EQ(ruksPolyGFMul_8u(a.get(), b.get(), product.get()), StatusOk);
    }
  }
}

// ------------------------------------------------------- internal routines

// The decoders divide views that lie side by side in one scratch buffer,
// with and without a quotient.
TEST(PolyInternal, DivisionOnViewsOfOneBuffer) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Reference ref{field.get()};
  const Coeffs a = {9, 8, 7, 6, 5, 4, 3};
  const Coeffs b = {3, 2, 1};
  // Laid out without gaps: dividend 0 to 7, divisor 8 to 11, quotient 12 to 16, the two remainders
  // 17 to 19 and 20 to 22, product 23 to 31. A view that grows must move the ones after it.
  uint8_t scratch[32] = {};
  std::copy(a.begin(), a.end(), scratch);
  std::copy(b.begin(), b.end(), scratch + 8);
  const PolyView dividend{scratch, 8, 6, field.get()};
  const PolyView divisor{scratch + 8, 4, 2, field.get()};
  // Five slots is the exact need, 6 - 2 + 1. The output views start at degree 0, and polyDivide
  // sets the degree that is read back below.
  PolyView quotient{scratch + 12, 5, 0, field.get()};
  PolyView remainder{scratch + 17, 3, 0, field.get()};
  PolyView remainderOnly{scratch + 20, 3, 0, field.get()};

  polyDivide(dividend, divisor, &quotient, remainder);
  // A null quotient asks for the remainder alone, which must equal the one from the full division.
  polyDivide(dividend, divisor, nullptr, remainderOnly);
  const Division expected = refDivide(ref, a, b);
  EXPECT_EQ(Coeffs(quotient.coeffs, quotient.coeffs + quotient.degree + 1), expected.quotient);
  EXPECT_EQ(Coeffs(remainder.coeffs, remainder.coeffs + remainder.degree + 1), expected.remainder);
  EXPECT_EQ(Coeffs(remainderOnly.coeffs, remainderOnly.coeffs + remainderOnly.degree + 1),
            expected.remainder);
  // The dividend must survive both divisions, since the second call reads it again.
  EXPECT_EQ(Coeffs(scratch, scratch + 7), a);

  PolyView product{scratch + 23, 9, 0, field.get()};
  // Feeds the computed quotient straight back in as a factor: degree 4 + 2 = 6 needs 7 of the 9
  // slots.
  polyMul(quotient, divisor, product);
  EXPECT_EQ(Coeffs(product.coeffs, product.coeffs + product.degree + 1), ref.product(expected.quotient, b));
}

}  // namespace
