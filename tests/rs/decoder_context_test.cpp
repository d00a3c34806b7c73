/*
 * Checks how a Reed-Solomon decoder record is sized, filled and refused, and which erasure lists
 * are accepted. Most tests build a field, derive a decoder record from it and compare the roots
 * stored behind its header with powers worked out separately. The refusal tests pass arguments
 * with several faults at once, so the returned status also fixes the order of the checks. The
 * field is declared before the records made from it, so it outlives them within each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/record.hpp"
#include "gf/field.hpp"
#include "rs/codec_support.hpp"
#include "rs/rs.hpp"
#include "support/canary.hpp"

namespace {

using codec::Bytes;

// Copies out the n - k root bytes that follow the header. The count comes from the record's own
// lengths, so the decoder must be non-null and initialised; callers assert the pointer first.
Bytes rootsOf(const RSDecodeContext_8u* decoder) {
  const uint8_t* roots = inlineData(decoder, kRSHeaderSize);
  return Bytes(roots, roots + (decoder->codeLength - decoder->dataLength));
}

TEST(RSDecodeGetSize, ReportsAndRefuses) {
  // The accepted sizes are 20 bytes plus one per parity symbol: n = 255, k = 223 gives 20 + 32 =
  // 52. The refused rows cover n above 255, n below 2, and k outside 1 to n - 1.
  const codec::SizeCase cases[] = {
      {255, 254, StatusOk, 21},       {255, 223, StatusOk, 52},       {15, 10, StatusOk, 25},
      {2, 1, StatusOk, 21},           {256, 1, StatusOutOfRange, -1}, {1, 0, StatusOutOfRange, -1},
      {10, 10, StatusOutOfRange, -1}, {10, 0, StatusOutOfRange, -1},  {10, 11, StatusOutOfRange, -1},
  };
  codec::expectSizeQueries(ruksRSDecodeGetSize_8u, cases);
  // The lengths are out of range too, so this status shows that the null check comes first.
  EXPECT_EQ(ruksRSDecodeGetSize_8u(256, 0, nullptr), StatusNullPointer);
}

TEST(RSDecodeInit, WritesTheRecordInItsReportedSize) {
  Owned<GFContext_8u> field = makeField(0x13);
  GuardedBlock block{};
  // A fatal failure inside a helper only leaves the helper; the macro also ends this test, so the
  // block is not read after a failed initialisation.
  ASSERT_NO_FATAL_FAILURE(codec::initInReportedSize<RSDecodeContext_8u>(
      ruksRSDecodeGetSize_8u, ruksRSDecodeInit_8u, field.get(), TagRSDecode, block));
  // The roots start at offset 20. With polynomial 0x13 they double each time: 2, 4, 8, then 16 ^
  // 0x13 = 3.
  EXPECT_EQ(Bytes(block.bytes.begin() + 20, block.bytes.begin() + 24), (Bytes{2, 4, 8, 3}));
}

// roots[i] = root * alpha^i, against powers by the reference arithmetic, on
// primitive and non-primitive generating polynomials alike.
TEST(RSDecodeInit, RootTableHoldsConsecutivePowers) {
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    ASSERT_NE(field, nullptr);
    // With k = 1 the table has n - 1 roots, the longest this field's full-length code allows.
    codec::Code code{field.get(), fc, static_cast<int32_t>(1u << fc.m) - 1, 1, 0};
    const uint8_t alpha = code.alpha();
    // The first roots tried include both ends of the valid range, 1 and the largest element.
    for (uint8_t root : {uint8_t{1}, alpha, static_cast<uint8_t>(code.order() - 1)}) {
      SCOPED_TRACE(std::to_string(fc.polyBits) + ", root " + std::to_string(root));
      Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), code.n, code.k, root);
      ASSERT_NE(decoder, nullptr);
      Bytes expected;
      uint8_t power = root;
      for (int32_t i = 0; i < code.n - code.k; ++i) {
        // Stored before multiplying, so entry 0 is the root itself.
        expected.push_back(power);
        power = code.mul(power, alpha);
      }
      EXPECT_EQ(rootsOf(decoder.get()), expected);
    }
  }
}

// Tables a caller changed break the exponent table's run; the roots must
// still be the chain of products those tables give, entry by entry.
TEST(RSDecodeInit, RootTableFollowsTheProductsOfAlteredTables) {
  // From entry 1, the 64 roots would span exponent entries 1 to 64. Entries 5 and 20 lie inside
  // that run and 254 beyond it.
  for (const uint32_t changedExponent : {5u, 20u, 254u}) {
    SCOPED_TRACE("exponent entry " + std::to_string(changedExponent));
    Owned<GFContext_8u> field = makeField(0x11D);
    ASSERT_NE(field, nullptr);
    uint8_t* exp = inlineData(field.get(), kGFHeaderSize);
    exp[changedExponent] = static_cast<uint8_t>(exp[changedExponent] ^ 0x5A);
    const uint8_t root = exp[1];
    Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), 255, 191, root);
    ASSERT_NE(decoder, nullptr);
    // Each further entry is the product of the one before, so a changed value carries on into its
    // successors. The chain stops at 255 - 191 = 64 roots.
    Bytes expected{root};
    while (expected.size() < 64) expected.push_back(gfMul(field.get(), expected.back(), field->alpha));
    EXPECT_EQ(rootsOf(decoder.get()), expected);
  }
}

TEST(RSDecodeInit, RootTakesTheLowByteOnly) {
  Owned<GFContext_8u> field = makeField(0x13);
  // 0x102 is 258, far above the field's 16 elements, yet it is accepted and gives the same table
  // as root 2.
  Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), 15, 11, 0x102);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(rootsOf(decoder.get()), (Bytes{2, 4, 8, 3}));
}

TEST(RSDecodeInit, ChecksInOrderAndWritesNothingOnFailure) {
  Owned<GFContext_8u> field = makeField(0xB);
  Owned<PolyGF_8u> poly = makePoly(field.get(), 4);
  Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), 7, 3, 2);
  // A valid record of another type supplies a readable but wrong tag.
  const auto* polyAsField = reinterpret_cast<const GFContext_8u*>(poly.get());
  const auto* encoderAsField = reinterpret_cast<const GFContext_8u*>(encoder.get());
  // Rows with two or more faults pin the order: nulls, tag, lengths, root. The field has 8
  // elements, so n may be at most 7 and the root 1 to 7. The size query knows no field and accepts
  // 15 and 10, which are refused here.
  const codec::InitCase cases[] = {
      {"null field", 7, 3, nullptr, 2, false, StatusNullPointer},
      {"null block", 7, 3, field.get(), 2, true, StatusNullPointer},
      {"null before tag", 99, 3, polyAsField, 0, true, StatusNullPointer},
      {"polynomial as field", 7, 3, polyAsField, 2, false, StatusContextMismatch},
      {"encoder as field", 7, 3, encoderAsField, 2, false, StatusContextMismatch},
      {"tag before lengths", 99, 3, polyAsField, 0, false, StatusContextMismatch},
      {"n below 2", 1, 0, field.get(), 2, false, StatusOutOfRange},
      {"n of the field's order", 8, 3, field.get(), 2, false, StatusOutOfRange},
      {"n the size query accepts", 15, 10, field.get(), 2, false, StatusOutOfRange},
      {"k of 0", 7, 0, field.get(), 2, false, StatusOutOfRange},
      {"k of n", 7, 7, field.get(), 2, false, StatusOutOfRange},
      {"lengths before root", 7, 7, field.get(), 0, false, StatusOutOfRange},
      {"root 0", 7, 3, field.get(), 0, false, StatusBadArgument},
      {"root of the field's order", 7, 3, field.get(), 8, false, StatusBadArgument},
  };
  codec::expectInitRefuses<RSDecodeContext_8u>(ruksRSDecodeInit_8u, cases, 48);
}

// The small-stack build adds 2(n - k) + 1 bytes for Berlekamp-Massey and
// 5(n - k) + 4 for the Euclidean decoder.
#ifdef RUKOT_SMALL_STACK
constexpr int32_t kBMExtra[] = {65, 9};
// Index 0 belongs to the (255, 223) code and index 1 to (7, 3): 5 * 32 + 4 = 164 and 5 * 4 + 4 =
// 24.
constexpr int32_t kEEExtra[] = {164, 24};
#else
constexpr int32_t kBMExtra[] = {0, 0};
constexpr int32_t kEEExtra[] = {0, 0};
#endif

TEST(RSDecodeBufferSizes, ReportBothDecodersNeeds) {
  Owned<GFContext_8u> field = makeField(0x11D);
  Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), 255, 223, 2);
  // The base figures fit n + 3(n - k) + 3: 255 + 96 + 3 = 354, and 7 + 12 + 3 = 22 for the small
  // code.
  EXPECT_EQ(codec::bmBufferSize(decoder.get()), 354 + kBMExtra[0]);
  // These fit n + 5(n - k) + 5: 255 + 160 + 5 = 420, and 7 + 20 + 5 = 32.
  EXPECT_EQ(codec::eeBufferSize(decoder.get()), 420 + kEEExtra[0]);
  Owned<RSDecodeContext_8u> small = codec::makeDecoder(field.get(), 7, 3, 1);
  EXPECT_EQ(codec::bmBufferSize(small.get()), 22 + kBMExtra[1]);
  EXPECT_EQ(codec::eeBufferSize(small.get()), 32 + kEEExtra[1]);
}

TEST(RSDecodeBufferSizes, CheckInOrderAndWriteNothingOnFailure) {
  Owned<GFContext_8u> field = makeField(0x11D);
  Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), 7, 3, 2);
  Owned<RSDecodeContext_8u> decoder = codec::makeDecoder(field.get(), 7, 3, 2);
  const auto* wrongTag = reinterpret_cast<const RSDecodeContext_8u*>(encoder.get());
  for (auto* query : {&ruksRSDecodeBMGetBufferSize_8u, &ruksRSDecodeEEGetBufferSize_8u}) {
    // No valid size is negative, so -1 still being there at the end shows that none of the
    // refusals wrote to it.
    int32_t size = -1;
    EXPECT_EQ(query(nullptr, &size), StatusNullPointer);
    EXPECT_EQ(query(decoder.get(), nullptr), StatusNullPointer);
    // Both faults are present; the null output is reported ahead of the wrong tag.
    EXPECT_EQ(query(wrongTag, nullptr), StatusNullPointer);
    EXPECT_EQ(query(wrongTag, &size), StatusContextMismatch);
    EXPECT_EQ(size, -1);
  }
}

TEST(RSCheckErasures, FollowsTheListRules) {
  // Holds four entries, so the row with count 5 must be refused on the count alone, before a fifth
  // entry is read.
  const int32_t some[] = {3, 0, 6, 3};
  const int32_t edges[] = {0, 6};
  const int32_t beyond[] = {2, 7};
  const int32_t negative[] = {2, -1};
  struct Case {
    const char* what;
    const int32_t* list;
    int32_t count;
    bool valid;
  };
  // A null list is valid whatever the count, even 7 or -1. Otherwise the count must be 0 to n - k
  // and each counted position 0 to n - 1; repeats are allowed.
  const Case cases[] = {
      {"count 0 does not look at the list", negative, 0, true},
      {"null list with a count", nullptr, 7, true},
      {"null list with a negative count", nullptr, -1, true},
      {"negative count", some, -1, false},
      {"count above n - k", some, 5, false},
      {"count of n - k, repeated position", some, 4, true},
      {"first and last positions", edges, 2, true},
      {"position n", beyond, 2, false},
      {"negative position", negative, 2, false},
      {"only the counted positions are read", beyond, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The code has n = 7 and n - k = 4, so position 6 is the last valid one and 4 the largest
    // count for a non-null list.
    EXPECT_EQ(rsCheckErasures_8u(c.list, c.count, 7, 4), c.valid);
  }
}

}  // namespace
