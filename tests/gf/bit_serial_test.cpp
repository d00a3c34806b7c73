/*
 * Checks the bit-by-bit arithmetic of GF(2^m) and its helpers: packing coefficients into an
 * integer, multiplying, raising to a power, counting leading zeros, testing for a primitive
 * element, the table of prime factors and the GF(2) record. Most sections pin a few hand-worked
 * values and then sweep many inputs against an independent calculation, taken from gf2ref or from
 * a slow helper defined here. A polynomial is an integer whose bit i is the coefficient of x^i.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gf/field.hpp"
#include "support/gf2_reference.hpp"

namespace {

// Every randomized test builds its own generator from this seed, so its inputs do not depend on
// which tests ran before it.
constexpr uint32_t kSeed = 20240611;

// The low m bits set, for m below 32; 8 gives 0xFF. It is both the largest element and the number
// of nonzero elements, 2^m - 1, and the tests use it in both senses.
uint32_t mask(int32_t m) { return (uint32_t{1} << m) - 1; }

// ---------------------------------------------------------------- gfBitsFromCoeffs

struct BitsCase {
  // Lowest degree first: in the first case bits 0, 2, 3, 4 and 8 are set, and 1 + 4 + 8 + 16 + 256
  // = 285 = 0x11D.
  std::vector<uint8_t> coeffs;
  int32_t degree;
  uint32_t bits;
};

TEST(GfBitsFromCoeffs, WorkedValues) {
  // 33 entries, so that the rejected degree 32 still has a coefficient at index 32 to point at.
  const std::vector<uint8_t> ones(33, 1);
  const BitsCase cases[] = {
      {{1, 0, 1, 1, 1, 0, 0, 0, 1}, 8, 0x11D},
      {{1, 1, 0, 1, 1, 0, 0, 0, 1}, 8, 0x11B},
      {{1, 1}, 1, 3},
      {{0, 1}, 1, 2},
      {{0}, 0, 0},
      {{1, 0, 1}, 1, 1},  // the degree, not the array, decides what is read
      {{2}, 0, 2},        // a byte above 1 carries into the higher bits
      {{1, 2}, 1, 5},     // 2 * 2 + 1
      {{3, 1}, 1, 5},     // 2 * 1 + 3
      {{0, 0, 255}, 2, 1020},
      {ones, 31, 0xFFFFFFFFu},
      {ones, 32, 0},  // degree above 31
      {ones, -1, 0},
      {ones, INT32_MIN, 0},
  };
  for (const BitsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "degree " << c.degree);
    EXPECT_EQ(gfBitsFromCoeffs(c.coeffs.data(), c.degree), c.bits);
  }
}

TEST(GfBitsFromCoeffs, IsTheWeightedSumOfTheBytes) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  for (int32_t round = 0; round < 2000; ++round) {
    const int32_t degree = static_cast<int32_t>(random() % 32);
    std::vector<uint8_t> c(static_cast<std::size_t>(degree) + 1);
    uint32_t sum = 0;  // wraps modulo 2^32 as plain integer arithmetic does
    for (int32_t i = 0; i <= degree; ++i) {
      // A third of the rounds use plain 0 or 1 coefficients; the others use full bytes, whose bits
      // overlap their neighbours' and carry.
      c[static_cast<std::size_t>(i)] =
          static_cast<uint8_t>(round % 3 == 0 ? random() & 1u : random() & 0xFFu);
      // Widening to unsigned before the shift makes the overflow well defined: 255 << 31 keeps
      // only bit 31.
      sum += uint32_t{c[static_cast<std::size_t>(i)]} << i;
    }
    ASSERT_EQ(gfBitsFromCoeffs(c.data(), degree), sum) << "round " << round;
  }
}

// ---------------------------------------------------------------- gfBitMulMod

TEST(GfBitMulMod, WorkedValues) {
  EXPECT_EQ(gfBitMulMod(0x53, 0xCA, 0x11B, 8), 1u);
  EXPECT_EQ(gfBitMulMod(1, 2, 3, 1), 0u);  // m = 1: only bit 0 of each operand counts
  // The product is 0x100, and one reduction gives 0x100 ^ 0x11D = 0x1D.
  EXPECT_EQ(gfBitMulMod(2, 0x80, 0x11D, 8), 0x1Du);
  EXPECT_EQ(gfBitMulMod(0, 7, 0x11D, 8), 0u);
  EXPECT_EQ(gfBitMulMod(7, 0, 0x11D, 8), 0u);
  EXPECT_EQ(gfBitMulMod(1, 1, 3, 1), 1u);
}

// Every pair on every generating polynomial with bit m set, for the small
// fields; the reducible ones too, since the routine is plain ring arithmetic.
TEST(GfBitMulMod, MatchesCarryLessReductionOnAllPairs) {
  for (int32_t m = 1; m <= 8; ++m) {
    const uint32_t lowest = uint32_t{1} << m;
    // The step is odd, so the sampled polynomials alternate between constant term 0 and 1.
    const uint32_t step = m <= 5 ? 1 : 17;  // every 17th polynomial for the large fields
    for (uint32_t polyBits = lowest; polyBits < 2 * lowest; polyBits += step) {
      for (uint32_t a = 0; a < lowest; ++a) {
        for (uint32_t b = 0; b < lowest; ++b) {
          const uint32_t expected = gf2ref::elementMul(a, b, polyBits, m);
          if (gfBitMulMod(a, b, polyBits, m) != expected) {
            FAIL() << "m " << m << " poly 0x" << std::hex << polyBits << " a 0x" << a << " b 0x" << b;
          }
        }
      }
    }
  }
}

// Only the low m bits of the operands and of the polynomial take part.
TEST(GfBitMulMod, IgnoresBitsAboveM) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  for (int32_t round = 0; round < 20000; ++round) {
    const int32_t m = 1 + static_cast<int32_t>(random() % 8);
    const uint32_t polyBits = (uint32_t{1} << m) | (random() & mask(m));
    const uint32_t a = random() & mask(m);
    const uint32_t b = random() & mask(m);
    // Setting bit 0 before the shift guarantees that bit m is set, so a and b always receive at
    // least one bit that must be ignored.
    const uint32_t high = (random() | 1u) << m;
    const uint32_t expected = gf2ref::elementMul(a, b, polyBits, m);
    // One argument is altered at a time, so the failing line tells which one let its high bits
    // through.
    ASSERT_EQ(gfBitMulMod(a | high, b, polyBits, m), expected) << "round " << round;
    ASSERT_EQ(gfBitMulMod(a, b | high, polyBits, m), expected) << "round " << round;
    ASSERT_EQ(gfBitMulMod(a, b, polyBits | high, m), expected) << "round " << round;
  }
}

// ---------------------------------------------------------------- gfBitPowMod

TEST(GfBitPowMod, ZeroAndUnitExponents) {
  for (int32_t m = 1; m <= 8; ++m) {
    const uint32_t polyBits = (uint32_t{1} << m) | 1u;
    // A zero base wins over a zero exponent: 0 to the power 0 is 0 here, not 1.
    EXPECT_EQ(gfBitPowMod(0, 0, polyBits, m), 0u) << "m " << m;
    EXPECT_EQ(gfBitPowMod(0, 0xFFFFFFFFu, polyBits, m), 0u) << "m " << m;
    for (uint32_t a = 1; a <= mask(m); ++a) {
      EXPECT_EQ(gfBitPowMod(a, 0, polyBits, m), 1u) << "m " << m << " a " << a;
      EXPECT_EQ(gfBitPowMod(a, 1, polyBits, m), a) << "m " << m << " a " << a;
    }
  }
  EXPECT_EQ(gfBitPowMod(2, 8, 0x11D, 8), 0x1Du);
  // The 255 nonzero elements form a group under this irreducible polynomial, so the 255th power of
  // each is 1.
  EXPECT_EQ(gfBitPowMod(2, 255, 0x11D, 8), 1u);
}

TEST(GfBitPowMod, MatchesRepeatedMultiplicationAndSquaring) {
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  for (int32_t m = 1; m <= 8; ++m) {
    for (int32_t round = 0; round < 40; ++round) {
      const uint32_t polyBits = (uint32_t{1} << m) | (random() & mask(m));
      // Never zero, because the running product below starts at 1 while 0 to the power 0 gives 0.
      // For m = 1 the remainder is 0 and a is 1.
      const uint32_t a = 1 + random() % mask(m);
      // Small exponents against a running product.
      uint32_t running = 1;
      // The comparison comes before the multiplication, so running equals a^e each time. 600 goes
      // past twice 255, the largest group order in use, so exponents that wrap around are covered.
      for (uint32_t e = 0; e <= 600; ++e) {
        ASSERT_EQ(gfBitPowMod(a, e, polyBits, m), running)
            << "m " << m << " poly 0x" << std::hex << polyBits << " a 0x" << a << std::dec << " e " << e;
        running = gf2ref::elementMul(running, a, polyBits, m);
      }
      // Large exponents, the top bit included, against right-to-left squaring.
      for (uint32_t e : {0x80000000u, 0xFFFFFFFFu, static_cast<uint32_t>(random()), 0x7FFFFFFFu}) {
        ASSERT_EQ(gfBitPowMod(a, e, polyBits, m), gf2ref::elementPow(a, e, polyBits, m))
            << "m " << m << " poly 0x" << std::hex << polyBits << " a 0x" << a << " e 0x" << e;
      }
    }
  }
}

// ---------------------------------------------------------------- leadingZeroCount

uint32_t zerosFromTheTop(uint32_t x) {
  uint32_t count = 0;
  // For x = 0 the loop ends only when the probe bit is shifted out, after 32 steps, which gives
  // the expected 32.
  for (uint32_t bit = 0x80000000u; bit != 0 && (x & bit) == 0; bit >>= 1) ++count;
  return count;
}

TEST(LeadingZeroCount, MatchesBitByBitCount) {
  EXPECT_EQ(leadingZeroCount(0), 32u);
  EXPECT_EQ(leadingZeroCount(1), 31u);
  EXPECT_EQ(leadingZeroCount(0xFFFFFFFFu), 0u);
  for (int32_t i = 0; i < 32; ++i) {
    const uint32_t bit = uint32_t{1} << i;
    EXPECT_EQ(leadingZeroCount(bit), static_cast<uint32_t>(31 - i)) << "bit " << i;
    // Filling in all lower bits must not change the count, which depends on the highest set bit
    // alone.
    EXPECT_EQ(leadingZeroCount(bit | (bit - 1)), static_cast<uint32_t>(31 - i)) << "bit " << i;
  }
  SCOPED_TRACE(::testing::Message() << "seed " << kSeed);
  std::mt19937 random(kSeed);
  for (int32_t round = 0; round < 10000; ++round) {
    // The random shift yields values of every bit length; unshifted ones would rarely have many
    // leading zeros.
    const uint32_t x = static_cast<uint32_t>(random()) >> (random() % 32);
    ASSERT_EQ(leadingZeroCount(x), zerosFromTheTop(x)) << "x 0x" << std::hex << x;
  }
}

// ---------------------------------------------------------------- gfIsPrimitiveElement

TEST(GfIsPrimitiveElement, WorkedValues) {
  EXPECT_EQ(gfIsPrimitiveElement(2, 0x11D, 8), 1);
  // Under 0x11B the element 2 has order 51, not 255, though the polynomial is irreducible; 3 does
  // generate the group.
  EXPECT_EQ(gfIsPrimitiveElement(2, 0x11B, 8), 0);
  EXPECT_EQ(gfIsPrimitiveElement(3, 0x11B, 8), 1);
  // In GF(2) the element 1 has order 1 = 2^1 - 1 and so generates the group, yet the answer is
  // still 0. That is why the generator sweep below starts at m = 2.
  EXPECT_EQ(gfIsPrimitiveElement(1, 3, 1), 0);
  EXPECT_EQ(gfIsPrimitiveElement(1, 2, 1), 0);
}

// The element 1 never passes, on any polynomial of any degree.
TEST(GfIsPrimitiveElement, NeverPassesOne) {
  for (int32_t m = 1; m <= 8; ++m) {
    for (uint32_t polyBits = uint32_t{1} << m; polyBits < (uint32_t{2} << m); ++polyBits) {
      ASSERT_EQ(gfIsPrimitiveElement(1, polyBits, m), 0) << "m " << m << " poly 0x" << std::hex << polyBits;
    }
  }
}

// On every irreducible polynomial of degree 2 .. 8, exactly the elements of
// multiplicative order 2^m - 1 pass.
TEST(GfIsPrimitiveElement, PassesExactlyTheGenerators) {
  for (int32_t m = 2; m <= 8; ++m) {
    for (uint32_t polyBits = uint32_t{1} << m; polyBits < (uint32_t{2} << m); ++polyBits) {
      // Modulo a reducible polynomial some nonzero elements have no inverse, so no power of them
      // is 1 and they have no order to compare.
      if (!gf2ref::isIrreducible(polyBits)) continue;
      for (uint32_t a = 1; a <= mask(m); ++a) {
        const int32_t expected = gf2ref::elementOrder(a, polyBits, m) == mask(m) ? 1 : 0;
        ASSERT_EQ(gfIsPrimitiveElement(a, polyBits, m), expected)
            << "m " << m << " poly 0x" << std::hex << polyBits << " a 0x" << a;
      }
    }
  }
}

// ---------------------------------------------------------------- PrimeFactorTable

// Row k as the rule builds it, from a factorisation by trial division.
std::vector<uint32_t> expectedRow(int32_t k) {
  // A row is 1, then the distinct primes of 2^k - 1 in ascending order, then 2^k - 1 itself unless
  // it is prime and so already listed. For k = 6, 63 = 3 * 3 * 7 gives {1, 3, 7, 63}.
  const uint64_t value = (uint64_t{1} << k) - 1;
  std::vector<uint32_t> row = {1};
  // 1 has no prime factors, so the general path would give {1}; the row must hold the value as a
  // second 1.
  if (value == 1) {
    row.push_back(1);
    return row;
  }
  std::vector<uint64_t> primes;
  uint64_t rest = value;
  for (uint64_t d = 2; d * d <= rest; ++d) {
    // Each divisor found is divided out completely, so a composite d can no longer divide rest and
    // only primes are recorded, each once.
    if (rest % d != 0) continue;
    primes.push_back(d);
    while (rest % d == 0) rest /= d;
  }
  // What remains above 1 is the largest prime: 63 leaves 7 once both threes are gone, and the loop
  // stops because 4 * 4 > 7.
  if (rest > 1) primes.push_back(rest);
  for (uint64_t p : primes) row.push_back(static_cast<uint32_t>(p));
  const bool valueIsPrime = primes.size() == 1 && primes[0] == value;
  if (!valueIsPrime) row.push_back(static_cast<uint32_t>(value));
  return row;
}

std::vector<uint32_t> tableRow(int32_t k) {
  const uint32_t* list = primeFactorList(k);
  const int32_t count = primeFactorCount(k);
  // A missing row becomes an empty vector, which never equals an expected row, so it shows up as a
  // mismatch instead of a read through null.
  if (list == nullptr || count <= 0) return {};
  return std::vector<uint32_t>(list, list + count);
}

TEST(PrimeFactorTable, EveryRowMatchesTrialDivision) {
  for (int32_t k = 1; k <= 32; ++k) {
    ASSERT_NE(primeFactorList(k), nullptr) << "k " << k;
    EXPECT_EQ(tableRow(k), expectedRow(k)) << "k " << k;
  }
}

TEST(PrimeFactorTable, WorkedRows) {
  struct RowCase {
    int32_t k;
    std::vector<uint32_t> row;
  };
  const RowCase cases[] = {
      {1, {1, 1}},           {2, {1, 3}},
      {3, {1, 7}},           {4, {1, 3, 5, 15}},
      {5, {1, 31}},          {6, {1, 3, 7, 63}},
      {7, {1, 127}},         {8, {1, 3, 5, 17, 255}},
      {13, {1, 8191}},       {20, {1, 3, 5, 11, 31, 41, 1048575}},
      {31, {1, 2147483647}}, {32, {1, 3, 5, 17, 257, 65537, 4294967295u}},
  };
  for (const RowCase& c : cases) EXPECT_EQ(tableRow(c.k), c.row) << "k " << c.k;
  // Eight entries mean six distinct primes between the 1 and the value: 2^24 - 1 has 3, 5, 7, 13,
  // 17 and 241.
  for (int32_t k : {24, 28, 30}) EXPECT_EQ(primeFactorCount(k), 8) << "k " << k;
  // For these k the value 2^k - 1 is prime, so the row is just 1 and that prime.
  for (int32_t k : {2, 3, 5, 7, 13, 17, 19, 31}) EXPECT_EQ(primeFactorCount(k), 2) << "k " << k;
}

TEST(PrimeFactorTable, NoRowOutsideOneToThirtyTwo) {
  // The neighbours of the valid range and the extreme integers; list and count must agree that
  // there is no row.
  for (int32_t k : {0, 33, -1, 64, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(primeFactorList(k), nullptr) << "k " << k;
    EXPECT_EQ(primeFactorCount(k), 0) << "k " << k;
  }
}

// ---------------------------------------------------------------- BinaryField

TEST(BinaryField, IsTheConstantRecordOfGF2) {
  const GFContext_8u* binary = binaryFieldRef();
  ASSERT_NE(binary, nullptr);
  EXPECT_EQ(binaryFieldRef(), binary);
  EXPECT_EQ(binary->tag, TagGF);
  EXPECT_EQ(binary->degree, 1);
  EXPECT_EQ(binary->order, 2u);
  EXPECT_EQ(binary->polyBits, 3u);
  // This is x itself, left unreduced: modulo x + 1 it equals 1, which is why both powers below are
  // 1.
  EXPECT_EQ(binary->alpha, 2);
  EXPECT_EQ(gfExpTable(binary)[0], 1);
  EXPECT_EQ(gfExpTable(binary)[1], 1);
  // Zero has no logarithm, so its slot holds 0xFF, which cannot be mistaken for the real logarithm
  // 0 of the element 1.
  EXPECT_EQ(gfLogTable(binary)[0], 0xFF);
  EXPECT_EQ(gfLogTable(binary)[1], 0);
}

}  // namespace
