/*
 * Tests how a field record is sized and built in memory supplied by the caller, byte by byte. The
 * tests turn polynomials into coefficient lists, initialise a guarded block and read the result at
 * fixed offsets, so a change of layout must be made here as well. The central test tries every
 * monic polynomial of degree 1 to 8 and compares acceptance, alpha and both tables with
 * brute-force answers. The refusal cases are one shared list, run first on a raw block and then on
 * a block that already holds a working field; neither may change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gf/field.hpp"
#include "rukot.h"
#include "support/canary.hpp"
#include "support/gf2_reference.hpp"
#include "support/records.hpp"

namespace {

// The documented layout of a field record.
constexpr std::size_t kTagAt = 0;
constexpr std::size_t kDegreeAt = 4;
constexpr std::size_t kOrderAt = 8;
constexpr std::size_t kPolyBitsAt = 12;
constexpr std::size_t kAlphaAt = 16;
// The record stores table positions as byte offsets from its own start, not as addresses.
constexpr std::size_t kExpOffsetAt = 20;
constexpr std::size_t kLogOffsetAt = 24;
// The fixed part ends after the last 4-byte field: 24 + 4 = 28.
constexpr std::size_t kTablesAt = 28;

std::size_t recordSize(int32_t m) { return 2 * (std::size_t{1} << m) + kTablesAt; }

const uint8_t* bytesOf(const GuardedBlock& block) { return block.bytes.data(); }
uint8_t alphaOf(const GuardedBlock& block) { return block.bytes[kAlphaAt]; }
const uint8_t* expTableOf(const GuardedBlock& block) { return bytesOf(block) + kTablesAt; }
// The log table follows the 2^m bytes of the exp table, so its place depends on m: byte 32 for m =
// 2 and byte 284 for m = 8.
const uint8_t* logTableOf(const GuardedBlock& block, int32_t m) {
  return bytesOf(block) + kTablesAt + (std::size_t{1} << m);
}

// The primitive element the field must be built on, by brute force: x itself
// when the polynomial is primitive, else the smallest element of full order.
// In GF(2) no element has order 2^1 - 1 = 1 but 1, which the field's rule
// never takes, so alpha stays 2 there.
uint8_t expectedAlpha(uint32_t polyBits, int32_t m) {
  if (m == 1) return 2;
  const uint32_t groupOrder = (uint32_t{1} << m) - 1;
  // orderOfX covers the common case without a search: when x has full order, alpha is x itself,
  // written as 2.
  if (gf2ref::orderOfX(polyBits) == groupOrder) return 2;
  // Counts upward so that the smallest generator wins. On 0x11B the element 2 has order 51, so the
  // search goes on to 3, which has order 255.
  for (uint32_t a = 2; a <= groupOrder; ++a) {
    if (gf2ref::elementOrder(a, polyBits, m) == groupOrder) return static_cast<uint8_t>(a);
  }
  // Not reached for an irreducible polynomial, since the nonzero elements of a finite field form a
  // cyclic group and a generator exists.
  return 0;
}

// The fixed fields and both tables, against the field's own definition.
void expectFieldRecord(const GuardedBlock& block, uint32_t polyBits, int32_t m, uint8_t alpha) {
  const uint32_t order = uint32_t{1} << m;
  const uint32_t n = order - 1;
  const uint8_t* record = bytesOf(block);
  EXPECT_EQ(fieldAt(record, kTagAt), TagGF);
  EXPECT_EQ(fieldAt(record, kDegreeAt), static_cast<uint32_t>(m));
  EXPECT_EQ(fieldAt(record, kOrderAt), order);
  EXPECT_EQ(fieldAt(record, kPolyBitsAt), polyBits);
  EXPECT_EQ(record[kAlphaAt], alpha);
  // The three bytes after alpha fill up its 4-byte slot. They must be zero, or two records of the
  // same field could differ when compared as bytes.
  EXPECT_EQ(record[17], 0);
  EXPECT_EQ(record[18], 0);
  EXPECT_EQ(record[19], 0);
  EXPECT_EQ(fieldAt(record, kExpOffsetAt), kTablesAt);
  EXPECT_EQ(fieldAt(record, kLogOffsetAt), kTablesAt + order);
  EXPECT_TRUE(guardIntact(block)) << "written past the record";

  const uint8_t* exp = expTableOf(block);
  const uint8_t* log = logTableOf(block, m);
  // Walks alpha^0, alpha^1 and so on by repeated multiplication and checks both tables at each
  // step. n distinct powers among n nonzero elements mean that each one was met, so every log
  // entry apart from log[0] is covered.
  uint32_t power = 1;
  std::vector<bool> seen(order, false);
  for (uint32_t j = 0; j < n; ++j) {
    // A fatal assertion here returns from this helper only, so a caller in a loop has to ask
    // HasFatalFailure itself.
    ASSERT_EQ(exp[j], power) << "exp[" << j << "]";
    ASSERT_EQ(log[power], j) << "log[" << power << "]";
    ASSERT_FALSE(seen[power]) << "alpha^" << j << " repeats";
    seen[power] = true;
    power = gf2ref::elementMul(power, alpha, polyBits, m);
  }
  // The exp table has one entry more than the group has elements; it holds alpha^n = 1 and lets
  // exponent n be looked up directly.
  EXPECT_EQ(exp[n], 1) << "exp[N]";
  // Marks zero as having no logarithm. Real logarithms reach 254 at most, so 0xFF can't be
  // mistaken for one.
  EXPECT_EQ(log[0], 0xFF);
  EXPECT_EQ(log[1], 0);
}

// Coefficients run from the constant term upward, m + 1 of them: {1, 1, 1} is x^2 + x + 1.
int32_t initInto(GuardedBlock& block, int32_t m, const std::vector<uint8_t>& coeffs) {
  return ruksGFInit_8u(m, coeffs.data(), block.as<GFContext_8u>());
}

// ---------------------------------------------------------------- sizes

TEST(GFGetSize, ReportsTwoTablesAndTheFixedFields) {
  for (int32_t m = 1; m <= 8; ++m) {
    int32_t size = -1;
    ASSERT_EQ(ruksGFGetSize_8u(m, &size), StatusOk);
    EXPECT_EQ(size, static_cast<int32_t>(recordSize(m))) << "m " << m;
  }
  int32_t size = -1;
  ruksGFGetSize_8u(1, &size);
  // Written as plain numbers to check the formula too: 2 * 2 + 28 = 32, and below 2 * 256 + 28 =
  // 540.
  EXPECT_EQ(size, 32);
  ruksGFGetSize_8u(8, &size);
  EXPECT_EQ(size, 540);
}

// The case with m = 0 and a null pointer has both faults and must report the pointer.
TEST(GFGetSize, ChecksPointerThenRange) {
  struct Case {
    int32_t m;
    bool nullSize;
    int32_t status;
  };
  const Case cases[] = {
      {0, false, StatusOutOfRange},         {9, false, StatusOutOfRange},
      {-1, false, StatusOutOfRange},        {INT32_MIN, false, StatusOutOfRange},
      {INT32_MAX, false, StatusOutOfRange}, {0, true, StatusNullPointer},
      {8, true, StatusNullPointer},
  };
  for (const Case& c : cases) {
    // A filler that is no valid size, so a refused call that still wrote a size would show.
    int32_t size = 0x5A5A5A5A;
    EXPECT_EQ(ruksGFGetSize_8u(c.m, c.nullSize ? nullptr : &size), c.status) << "m " << c.m;
    EXPECT_EQ(size, 0x5A5A5A5A) << "m " << c.m;
  }
}

// ---------------------------------------------------------------- worked values

TEST(GFInit, WorkedValues) {
  {
    GuardedBlock block = guardedBlock(recordSize(8));
    ASSERT_EQ(initInto(block, 8, {1, 0, 1, 1, 1, 0, 0, 0, 1}), StatusOk);
    EXPECT_EQ(fieldAt(bytesOf(block), kPolyBitsAt), 0x11Du);
    EXPECT_EQ(alphaOf(block), 2);
    EXPECT_EQ(expTableOf(block)[1], 2);
    // x^8 reduces to x^4 + x^3 + x^2 + 1, which is 0x1D.
    EXPECT_EQ(expTableOf(block)[8], 0x1D);
    EXPECT_EQ(expTableOf(block)[255], 1);
    EXPECT_EQ(logTableOf(block, 8)[2], 1);
    EXPECT_EQ(logTableOf(block, 8)[0], 0xFF);
  }
  {
    GuardedBlock block = guardedBlock(recordSize(8));
    // These coefficients spell 0x11B, where x isn't a generator, so the exp table must advance in
    // powers of 3.
    ASSERT_EQ(initInto(block, 8, {1, 1, 0, 1, 1, 0, 0, 0, 1}), StatusOk);
    EXPECT_EQ(alphaOf(block), 3);
    EXPECT_EQ(expTableOf(block)[1], 3);
  }
  {
    GuardedBlock block = guardedBlock(recordSize(2));
    ASSERT_EQ(initInto(block, 2, {1, 1, 1}), StatusOk);
    // Successive powers of 2 modulo 0x7: 1, then 2, then 4 ^ 7 = 3, then 6 ^ 7 = 1. The log table
    // inverts the first three.
    const uint8_t exp[4] = {1, 2, 3, 1};
    const uint8_t log[4] = {0xFF, 0, 1, 2};
    EXPECT_EQ(std::memcmp(expTableOf(block), exp, 4), 0);
    EXPECT_EQ(std::memcmp(logTableOf(block, 2), log, 4), 0);
  }
  for (uint32_t polyBits : {3u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "GF(2) on 0x" << std::hex << polyBits);
    GuardedBlock block = guardedBlock(recordSize(1));
    ASSERT_EQ(initInto(block, 1, coeffsFromBits(polyBits, 1)), StatusOk);
    EXPECT_EQ(fieldAt(bytesOf(block), kPolyBitsAt), polyBits);
    EXPECT_EQ(alphaOf(block), 2);
    // With m = 1 each table is two bytes long and they are adjacent, so a single comparison covers
    // exp {1, 1} and log {0xFF, 0}.
    const uint8_t tables[4] = {1, 1, 0xFF, 0};
    EXPECT_EQ(std::memcmp(expTableOf(block), tables, 4), 0);
    uint8_t value = 0;
    EXPECT_EQ(ruksGFDiv_8u(1, 1, &value, block.as<GFContext_8u>()), StatusOk);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(ruksGFInv_8u(1, &value, block.as<GFContext_8u>()), StatusOk);
    EXPECT_EQ(value, 1);
  }
}

TEST(GFInit, GF2OnXPlusOneEqualsTheBinaryField) {
  GuardedBlock block = guardedBlock(recordSize(1));
  ASSERT_EQ(initInto(block, 1, {1, 1}), StatusOk);
  EXPECT_EQ(snapshot(bytesOf(block), recordSize(1)), snapshot(binaryFieldRef(), recordSize(1)));
}

TEST(GFInit, AlphaOfPolynomialsThatAreNotPrimitive) {
  struct Case {
    uint32_t polyBits;
    uint8_t alpha;
  };
  // Literal values, which do not lean on the search in expectedAlpha. The last two polynomials are
  // primitive and must keep alpha at 2.
  const Case cases[] = {{0x11B, 3}, {0x1F, 3},  {0x17B, 9}, {0x18B, 6}, {0x1B1, 6}, {0x1DD, 6},
                        {0x1F3, 6}, {0x1BD, 7}, {0x1D7, 7}, {0x11D, 2}, {0x13, 2}};
  for (const Case& c : cases) {
    int32_t m = gf2ref::degreeOf(c.polyBits);
    GuardedBlock block = guardedBlock(recordSize(m));
    ASSERT_EQ(initInto(block, m, coeffsFromBits(c.polyBits, m)), StatusOk) << std::hex << c.polyBits;
    EXPECT_EQ(alphaOf(block), c.alpha) << "poly 0x" << std::hex << c.polyBits;
  }
}

// ---------------------------------------------------------------- every candidate

// All 2^m monic candidates of each degree: accepted exactly when irreducible
// (by trial division), on the alpha the brute force finds, with tables that
// hold the field's invariants and nothing written past the record.
TEST(GFInit, AcceptsExactlyTheIrreducibleCandidates) {
  // 2 + 4 + ... + 256 = 510 candidates in total, few enough to try each one.
  for (int32_t m = 1; m <= 8; ++m) {
    for (uint32_t low = 0; low < (uint32_t{1} << m); ++low) {
      // The fixed top bit makes the candidate monic of degree m, so only irreducibility can decide
      // whether it is accepted.
      const uint32_t polyBits = (uint32_t{1} << m) | low;
      SCOPED_TRACE(::testing::Message() << "m " << m << " poly 0x" << std::hex << polyBits);
      // Exactly m + 1 bytes on the heap, so a read past c[m] is caught.
      const std::vector<uint8_t> coeffs = coeffsFromBits(polyBits, m);
      GuardedBlock block = guardedBlock(recordSize(m));
      const int32_t status = initInto(block, m, coeffs);
      if (!gf2ref::isIrreducible(polyBits)) {
        ASSERT_EQ(status, StatusBadArgument);
        // A freshly made block has the same filling, so equality shows that neither the record nor
        // its guard was touched.
        EXPECT_EQ(block.bytes, guardedBlock(recordSize(m)).bytes) << "a refused block was written";
        continue;
      }
      ASSERT_EQ(status, StatusOk);
      expectFieldRecord(block, polyBits, m, expectedAlpha(polyBits, m));
      // Stops at the first bad field; otherwise the loop would go on after a fatal failure inside
      // the helper.
      if (HasFatalFailure()) return;
    }
  }
}

// Every byte of the record is the field's: the block's old contents leave
// no trace, also when the block held another field.
TEST(GFInit, WritesTheWholeRecord) {
  // Opposite fillings, so a byte that initialisation skipped would differ between the two blocks.
  GuardedBlock clean = guardedBlock(recordSize(8), 0x00);
  GuardedBlock dirty = guardedBlock(recordSize(8), 0xFF);
  ASSERT_EQ(initInto(clean, 8, coeffsFromBits(0x11B, 8)), StatusOk);
  // Puts a different field of the same size in place first; the next call must replace it
  // completely.
  ASSERT_EQ(initInto(dirty, 8, coeffsFromBits(0x11D, 8)), StatusOk);
  ASSERT_EQ(initInto(dirty, 8, coeffsFromBits(0x11B, 8)), StatusOk);
  EXPECT_EQ(snapshot(bytesOf(clean), recordSize(8)), snapshot(bytesOf(dirty), recordSize(8)));
}

// ---------------------------------------------------------------- check order

struct RefusalCase {
  const char* what;
  int32_t m;
  std::vector<uint8_t> coeffs;  // empty: a null coefficient pointer
  bool nullField;
  int32_t status;
};

std::vector<RefusalCase> refusalCases() {
  const std::vector<uint8_t> good8 = coeffsFromBits(0x11D, 8);
  // Ten bytes are the m + 1 coefficients that m = 9 would call for. Each is invalid, so a check of
  // the coefficients ahead of the degree would give StatusBadArgument instead of StatusOutOfRange.
  const std::vector<uint8_t> bad(10, 2);
  // This and the variants below change one coefficient of a good polynomial, so each refusal has a
  // single cause; topTwoLowTwo combines two.
  std::vector<uint8_t> lowTwo = good8;
  lowTwo[0] = 2;
  std::vector<uint8_t> middleTwo = good8;
  middleTwo[7] = 2;
  std::vector<uint8_t> lowBig = good8;
  lowBig[3] = 255;
  std::vector<uint8_t> topZero = good8;
  topZero[8] = 0;
  std::vector<uint8_t> topTwo = good8;
  topTwo[8] = 2;
  std::vector<uint8_t> topTwoLowTwo = topTwo;
  topTwoLowTwo[0] = 2;
  // The last four cases have valid coefficients and fail on reducibility alone: x^2 + 1 = (x +
  // 1)^2, x^4 + x^2 + 1 = (x^2 + x + 1)^2, and a zero constant term makes x a factor.
  return {
      {"null field", 8, good8, true, StatusNullPointer},
      {"null coefficients", 8, {}, false, StatusNullPointer},
      {"both null", 8, {}, true, StatusNullPointer},
      {"null coefficients, m 0", 0, {}, false, StatusNullPointer},
      {"null field, m 9, bad coefficients", 9, bad, true, StatusNullPointer},
      {"m 0, bad coefficients", 0, bad, false, StatusOutOfRange},
      {"m 9, bad coefficients", 9, bad, false, StatusOutOfRange},
      {"m -1", -1, bad, false, StatusOutOfRange},
      {"m INT32_MIN", INT32_MIN, bad, false, StatusOutOfRange},
      {"m INT32_MAX", INT32_MAX, bad, false, StatusOutOfRange},
      {"leading 0", 8, topZero, false, StatusBadArgument},
      {"leading 2", 8, topTwo, false, StatusBadArgument},
      {"leading 2 and c[0] 2", 8, topTwoLowTwo, false, StatusBadArgument},
      {"c[0] 2", 8, lowTwo, false, StatusBadArgument},
      {"c[7] 2", 8, middleTwo, false, StatusBadArgument},
      {"c[3] 255", 8, lowBig, false, StatusBadArgument},
      {"x^2 + 1", 2, {1, 0, 1}, false, StatusBadArgument},
      {"x^4 + x^2 + 1", 4, {1, 0, 1, 0, 1}, false, StatusBadArgument},
      {"0x11C, c[0] 0", 8, coeffsFromBits(0x11C, 8), false, StatusBadArgument},
      {"x^2, c[0] 0", 2, {0, 0, 1}, false, StatusBadArgument},
  };
}

// A refused call leaves a raw block exactly as it was.
TEST(GFInit, RefusalsInCheckOrderWriteNothing) {
  for (const RefusalCase& c : refusalCases()) {
    SCOPED_TRACE(c.what);
    // Sized for m = 8, the largest degree accepted, whatever degree the case names.
    GuardedBlock block = guardedBlock(recordSize(8));
    const std::vector<uint8_t> before = block.bytes;
    // The null pointer is chosen explicitly, because data() of an empty vector need not be null.
    const uint8_t* coeffs = c.coeffs.empty() ? nullptr : c.coeffs.data();
    EXPECT_EQ(ruksGFInit_8u(c.m, coeffs, c.nullField ? nullptr : block.as<GFContext_8u>()), c.status);
    EXPECT_EQ(block.bytes, before);
  }
}

// A refused call on a block that holds a field leaves that field working.
TEST(GFInit, RefusalsKeepTheFieldAlreadyThere) {
  GuardedBlock block = guardedBlock(recordSize(8));
  ASSERT_EQ(initInto(block, 8, coeffsFromBits(0x11D, 8)), StatusOk);
  const std::vector<uint8_t> before = block.bytes;
  for (const RefusalCase& c : refusalCases()) {
    SCOPED_TRACE(c.what);
    // With a null field pointer the call has no link to this block, so the case would prove
    // nothing here.
    if (c.nullField) continue;
    const uint8_t* coeffs = c.coeffs.empty() ? nullptr : c.coeffs.data();
    EXPECT_EQ(ruksGFInit_8u(c.m, coeffs, block.as<GFContext_8u>()), c.status);
    EXPECT_EQ(block.bytes, before);
  }
  // Matching bytes are backed by use: 2 * 0x80 = 0x100, which reduces to 0x1D, must still come out
  // of the surviving field.
  uint8_t product = 0;
  EXPECT_EQ(ruksGFMul_8u(2, 0x80, &product, block.as<GFContext_8u>()), StatusOk);
  EXPECT_EQ(product, 0x1D);
}

}  // namespace
