/*
 * Checks the Reed-Solomon encoder against worked values and against slower reference arithmetic. A
 * test builds a field record, then an encoder record over it from n, k and the first root, and
 * from there either reads back the generator polynomial or encodes a message. The size,
 * initialisation and encoding calls are also given bad arguments, to fix which status wins when
 * several are wrong and that a refused call leaves its outputs alone. The field is declared ahead
 * of the encoder because the encoder's record keeps pointing at it, and locals are destroyed in
 * reverse order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/record.hpp"
#include "rs/codec_support.hpp"
#include "rs/rs.hpp"
#include "support/canary.hpp"

namespace {

using codec::Bytes;

// The random tests seed their own engine with this value plus 0, 1 or 2, so they draw independent
// sequences. mt19937 yields the same numbers for a given seed everywhere.
constexpr uint32_t kSeed = 4171;

// The generator as a caller sees the embedded record.
Bytes generatorOf(RSEncodeContext_8u* encoder) { return coeffsOf(rsGeneratorRecord(encoder)); }

struct GeneratorCase {
  uint32_t polyBits;
  int32_t n, k, root;
  // Lowest degree first, n - k + 1 entries, ending in the leading 1.
  Bytes generator;
};

// In the first case the roots are 2, 4, 3 and 6, successive powers of 2 in GF(8). Their product is
// 3, the constant term, which stands first in the list. The last case has n - k = 1, so the
// generator is the single factor x + 5.
TEST(RSEncoderGenerator, WorkedValues) {
  const GeneratorCase cases[] = {
      {0xB, 7, 3, 2, {3, 2, 1, 3, 1}},
      {0x11D, 7, 3, 1, {0x40, 0x78, 0x36, 0x0F, 0x01}},
      {0x11D, 7, 6, 5, {5, 1}},
  };
  for (const GeneratorCase& c : cases) {
    SCOPED_TRACE(c.polyBits);
    Owned<GFContext_8u> field = makeField(c.polyBits);
    Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), c.n, c.k, c.root);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(generatorOf(encoder.get()), c.generator);
  }
}

// The product of the n - k factors (x + root * alpha^i), by the reference
// arithmetic and schoolbook multiplication from the constant 1.
Bytes referenceGenerator(const codec::Code& code) {
  // Coefficients run from the constant term upwards, the order the encoder's record uses, so the
  // two can be compared directly.
  Bytes g = {1};
  uint8_t r = code.root;
  for (int32_t i = 0; i < code.n - code.k; ++i) {
    Bytes next(g.size() + 1, 0);
    for (std::size_t j = 0; j < g.size(); ++j) {
      // Multiplying by x + r shifts g up one place and adds r times g in the old place; addition
      // is XOR. With polynomial 0xB and root 2, {1} becomes {2, 1}, and then, with r = 4, {3, 6,
      // 1}.
      next[j + 1] ^= g[j];
      next[j] ^= code.mul(g[j], r);
    }
    // The new product has to be complete before it replaces g, since each old coefficient feeds
    // two new ones.
    g = next;
    r = code.mul(r, code.alpha());
  }
  return g;
}

TEST(RSEncoderGenerator, MatchesTheProductOfItsFactors) {
  std::mt19937 rng(kSeed);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    ASSERT_NE(field, nullptr) << fc.polyBits;
    for (int trial = 0; trial < 6; ++trial) {
      const codec::Code code = codec::randomCode(rng, field.get(), fc);
      SCOPED_TRACE(codec::describe(code) + ", seed " + std::to_string(kSeed));
      Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
      ASSERT_NE(encoder, nullptr);
      EXPECT_EQ(generatorOf(encoder.get()), referenceGenerator(code));
    }
  }
}

struct CodewordCase {
  uint32_t polyBits;
  int32_t n, k, root;
  Bytes message;
  Bytes codeword;
};

// The first k symbols repeat the message and the last n - k are parity. Read with the first symbol
// as the highest power, a codeword is zero at every root: {1, 2, 3, 0, 0, 1, 3} at x = 2 gives 5 ^
// 5 ^ 1 ^ 0 ^ 0 ^ 2 ^ 3 = 0. The code is linear, so the zero message must give the zero codeword.
TEST(RSEncode, WorkedCodewords) {
  const CodewordCase cases[] = {
      {0xB, 7, 3, 2, {1, 2, 3}, {1, 2, 3, 0, 0, 1, 3}},
      {0x11D, 7, 3, 1, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33, 0xD3, 0x78, 0x86, 0x2D}},
      {0x11D, 10, 6, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 0xA9, 0x39, 0x65, 0x4F}},
      {0x13,
       15,
       11,
       2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0x0B, 0x0A, 0x0E, 0x06}},
      {0x13, 15, 11, 2, Bytes(11, 0), Bytes(15, 0)},
  };
  for (const CodewordCase& c : cases) {
    SCOPED_TRACE(c.polyBits);
    Owned<GFContext_8u> field = makeField(c.polyBits);
    Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), c.n, c.k, c.root);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(codec::encode(encoder.get(), c.message, c.n), c.codeword);
  }
}

// Systematic, and a codeword by the reference arithmetic, for random codes
// and messages; leading zero symbols stay in front.
TEST(RSEncode, RandomMessagesGiveSystematicCodewords) {
  std::mt19937 rng(kSeed + 1);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    for (int trial = 0; trial < 8; ++trial) {
      const codec::Code code = codec::randomCode(rng, field.get(), fc);
      SCOPED_TRACE(codec::describe(code) + ", seed " + std::to_string(kSeed + 1));
      Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
      Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(code.k), code.order());
      // Odd trials zero the front half, rounded up: k = 5 clears three symbols, and k = 1 leaves
      // an all-zero message.
      if (trial % 2 == 1) std::fill(message.begin(), message.begin() + (code.k + 1) / 2, 0);
      const Bytes codeword = codec::encode(encoder.get(), message, code.n);
      // The std::equal below takes no end for its second range, so the length has to be settled
      // first.
      ASSERT_EQ(codeword.size(), static_cast<std::size_t>(code.n));
      // Both checks are needed: the prefix alone would pass with wrong parity, and the codeword
      // test alone would accept the codeword of another message.
      EXPECT_TRUE(std::equal(message.begin(), message.end(), codeword.begin()));
      EXPECT_TRUE(code.isCodeword(codeword));
    }
  }
}

// Every layout the encoder allows gives the codeword of separate arrays and
// writes nothing outside the codeword and the buffer.
TEST(RSEncode, SharedArraysGiveTheSameCodeword) {
  // Unscoped, so that a layout converts to an integer for std::to_string; the trace shows 0 for
  // Separate up to 4 for AllInBuffer.
  enum Layout { Separate, CodewordOnMessage, CodewordInBuffer, MessageInBuffer, AllInBuffer };
  std::mt19937 rng(kSeed + 2);
  for (const codec::FieldCase& fc : codec::kFields) {
    Owned<GFContext_8u> field = makeField(fc.polyBits, fc.m);
    const codec::Code code = codec::randomCode(rng, field.get(), fc);
    Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), code.n, code.k, code.root);
    const Bytes message = codec::randomSymbols(rng, static_cast<std::size_t>(code.k), code.order());
    const Bytes expected = codec::encode(encoder.get(), message, code.n);
    // The reported size is 2n - k, which exceeds n, so a whole codeword fits in the buffer for the
    // layouts that put it there.
    const std::size_t bufferSize = static_cast<std::size_t>(codec::encodeBufferSize(encoder.get()));
    const std::size_t n = static_cast<std::size_t>(code.n);
    for (Layout layout : {Separate, CodewordOnMessage, CodewordInBuffer, MessageInBuffer, AllInBuffer}) {
      SCOPED_TRACE(codec::describe(code) + ", layout " + std::to_string(layout));
      codec::Guarded buffer = codec::guarded(bufferSize, 0xEE);
      codec::Guarded codewordArray = codec::guarded(n, 0xDD);
      codec::Guarded messageArray = codec::guarded(message);
      // The record is 40 bytes followed by n - k + 1 coefficients, hence n - k + 41. It is copied
      // before the call to show that encoding leaves the context unchanged.
      const Bytes contextBefore = snapshot(encoder.get(), static_cast<std::size_t>(code.n - code.k + 41));
      uint8_t* m = messageArray.data();
      uint8_t* c = codewordArray.data();
      // The message goes to the front of the codeword array, which has n places, so the parity
      // still has room after it.
      if (layout == CodewordOnMessage) {
        std::copy(message.begin(), message.end(), c);
        m = c;
      } else if (layout == MessageInBuffer || layout == AllInBuffer) {
        std::copy(message.begin(), message.end(), buffer.data());
        m = buffer.data();
      }
      // AllInBuffer passes through the branch above as well, so message, codeword and working
      // buffer then all start at the same address.
      if (layout == CodewordInBuffer || layout == AllInBuffer) c = buffer.data();
      ASSERT_EQ(ruksRSEncode_8u(m, c, encoder.get(), buffer.data()), StatusOk);
      EXPECT_EQ(Bytes(c, c + n), expected);
      EXPECT_TRUE(buffer.guardsIntact());
      EXPECT_TRUE(codewordArray.guardsIntact());
      EXPECT_TRUE(messageArray.guardsIntact());
      if (layout != CodewordOnMessage) {
        EXPECT_EQ(messageArray.contents(), message);
      }
      EXPECT_EQ(snapshot(encoder.get(), contextBefore.size()), contextBefore);
    }
  }
}

TEST(RSEncodeGetSize, ReportsAndRefuses) {
  // Accepted sizes follow 41 + n - k: 255 and 1 give 295, 255 and 223 give 73. The limits shown
  // are n from 2 to 255 and k from 1 to n - 1.
  const codec::SizeCase cases[] = {
      {255, 1, StatusOk, 295},        {2, 1, StatusOk, 42},         {255, 223, StatusOk, 73},
      {256, 1, StatusOutOfRange, -1}, {1, 0, StatusOutOfRange, -1}, {10, 10, StatusOutOfRange, -1},
      {10, 0, StatusOutOfRange, -1},  {1, 1, StatusOutOfRange, -1}, {-5, -9, StatusOutOfRange, -1},
  };
  codec::expectSizeQueries(ruksRSEncodeGetSize_8u, cases);
  // The lengths are wrong here too, so this status shows that the null check comes first.
  EXPECT_EQ(ruksRSEncodeGetSize_8u(256, 0, nullptr), StatusNullPointer);
}

TEST(RSEncodeInit, WritesTheRecordInItsReportedSize) {
  Owned<GFContext_8u> field = makeField(0x13);
  GuardedBlock block{};
  // A fatal failure inside the helper only returns from the helper; this wrapper stops the test
  // too, before it reads a block that was never filled.
  ASSERT_NO_FATAL_FAILURE(codec::initInReportedSize<RSEncodeContext_8u>(
      ruksRSEncodeGetSize_8u, ruksRSEncodeInit_8u, field.get(), TagRSEncode, block));
  auto* encoder = block.as<RSEncodeContext_8u>();
  // The generator is an ordinary polynomial record of maximum degree n - k.
  EXPECT_EQ(fieldAt(encoder, 20), TagPolyGF);
  // Counts coefficients, one more than the degree of 4 read below.
  EXPECT_EQ(fieldAt(encoder, 24), 5u);
  uint8_t* coeffs = nullptr;
  int32_t degree = -1;
  const GFContext_8u* polyField = nullptr;
  ASSERT_EQ(ruksPolyGFGetRef_8u(&coeffs, &degree, &polyField, rsGeneratorRecord(encoder)), StatusOk);
  EXPECT_EQ(coeffs, block.bytes.data() + 40);
  EXPECT_EQ(degree, 4);
  // The same address, not an equal copy: the field must stay alive as long as the encoder is used.
  EXPECT_EQ(polyField, field.get());
}

TEST(RSEncodeInit, ChecksInOrderAndWritesNothingOnFailure) {
  Owned<GFContext_8u> field = makeField(0xB);
  Owned<PolyGF_8u> notAField = makePoly(field.get(), 4);
  // A valid record of another kind, so the pointer is not null and only its tag can give it away.
  const auto* wrongTag = reinterpret_cast<const GFContext_8u*>(notAField.get());
  // Several rows carry two or more faults, and the expected status belongs to the check that runs
  // first: null pointers, then the tag, then the lengths, then the root. In GF(8) the symbols are
  // 0 to 7, so both n and the root are refused at 8. Root 0x100 fails because its low byte is 0.
  const codec::InitCase cases[] = {
      {"null field", 7, 3, nullptr, 2, false, StatusNullPointer},
      {"null block", 7, 3, field.get(), 2, true, StatusNullPointer},
      {"null block before tag", 99, 3, wrongTag, 0, true, StatusNullPointer},
      {"not a field", 7, 3, wrongTag, 2, false, StatusContextMismatch},
      {"tag before lengths", 99, 3, wrongTag, 0, false, StatusContextMismatch},
      {"n of the field's order", 8, 3, field.get(), 2, false, StatusOutOfRange},
      {"n below 2", 1, 0, field.get(), 2, false, StatusOutOfRange},
      {"k of 0", 7, 0, field.get(), 2, false, StatusOutOfRange},
      {"k of n", 7, 7, field.get(), 2, false, StatusOutOfRange},
      {"lengths before root", 8, 3, field.get(), 0, false, StatusOutOfRange},
      {"root 0", 7, 3, field.get(), 0, false, StatusBadArgument},
      {"root of the field's order", 7, 3, field.get(), 8, false, StatusBadArgument},
      {"root 0x100", 7, 3, field.get(), 0x100, false, StatusBadArgument},
  };
  codec::expectInitRefuses<RSEncodeContext_8u>(ruksRSEncodeInit_8u, cases, 64);
}

TEST(RSEncodeInit, RootTakesTheLowByteOnly) {
  Owned<GFContext_8u> field = makeField(0xB);
  Owned<RSEncodeContext_8u> plain = codec::makeEncoder(field.get(), 7, 3, 2);
  // 0x102 keeps only 0x02, a nonzero element of GF(8), so it must match root 2.
  Owned<RSEncodeContext_8u> wide = codec::makeEncoder(field.get(), 7, 3, 0x102);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(generatorOf(wide.get()), generatorOf(plain.get()));
}

TEST(RSEncodeGetBufferSize, ReportsTwiceNMinusK) {
  Owned<GFContext_8u> field = makeField(0xB);
  Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), 7, 3, 2);
  int32_t size = -1;
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(encoder.get(), &size), StatusOk);
  // The size is 2n - k, here 14 - 3 = 11, and not twice the difference, which would be 8.
  EXPECT_EQ(size, 11);

  // Reset so that the last check can tell whether a refused call stored anything.
  size = -1;
  const auto* wrongTag = reinterpret_cast<const RSEncodeContext_8u*>(field.get());
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(nullptr, &size), StatusNullPointer);
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(encoder.get(), nullptr), StatusNullPointer);
  // Wrong tag and null output together: the null check wins.
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(wrongTag, nullptr), StatusNullPointer);
  EXPECT_EQ(ruksRSEncodeGetBufferSize_8u(wrongTag, &size), StatusContextMismatch);
  EXPECT_EQ(size, -1);
}

// Entry checks of the encoder in order, each leaving codeword and buffer as
// they were. A message byte not below the field's order is refused.
TEST(RSEncode, ChecksInOrderAndWritesNothingOnFailure) {
  Owned<GFContext_8u> field = makeField(0x13);
  Owned<RSEncodeContext_8u> encoder = codec::makeEncoder(field.get(), 15, 11, 2);
  const auto* wrongTag = reinterpret_cast<const RSEncodeContext_8u*>(field.get());
  Bytes good(11, 3);
  Bytes bad = good;
  // 16 is the smallest value outside GF(16). It sits in the last message place, so an encoder that
  // wrote output while still scanning would already have changed the codeword or buffer.
  bad[10] = 16;
  struct Case {
    const char* what;
    const uint8_t* message;
    // A flag rather than a pointer, because the arrays are made afresh for each case inside the
    // loop.
    bool nullCodeword;
    const RSEncodeContext_8u* context;
    bool nullBuffer;
    int32_t status;
  };
  const Case cases[] = {
      {"null message", nullptr, false, encoder.get(), false, StatusNullPointer},
      {"null codeword", good.data(), true, encoder.get(), false, StatusNullPointer},
      {"null context", good.data(), false, nullptr, false, StatusNullPointer},
      {"null buffer", good.data(), false, encoder.get(), true, StatusNullPointer},
      {"null before tag", good.data(), true, wrongTag, false, StatusNullPointer},
      {"wrong tag", good.data(), false, wrongTag, false, StatusContextMismatch},
      {"tag before symbols", bad.data(), false, wrongTag, false, StatusContextMismatch},
      {"symbol not in the field", bad.data(), false, encoder.get(), false, StatusOutOfRange},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    codec::Guarded codeword = codec::guarded(15, 0xDD);
    // 19 is 2n - k for n = 15 and k = 11.
    codec::Guarded buffer = codec::guarded(19, 0xEE);
    const Bytes codewordBefore = codeword.bytes;
    const Bytes bufferBefore = buffer.bytes;
    EXPECT_EQ(ruksRSEncode_8u(c.message, c.nullCodeword ? nullptr : codeword.data(), c.context,
                              c.nullBuffer ? nullptr : buffer.data()),
              c.status);
    EXPECT_EQ(codeword.bytes, codewordBefore);
    EXPECT_EQ(buffer.bytes, bufferBefore);
  }
}

}  // namespace
