/*
 * Checks the greatest common divisor of two polynomials and the search for a polynomial's nonzero
 * roots over binary fields. Worked tables fix the values, the room rules and the cap on the number
 * of roots. Random tests compare with a separate reference and, for the gcd in small fields, with
 * every monic divisor up to a set degree. Operands are sometimes padded with zero top
 * coefficients, so that stored and true degree differ. Further tests cover the size limit, results
 * written over operands, the order of argument checks, and stored bytes that are not field
 * elements.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "poly/poly.hpp"
#include "support/canary.hpp"
#include "support/poly_reference.hpp"
#include "support/records.hpp"

namespace {

constexpr uint32_t kSeed = 20240605;

// Appends zero top coefficients one time in three, so that the stored
// degree is not normalised.
Coeffs padded(std::mt19937& rng, Coeffs c) {
  // One to three zeros are added, which raises the stored degree and leaves the polynomial's value
  // as it was.
  if (rng() % 3 == 0) c.resize(c.size() + 1 + rng() % 3, 0);
  return c;
}

// Every monic polynomial of degree 1 .. maxDegree over a field of the given
// order.
std::vector<Coeffs> monicPolynomials(uint32_t order, int32_t maxDegree) {
  // With maxDegree 0 the loop does not run and the list stays empty, which the gcd test relies on
  // for its large fields. Otherwise order must be below 256, because a coefficient is a byte and
  // could not count up to 256.
  std::vector<Coeffs> all;
  for (int32_t d = 1; d <= maxDegree; ++d) {
    Coeffs p(static_cast<std::size_t>(d) + 1, 0);
    p.back() = 1;
    // The d low coefficients count like the digits of a number in base order, lowest first, while
    // the top one stays 1. Over GF(2) with d = 2 this gives {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1,
    // 1, 1}.
    for (;;) {
      all.push_back(p);
      int32_t i = 0;
      while (i < d && ++p[static_cast<std::size_t>(i)] == order) p[static_cast<std::size_t>(i++)] = 0;
      // The carry has run through all d digits, so the count is back at zero and this degree is
      // complete.
      if (i == d) break;
    }
  }
  return all;
}

// --------------------------------------------------- greatest common divisor

struct GcdCase {
  const char* name;
  Coeffs a, b;
  int32_t capacity;
  int32_t status;
  Coeffs gcd;
};

TEST(PolyGFGCD, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  // With two nonzero operands, room follows the lower stored degree: {1, 1, 0, 0} and {1, 0, 1, 0}
  // need four slots although their gcd x + 1 takes two. With a zero operand, the normalised length
  // of the other also has to fit, so {1, 2, 3, 0} needs three. The gcd is not made monic: {2, 2}
  // stays {2, 2}.
  const GcdCase cases[] = {
      {"x^2 + 1 and x + 1", {1, 0, 1}, {1, 1}, 2, StatusOk, {1, 1}},
      {"the leading coefficient is kept", {2, 2}, {1, 0, 1}, 2, StatusOk, {2, 2}},
      {"a polynomial and a constant", {1, 2, 3}, {5}, 1, StatusOk, {5}},
      {"a constant and a polynomial", {5}, {1, 2, 3}, 1, StatusOk, {5}},
      {"f and zero give f normalised", {1, 2, 3, 0}, {0}, 3, StatusOk, {1, 2, 3}},
      {"zero and f give f", {0}, {1, 2, 3}, 3, StatusOk, {1, 2, 3}},
      {"zero and zero", {0}, {0}, 1, StatusOk, {0}},
      {"f and f", {1, 2, 3}, {1, 2, 3}, 3, StatusOk, {1, 2, 3}},
      {"stored degrees 5 and 3, capacity 3", {1, 2, 3, 4, 5, 6}, {1, 1, 0, 1}, 3, StatusNoRoom, {}},
      {"stored degrees 5 and 3, capacity 4", {0, 1, 1, 0, 1, 1}, {0, 1, 0, 1}, 4, StatusOk, {0, 1, 0, 1}},
      {"room judged from the lower stored degree", {1, 1, 0, 0}, {1, 0, 1, 0}, 3, StatusNoRoom, {}},
      // With one operand zero the other is the answer, and must fit.
      {"f and zero, f one slot too long", {1, 2, 3, 0}, {0}, 2, StatusNoRoom, {}},
      {"zero and f, f one slot too long", {0}, {1, 2, 3}, 2, StatusNoRoom, {}},
      {"zero stored high and f", {0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6}, 6, StatusOk, {1, 2, 3, 4, 5, 6}},
      {"zero and f stored high", {0}, {1, 2, 3, 4, 5, 6, 0, 0}, 6, StatusOk, {1, 2, 3, 4, 5, 6}},
  };
  for (const GcdCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, c.a);
    const Owned<PolyGF_8u> b = makePoly(field.get(), 8, c.b);
    const Owned<PolyGF_8u> gcd = makeCanaryPoly(field.get(), c.capacity - 1, {0});
    const Coeffs before = recordBytes(gcd.get());
    ASSERT_EQ(ruksPolyGFGCD_8u(a.get(), b.get(), gcd.get()), c.status);
    if (c.status == StatusOk) {
      EXPECT_EQ(coeffsOf(gcd.get()), c.gcd);
    } else {
      EXPECT_EQ(recordBytes(gcd.get()), before);
    }
  }
}

// The working polynomials hold degree 255; an operand beyond that is
// refused, whatever its stored degree, and one within it is accepted.
TEST(PolyGFGCD, OperandsUpToNormalisedDegree255) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Reference ref{field.get()};
  struct Case {
    int32_t storedDegree;
    int32_t normalisedDegree;
    int32_t status;
  };
  for (const Case& c : {Case{255, 255, StatusOk}, Case{256, 256, StatusNoRoom}, Case{299, 255, StatusOk},
                        Case{299, 256, StatusNoRoom}}) {
    SCOPED_TRACE(testing::Message() << "stored " << c.storedDegree << " normalised " << c.normalisedDegree);
    // (x + 1)^2 times x^(n - 2) + 1, so that the gcd with x^2 + 1 has
    // degree 2 and takes several passes.
    Coeffs big(static_cast<std::size_t>(c.storedDegree) + 1, 0);
    // The cofactor has n - 1 slots and so degree n - 2; times x^2 + 1 it reaches degree n, for
    // example 253 + 2 = 255.
    Coeffs cofactor(static_cast<std::size_t>(c.normalisedDegree) - 1, 0);
    cofactor[0] = 1;
    cofactor.back() = 1;
    const Coeffs value = ref.product({1, 0, 1}, cofactor);
    // The slots above the product stay zero, so stored degree 299 with normalised degree 255
    // carries 44 zero top coefficients.
    std::copy(value.begin(), value.end(), big.begin());
    const Owned<PolyGF_8u> a = makePoly(field.get(), 300, big);
    const Owned<PolyGF_8u> b = makePoly(field.get(), 4, {1, 0, 1});
    const Owned<PolyGF_8u> gcd = makeCanaryPoly(field.get(), 4, {0});
    const Coeffs before = recordBytes(gcd.get());
    // The limit must hold for either operand, so each case runs in both orders. In refused cases
    // neither call may write, which lets one snapshot serve both.
    for (bool swapped : {false, true}) {
      SCOPED_TRACE(swapped ? "big operand second" : "big operand first");
      const int32_t status = swapped ? ruksPolyGFGCD_8u(b.get(), a.get(), gcd.get())
                                     : ruksPolyGFGCD_8u(a.get(), b.get(), gcd.get());
      ASSERT_EQ(status, c.status);
      if (c.status == StatusOk) {
        // A gcd is fixed only up to a nonzero factor, so it is scaled to leading coefficient 1
        // before comparing.
        EXPECT_EQ(ref.monic(coeffsOf(gcd.get())), (Coeffs{1, 0, 1}));
      } else {
        EXPECT_EQ(recordBytes(gcd.get()), before);
      }
    }
  }
}

TEST(PolyGFGCD, DividesBothAndIsDividedByEveryCommonDivisor) {
  struct FieldCase {
    uint32_t polyBits;
    int32_t bruteForceDegree;  // 0: the field is too large to enumerate
  };
  // The degree limits keep the enumeration small: 2 + 4 + ... + 64 = 126 divisors over GF(2), 8 +
  // 64 + 512 = 584 over GF(8) and 16 + 256 = 272 over GF(16).
  const FieldCase fieldCases[] = {{0x3, 6}, {0xB, 3}, {0x13, 2}, {0x11D, 0}, {0x11B, 0}};
  std::mt19937 rng(kSeed);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  for (const FieldCase& fc : fieldCases) {
    const Owned<GFContext_8u> field = makeField(fc.polyBits);
    const Reference ref{field.get()};
    const std::vector<Coeffs> candidates = monicPolynomials(field->order, fc.bruteForceDegree);
    for (int32_t trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      // A common factor makes the gcd nontrivial more often than chance.
      const Coeffs common = randomCoeffsOfDegree(rng, field->order, static_cast<int32_t>(rng() % 4));
      const Coeffs a = padded(
          rng, ref.product(common, randomCoeffsOfDegree(rng, field->order, static_cast<int32_t>(rng() % 5))));
      const Coeffs b = padded(
          rng, ref.product(common, randomCoeffsOfDegree(rng, field->order, static_cast<int32_t>(rng() % 5))));

      const Owned<PolyGF_8u> pa = makePoly(field.get(), 20, a);
      const Owned<PolyGF_8u> pb = makePoly(field.get(), 20, b);
      const Owned<PolyGF_8u> result = makeCanaryPoly(field.get(), 20);
      ASSERT_EQ(ruksPolyGFGCD_8u(pa.get(), pb.get(), result.get()), StatusOk);
      const Coeffs gcd = coeffsOf(result.get());
      EXPECT_EQ(gcd, trimmed(gcd));
      // Zero is the gcd of two zeros and divides no other polynomial, so the divisibility checks
      // below do not apply.
      if (isZero(a) && isZero(b)) {
        EXPECT_EQ(gcd, Coeffs{0});
        continue;
      }
      EXPECT_FALSE(isZero(gcd));
      EXPECT_TRUE(ref.divides(gcd, a));
      EXPECT_TRUE(ref.divides(gcd, b));
      EXPECT_EQ(ref.monic(gcd), ref.monicGcd(a, b));
      // Checks the defining property without the reference gcd. Monic candidates are enough, since
      // a nonzero factor does not change what a polynomial divides.
      for (const Coeffs& d : candidates) {
        if (ref.divides(d, a) && ref.divides(d, b)) {
          ASSERT_TRUE(ref.divides(d, gcd)) << "a common divisor of degree " << d.size() - 1;
        }
      }

      // The result may be either operand.
      ASSERT_EQ(ruksPolyGFGCD_8u(pa.get(), pb.get(), pa.get()), StatusOk);
      // Compared without scaling, so working in place must give the very same leading coefficient
      // as writing to a separate record.
      EXPECT_EQ(coeffsOf(pa.get()), gcd);
      // pa now holds the gcd, so the first operand is built again before pb is overwritten in
      // turn.
      const Owned<PolyGF_8u> again = makePoly(field.get(), 20, a);
      ASSERT_EQ(ruksPolyGFGCD_8u(again.get(), pb.get(), pb.get()), StatusOk);
      EXPECT_EQ(coeffsOf(pb.get()), gcd);
    }
  }
}

// The gcd of f with itself is f, so the one visible change is that the zero top coefficient goes
// and the stored degree drops from 5 to 4.
TEST(PolyGFGCD, OneRecordAsBothOperandsAndResult) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 6, {3, 1, 4, 1, 5, 0});
  ASSERT_EQ(ruksPolyGFGCD_8u(p.get(), p.get(), p.get()), StatusOk);
  EXPECT_EQ(coeffsOf(p.get()), (Coeffs{3, 1, 4, 1, 5}));
}

// The order is null, then the tag, then room; the calls with a wrong tag in an operand also have a
// result too small, and the tag wins.
TEST(PolyGFGCD, ChecksInOrder) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> a = makePoly(field.get(), 4, {1, 2, 3});
  const Owned<PolyGF_8u> tiny = makeCanaryPoly(field.get(), 0, {6});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  const Coeffs before = recordBytes(tiny.get());
  EXPECT_EQ(ruksPolyGFGCD_8u(nullptr, notPoly, tiny.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), nullptr, tiny.get()), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), a.get(), nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFGCD_8u(notPoly, a.get(), tiny.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), notPoly, tiny.get()), StatusContextMismatch);
  EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), a.get(), notPoly), StatusContextMismatch);
  // Stored degree 2 on both sides asks for three slots, and tiny has one.
  EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), a.get(), tiny.get()), StatusNoRoom);
  EXPECT_EQ(recordBytes(tiny.get()), before);
}

// ------------------------------------------------------------------- roots

struct RootsCase {
  const char* name;
  Coeffs p;
  Coeffs roots;
};

TEST(PolyGFRoots, WorkedValues) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Reference ref{field.get()};
  // Minus equals plus here, so x + 3 has root 3. Roots come in increasing order, each once however
  // often its factor repeats, and at most as many as the stored degree. The zero polynomial
  // vanishes everywhere, so stored degree 2 gives the first two elements tried, 1 and 2, and
  // stored degree 0 gives none.
  const RootsCase cases[] = {
      {"x: 0 is never tried", {0, 1}, {}},
      {"x + 1", {1, 1}, {1}},
      {"x^2 + 1 = (x + 1)^2, reported once", {1, 0, 1}, {1}},
      {"(x + 3)(x + 7) in increasing order", ref.product({7, 1}, {3, 1}), {3, 7}},
      {"(x + 0xC8)(x + 0x11)", ref.product({0xC8, 1}, {0x11, 1}), {0x11, 0xC8}},
      {"a constant", {5}, {}},
      {"the zero polynomial", {0}, {}},
      {"zero stored with degree 2 stops after two", {0, 0, 0}, {1, 2}},
  };
  for (const RootsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Owned<PolyGF_8u> p = makePoly(field.get(), 8, c.p);
    Coeffs roots(256, kCanary);
    // Starts at -1, which no successful search returns, so a count left unwritten is noticed.
    int32_t count = -1;
    ASSERT_EQ(ruksPolyGFRoots_8u(p.get(), roots.data(), &count), StatusOk);
    ASSERT_EQ(count, static_cast<int32_t>(c.roots.size()));
    EXPECT_EQ(Coeffs(roots.begin(), roots.begin() + count), c.roots);
    // Slots past count must keep the canary, so a caller need not provide more room than the roots
    // reported.
    EXPECT_TRUE(std::all_of(roots.begin() + count, roots.end(), [](uint8_t b) { return b == kCanary; }));
  }
}

TEST(PolyGFRoots, ExactlyTheNonzeroZerosOfTheValue) {
  std::mt19937 rng(kSeed + 1);
  SCOPED_TRACE(testing::Message() << "seed " << kSeed + 1);
  for (uint32_t bits : kFieldPolys) {
    const Owned<GFContext_8u> field = makeField(bits);
    const Reference ref{field.get()};
    for (int32_t trial = 0; trial < 60; ++trial) {
      SCOPED_TRACE(testing::Message() << "order " << field->order << " trial " << trial);
      // Linear factors give roots, some repeated; the last factor may have
      // none.
      Coeffs p = randomCoeffsOfDegree(rng, field->order, static_cast<int32_t>(rng() % 3));
      // Up to five factors x + r are multiplied in. r may be 0, and that root must not be
      // reported.
      const int32_t linear = static_cast<int32_t>(rng() % 6);
      for (int32_t i = 0; i < linear; ++i)
        p = ref.product(p, {static_cast<uint8_t>(rng() % field->order), 1});
      p = padded(rng, p);
      // Taken after padding, because the cap on roots uses the stored degree.
      const int32_t degree = static_cast<int32_t>(p.size()) - 1;

      Coeffs expected;
      for (uint32_t x = 1; x < field->order; ++x) {
        if (ref.value(p, static_cast<uint8_t>(x)) == 0) expected.push_back(static_cast<uint8_t>(x));
      }
      // A nonzero polynomial of degree d has at most d roots, so this can only shorten the list of
      // the zero polynomial, at which every x counts as a root.
      if (static_cast<int32_t>(expected.size()) > degree) expected.resize(static_cast<std::size_t>(degree));

      const Owned<PolyGF_8u> poly = makePoly(field.get(), 20, p);
      Coeffs roots(256, kCanary);
      int32_t count = -1;
      ASSERT_EQ(ruksPolyGFRoots_8u(poly.get(), roots.data(), &count), StatusOk);
      ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
      EXPECT_EQ(Coeffs(roots.begin(), roots.begin() + count), expected);
      EXPECT_TRUE(std::all_of(roots.begin() + count, roots.end(), [](uint8_t b) { return b == kCanary; }));
    }
  }
}

// Null pointers are checked before the tag, and neither failure may write to count or to the
// roots.
TEST(PolyGFRoots, ChecksInOrder) {
  const Owned<GFContext_8u> field = makeField(0x11D);
  const Owned<PolyGF_8u> p = makePoly(field.get(), 4, {1, 1});
  auto* notPoly = reinterpret_cast<PolyGF_8u*>(field.get());
  uint8_t roots[4] = {kCanary, kCanary, kCanary, kCanary};
  int32_t count = -1;
  EXPECT_EQ(ruksPolyGFRoots_8u(notPoly, nullptr, &count), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFRoots_8u(notPoly, roots, nullptr), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFRoots_8u(nullptr, roots, &count), StatusNullPointer);
  EXPECT_EQ(ruksPolyGFRoots_8u(notPoly, roots, &count), StatusContextMismatch);
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(std::all_of(roots, roots + 4, [](uint8_t b) { return b == kCanary; }));
}

// Bytes that are not field elements, stored through the handed-out pointer,
// must stay inside the field's 2^m-entry tables (the sanitizer run catches a
// stray read of the small field's record), and the gcd must still end.
TEST(PolyGFGCD, StoredBytesBeyondTheFieldStayInsideTheTables) {
  // GF(2) and GF(8) have 2 and 8 elements, so most bytes stored below are far outside either
  // range.
  for (uint32_t bits : {0x3u, 0xBu}) {
    SCOPED_TRACE(testing::Message() << "field 0x" << std::hex << bits);
    const Owned<GFContext_8u> field = makeField(bits);
    const Owned<PolyGF_8u> a = makePoly(field.get(), 8, {0xFF, 0x80, 0xF0, 0x0F, 0xFE, 0x13});
    for (const Coeffs& other :
         {Coeffs{0xF7, 0x08}, Coeffs{0x10}, Coeffs{0x33, 0xC1, 0xFF}, Coeffs{0x08, 0x08}}) {
      const Owned<PolyGF_8u> b = makePoly(field.get(), 8, other);
      const Owned<PolyGF_8u> gcd = makePoly(field.get(), 8);
      // Only the status is checked, in both operand orders, since such bytes have no defined gcd.
      EXPECT_EQ(ruksPolyGFGCD_8u(a.get(), b.get(), gcd.get()), StatusOk);
      EXPECT_EQ(ruksPolyGFGCD_8u(b.get(), a.get(), gcd.get()), StatusOk);
      // Eight slots are ample: b has at most three coefficients, and the search stops at the
      // stored degree, here at most 2.
      uint8_t roots[8] = {};
      int32_t count = 0;
      EXPECT_EQ(ruksPolyGFRoots_8u(b.get(), roots, &count), StatusOk);
    }
  }
}

}  // namespace
