// The C++ interface: owning objects that keep their records in place, round
// trips through both decoders with the corrected positions reported, and
// failures that arrive as statuses without touching the caller's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "rukot.h"
#include "rukot.hpp"
#include "support/canary.hpp"

namespace {

static_assert(std::is_same_v<rukot::Status, rukot::StatusCode>, "the earlier name stays usable");

using rukot::Algorithm;
using rukot::Decoder;
using rukot::Encoder;
using rukot::Field;
using rukot::FirstRoot;
using rukot::Polynomial;
using rukot::StatusCode;

// One code to try: the field's polynomial with bit i as the coefficient of x^i, the codeword and
// message lengths, and the first root.
struct Code {
  uint32_t polyBits;
  int32_t n;
  int32_t k;
  // The field element itself and not its exponent: 4 in GF(8) is alpha^2.
  uint8_t firstRoot;
};

// Full-length codes over GF(256), GF(16) and GF(8), and one of length 40 where the field would
// allow 255. Their parity counts are 32, 10, 4 and 4.
constexpr Code kCodes[] = {{0x11D, 255, 223, 2}, {0x11D, 40, 30, 1}, {0x13, 15, 11, 2}, {0xB, 7, 3, 4}};

// Damages a codeword with errors at random positions and erases others,
// 2 * errors + erasures <= n - k, and reports which bytes now differ.
struct Damage {
  // In the order drawn, so usually unsorted, whereas the three lists below are filled by an
  // ascending scan. Decoders thus get erasures in arbitrary order while the expected reports are
  // sorted.
  std::vector<int32_t> erasures;
  std::vector<int32_t> changed;
  std::vector<int32_t> changedErasures;
  std::vector<int32_t> changedOthers;
};

// Alters word in place. order is the number of field elements, so that the symbols written are
// valid in the field.
Damage damage(std::vector<uint8_t>& word, int32_t parityCount, int32_t order, std::mt19937& random) {
  const int32_t n = static_cast<int32_t>(word.size());
  // An error costs two parity symbols and an erasure one, so the erasures are drawn from what the
  // errors leave. With 32 parity symbols and 10 errors, up to 12 erasures may follow.
  const int32_t errors = std::uniform_int_distribution<int32_t>(0, parityCount / 2)(random);
  const int32_t erasures = std::uniform_int_distribution<int32_t>(0, parityCount - 2 * errors)(random);
  std::vector<int32_t> positions(static_cast<std::size_t>(n));
  std::iota(positions.begin(), positions.end(), 0);
  // Taking positions from the front of a shuffled list keeps them distinct, so no place is both an
  // error and an erasure and the cost is not miscounted.
  std::shuffle(positions.begin(), positions.end(), random);
  std::uniform_int_distribution<int32_t> symbol(0, order - 1);
  Damage result;
  const std::vector<uint8_t> sent = word;
  for (int32_t i = 0; i < errors + erasures; ++i) {
    const int32_t j = positions[static_cast<std::size_t>(i)];
    // Flipping the lowest bit, as the next step may do, keeps the symbol in the field because the
    // order is a power of two: in GF(16) 15 becomes 14.
    uint8_t value = static_cast<uint8_t>(symbol(random));
    // An error must change the symbol; an erased one may hold anything.
    if (i < errors && value == sent[static_cast<std::size_t>(j)]) value ^= 1;
    word[static_cast<std::size_t>(j)] = value;
    if (i >= errors) result.erasures.push_back(j);
  }
  // The changes are found by comparing with the sent word, not noted while drawing, because an
  // erased position may have drawn the value it already held.
  for (int32_t j = 0; j < n; ++j) {
    if (word[static_cast<std::size_t>(j)] == sent[static_cast<std::size_t>(j)]) continue;
    result.changed.push_back(j);
    const bool listed = std::find(result.erasures.begin(), result.erasures.end(), j) != result.erasures.end();
    (listed ? result.changedErasures : result.changedOthers).push_back(j);
  }
  return result;
}

// Each trial checks the repaired word and the three position lists against what damage really
// changed, so a decoder that repairs the data but misreports its work fails too.
TEST(CppInterface, RoundTripsReportTheCorrectedPositions) {
  for (const Code& code : kCodes) {
    auto field = Field::create(code.polyBits);
    ASSERT_TRUE(field) << rukot::describe(field.status);
    auto encoder = Encoder::create(field.value, code.n, code.k, code.firstRoot);
    ASSERT_TRUE(encoder) << rukot::describe(encoder.status);
    for (Algorithm algorithm : {Algorithm::berlekampMassey, Algorithm::euclidean}) {
      auto decoder = Decoder::create(field.value, code.n, code.k, code.firstRoot, algorithm);
      ASSERT_TRUE(decoder) << rukot::describe(decoder.status);
      // Fixed for a given code and algorithm, so a failing trial can be repeated from the trace.
      // For n = 255 it is 7766 plus the algorithm's number.
      const uint32_t seed = 7001u + static_cast<uint32_t>(code.n) * 3u + static_cast<uint32_t>(algorithm);
      SCOPED_TRACE(testing::Message() << "n " << code.n << " k " << code.k << " algorithm "
                                      << static_cast<int>(algorithm) << " seed " << seed);
      std::mt19937 random(seed);
      std::uniform_int_distribution<int32_t> symbol(0, field.value.order() - 1);
      for (int trial = 0; trial < 50; ++trial) {
        std::vector<uint8_t> message(static_cast<std::size_t>(code.k));
        for (uint8_t& byte : message) byte = static_cast<uint8_t>(symbol(random));
        std::vector<uint8_t> sent(static_cast<std::size_t>(code.n));
        ASSERT_EQ(encoder.value.encode(message, sent), StatusCode::ok);
        // The code is systematic: the first k symbols of the codeword are the message unchanged,
        // and the parity follows.
        ASSERT_TRUE(std::equal(message.begin(), message.end(), sent.begin()));

        std::vector<uint8_t> word = sent;
        const Damage done = damage(word, code.n - code.k, field.value.order(), random);
        const auto corrected = decoder.value.decode(word, done.erasures);
        ASSERT_EQ(corrected.status, StatusCode::ok) << "trial " << trial;
        EXPECT_EQ(word, sent) << "trial " << trial;
        const auto positions = corrected.value.positions();
        // The reported positions are expected in ascending order and without erased places whose
        // value was right all along.
        EXPECT_EQ(std::vector<int32_t>(positions.begin(), positions.end()), done.changed)
            << "trial " << trial;
        const auto erasures = corrected.value.erasures();
        const auto errors = corrected.value.errors();
        EXPECT_EQ(std::vector<int32_t>(erasures.begin(), erasures.end()), done.changedErasures)
            << "trial " << trial;
        EXPECT_EQ(std::vector<int32_t>(errors.begin(), errors.end()), done.changedOthers)
            << "trial " << trial;
      }
    }
  }
}

TEST(CppInterface, MatchesTheCCallsByteForByte) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  ASSERT_TRUE(encoder);
  std::mt19937 random(4242);
  SCOPED_TRACE("seed 4242");
  std::vector<uint8_t> message(223);
  // The low eight bits of a draw are enough here, as any byte is an element of GF(256).
  for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());

  std::vector<uint8_t> viaCpp(255), viaC(255), scratch(static_cast<std::size_t>(encoder.value.scratchSize()));
  ASSERT_EQ(encoder.value.encode(message, viaCpp), StatusCode::ok);
  // Goes through the wrapper's own context, so the comparison covers the wrapper's handling of the
  // call with the same record and not a second initialisation.
  ASSERT_EQ(ruksRSEncode_8u(message.data(), viaC.data(), encoder.value.get(), scratch.data()), StatusOk);
  EXPECT_EQ(viaCpp, viaC);

  // In place, as the C call allows: the codeword over the message.
  std::vector<uint8_t> inPlace = message;
  // The resize comes before the spans are made, since it may move the storage and leave earlier
  // spans dangling. It keeps the first 223 bytes, the message.
  inPlace.resize(255);
  ASSERT_EQ(encoder.value.encode(std::span(inPlace).first(223), inPlace), StatusCode::ok);
  EXPECT_EQ(inPlace, viaC);
}

// The codecs hold on to the field's record, so that record must stay at its address while the C++
// object owning it moves. The test compares the address across a move and then uses codecs whose
// field has moved away.
TEST(CppInterface, MovingAnObjectKeepsItsRecordInPlace) {
  auto made = Field::create(0x13);
  ASSERT_TRUE(made);
  const GFContext_8u* record = made.value.get();
  Field field = std::move(made.value);
  EXPECT_EQ(field.get(), record);
  // The object moved from no longer has a record, and calls on it answer nullPointer instead of
  // using the one it gave up.
  EXPECT_EQ(made.value.get(), nullptr);
  EXPECT_EQ(made.value.mul(2, 3).status, StatusCode::nullPointer);

  // Built on the field before it moves again, the codec still works after.
  auto encoder = Encoder::create(field, 15, 11, 2);
  auto decoder = Decoder::create(field, 15, 11, 2);
  ASSERT_TRUE(encoder);
  ASSERT_TRUE(decoder);
  // From here the encoder and decoder work with a field whose original C++ object is empty.
  Field movedAgain = std::move(field);
  Decoder movedDecoder = std::move(decoder.value);
  EXPECT_EQ(movedAgain.mul(2, 9).value, 1);  // x * (x^3 + 1) = x^4 + x = 1 modulo x^4 + x + 1

  std::array<uint8_t, 11> message{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::array<uint8_t, 15> word{};
  ASSERT_EQ(encoder.value.encode(message, word), StatusCode::ok);
  const std::array<uint8_t, 15> sent = word;
  // Two errors, the limit for four parity symbols: index 4 is a message symbol, index 13 a parity
  // symbol. 9 and 1 are below 16, so the results remain elements of GF(16).
  word[4] ^= 9;
  word[13] ^= 1;
  const auto corrected = movedDecoder.decode(word);
  ASSERT_EQ(corrected.status, StatusCode::ok);
  EXPECT_EQ(word, sent);
  EXPECT_EQ(corrected.value.count, 2);
  EXPECT_EQ(decoder.value.decode(word).status, StatusCode::nullPointer);
}

TEST(CppInterface, CreationFailuresArriveAsStatuses) {
  auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  auto small = Field::create(0x13);
  ASSERT_TRUE(small);
  const Field empty;
  // The coefficients of 0x11D from the constant term up. Degree 8 needs all nine, so the case that
  // passes the first eight must fail.
  const std::array<uint8_t, 9> primitive{1, 0, 1, 1, 1, 0, 0, 0, 1};
  struct Case {
    const char* what;
    StatusCode status;
    StatusCode expected;
  };
  // The boundaries are met from just outside: 0x211 has its top bit at x^9, 256 is one above the
  // longest codeword, and 16 equals the order of GF(16), where 15 is the longest. 0x101 has an
  // acceptable degree but factors as (x + 1)^8 over GF(2), hence a different status.
  const Case cases[] = {
      {"no generating polynomial", Field::create(0).status, StatusCode::outOfRange},
      {"degree 9", Field::create(0x211).status, StatusCode::outOfRange},
      {"reducible x^8 + 1", Field::create(0x101).status, StatusCode::badArgument},
      {"coefficients too short", Field::create(8, std::span(primitive).first(8)).status,
       StatusCode::badArgument},
      {"coefficients for m", Field::create(8, primitive).status, StatusCode::ok},
      {"n above 255", Encoder::create(field.value, 256, 200, 2).status, StatusCode::outOfRange},
      {"n not below the order", Encoder::create(small.value, 16, 11, 2).status, StatusCode::outOfRange},
      {"first root 0", Encoder::create(field.value, 255, 223, 0).status, StatusCode::badArgument},
      {"encoder on no field", Encoder::create(empty, 255, 223, 2).status, StatusCode::nullPointer},
      {"k equal to n", Decoder::create(field.value, 20, 20, 2).status, StatusCode::outOfRange},
      {"decoder on no field", Decoder::create(empty, 20, 10, 2, Algorithm::euclidean).status,
       StatusCode::nullPointer},
      {"negative maximum degree", Polynomial::create(field.value, -1).status, StatusCode::badArgument},
      {"polynomial on no field", Polynomial::create(empty, 4).status, StatusCode::nullPointer},
  };
  // EXPECT lets the remaining cases run after a mismatch, with the case's own text in the message.
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
}

// Buffers are filled beforehand with a known byte or compared with a saved copy, so that even a
// partial write before the refusal shows.
TEST(CppInterface, FailedCallsWriteNothing) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  auto decoder = Decoder::create(field.value, 255, 223, 2);
  ASSERT_TRUE(encoder);
  ASSERT_TRUE(decoder);

  std::vector<uint8_t> message(223, 7);
  GuardedBlock codeword = guardedBlock(255);
  std::span<uint8_t> codewordBytes(codeword.bytes.data(), codeword.size);
  // Each call is wrong in a single respect: a message one byte short, a codeword one byte short,
  // then a scratch block one byte short.
  EXPECT_EQ(encoder.value.encode(std::span(message).first(222), codewordBytes), StatusCode::badArgument);
  EXPECT_EQ(encoder.value.encode(message, codewordBytes.first(254)), StatusCode::badArgument);
  std::vector<uint8_t> shortScratch(static_cast<std::size_t>(encoder.value.scratchSize()) - 1, kCanary);
  EXPECT_EQ(encoder.value.encode(message, codewordBytes, shortScratch), StatusCode::badArgument);
  // Counts over all the block's bytes and not just the span handed out, so that the check is not
  // limited to the codeword itself.
  EXPECT_EQ(std::count(codeword.bytes.begin(), codeword.bytes.end(), kCanary),
            static_cast<std::ptrdiff_t>(codeword.bytes.size()));
  EXPECT_EQ(std::count(shortScratch.begin(), shortScratch.end(), kCanary),
            static_cast<std::ptrdiff_t>(shortScratch.size()));

  std::vector<uint8_t> sent(255);
  ASSERT_EQ(encoder.value.encode(message, sent), StatusCode::ok);
  std::vector<uint8_t> word = sent;
  // Seventeen errors at 0, 13, up to 208, one more than 32 parity symbols can correct. The damage
  // is within the call's valid arguments, so the decoder has to find out by itself that it cannot
  // succeed.
  for (int32_t j = 0; j < 17; ++j) word[static_cast<std::size_t>(j * 13)] ^= 0xC3;
  const std::vector<uint8_t> received = word;
  // Thirty-three distinct positions against 32 parity symbols, one too many even without errors.
  std::vector<int32_t> tooMany(33);
  std::iota(tooMany.begin(), tooMany.end(), 0);
  // 255 is the first index outside the word. The valid 3 before it shows that one bad entry
  // refuses the whole list.
  const std::vector<int32_t> outside{3, 255};
  struct Case {
    const char* what;
    std::span<uint8_t> word;
    std::span<const int32_t> erasures;
    StatusCode expected;
  };
  // The spans refer to word itself, not to copies, so the comparison with received after each case
  // sees what the decoder did to the caller's memory.
  const Case cases[] = {
      {"short word", std::span(word).first(254), {}, StatusCode::badArgument},
      {"more erasures than parity symbols", word, tooMany, StatusCode::badArgument},
      {"erasure outside the word", word, outside, StatusCode::badArgument},
      {"17 errors", word, {}, StatusCode::decodeFailure},
  };
  for (const Case& c : cases) {
    const auto result = decoder.value.decode(c.word, c.erasures);
    EXPECT_EQ(result.status, c.expected) << c.what;
    // A failed result reports no corrections, so a caller reading the count gets 0.
    EXPECT_EQ(result.value.count, 0) << c.what;
    EXPECT_EQ(word, received) << c.what;
  }
  // One byte less than the decoder asks for, filled so that any use of it would be seen.
  std::vector<uint8_t> ownScratch(static_cast<std::size_t>(decoder.value.scratchSize()) - 1, kCanary);
  // as_const makes this the call a shared decoder offers, with the scratch given by the caller.
  EXPECT_EQ(std::as_const(decoder.value).decode(word, {}, ownScratch).status, StatusCode::badArgument);
  EXPECT_EQ(std::count(ownScratch.begin(), ownScratch.end(), kCanary),
            static_cast<std::ptrdiff_t>(ownScratch.size()));
  EXPECT_EQ(word, received);
}

// Calls through const references with the caller's own scratch, the form for a codec used from
// several places at once. One block of the larger size serves both, as the calls follow each
// other.
TEST(CppInterface, SharedCodecWithTheCallersScratch) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  auto decoder = Decoder::create(field.value, 255, 223, 2, Algorithm::euclidean);
  ASSERT_TRUE(encoder);
  ASSERT_TRUE(decoder);
  const Encoder& sharedEncoder = encoder.value;
  const Decoder& sharedDecoder = decoder.value;
  std::vector<uint8_t> scratch(
      static_cast<std::size_t>(std::max(sharedEncoder.scratchSize(), sharedDecoder.scratchSize())));

  std::vector<uint8_t> message(223);
  // Byte j is j + 1, at most 223, so no value wraps to 0 and clearing a message byte below is sure
  // to change it.
  std::iota(message.begin(), message.end(), uint8_t{1});
  std::vector<uint8_t> sent(255);
  ASSERT_EQ(sharedEncoder.encode(message, sent, scratch), StatusCode::ok);
  std::vector<uint8_t> word = sent;
  // Byte 50 is listed as erased but keeps its value: no list reports it.
  const std::vector<int32_t> erasures{0, 254, 50, 100};
  // Four erasures and one error at 17 need 4 + 2 of the 32 parity symbols. Byte 254 is parity,
  // whose value the test does not know, so it is altered by XOR; setting it to 0 might have
  // changed nothing.
  word[0] = 0;
  word[100] = 0;
  word[254] ^= 0xFF;
  word[17] ^= 0x80;
  const auto corrected = sharedDecoder.decode(word, erasures, scratch);
  ASSERT_EQ(corrected.status, StatusCode::ok);
  EXPECT_EQ(word, sent);
  const auto positions = corrected.value.positions();
  // Byte 100 of this message is 101, so erasing it to 0 changed it too.
  EXPECT_EQ(std::vector<int32_t>(positions.begin(), positions.end()),
            (std::vector<int32_t>{0, 17, 100, 254}));
  const auto erased = corrected.value.erasures();
  const auto errors = corrected.value.errors();
  EXPECT_EQ(std::vector<int32_t>(erased.begin(), erased.end()), (std::vector<int32_t>{0, 100, 254}));
  EXPECT_EQ(std::vector<int32_t>(errors.begin(), errors.end()), (std::vector<int32_t>{17}));
}

TEST(CppInterface, RepeatedErasuresCountOnce) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  ASSERT_TRUE(encoder);
  std::vector<uint8_t> message(223);
  std::iota(message.begin(), message.end(), uint8_t{3});
  std::vector<uint8_t> sent(255);
  ASSERT_EQ(encoder.value.encode(message, sent), StatusCode::ok);
  // Counted with their repeats, both lists exceed the 32 parity symbols
  // (34 and 14 * 2 + 40); counted once, they fit exactly or nearly.
  struct Case {
    const char* what;
    int32_t errors;
    std::vector<int32_t> erasures;
    std::vector<int32_t> expectedErasures;
  };
  // Counted once, the first case needs 2 * 15 + 2 = 32, exactly the parity, and the second 2 * 14
  // + 1 = 29. The parentheses in the second make forty copies of 200; braces would make a list of
  // the two numbers.
  const Case cases[] = {
      {"two positions named five times, 15 errors", 15, {7, 7, 9, 7, 9}, {7, 9}},
      {"40 entries naming three positions, 14 errors", 14, std::vector<int32_t>(40, 200), {200}},
  };
  for (Algorithm algorithm : {Algorithm::berlekampMassey, Algorithm::euclidean}) {
    auto decoder = Decoder::create(field.value, 255, 223, 2, algorithm);
    ASSERT_TRUE(decoder);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", algorithm " << static_cast<int>(algorithm));
      std::vector<uint8_t> word = sent;
      std::vector<int32_t> expectedErrors;
      for (int32_t i = 0; i < c.errors; ++i) {
        // Positions 20, 31 and so on up to 174, which miss 7, 9 and 200, so no error lands on an
        // erased place and the two reported lists stay apart.
        const int32_t j = 20 + 11 * i;
        word[static_cast<std::size_t>(j)] ^= 0x5C;
        expectedErrors.push_back(j);
      }
      // The erased bytes are changed as well, since an erasure that still holds its right value
      // would not be reported.
      for (int32_t j : c.expectedErasures) word[static_cast<std::size_t>(j)] ^= 0xFF;
      const auto corrected = decoder.value.decode(word, c.erasures);
      ASSERT_EQ(corrected.status, StatusCode::ok);
      EXPECT_EQ(word, sent);
      const auto erased = corrected.value.erasures();
      const auto errors = corrected.value.errors();
      EXPECT_EQ(std::vector<int32_t>(erased.begin(), erased.end()), c.expectedErasures);
      EXPECT_EQ(std::vector<int32_t>(errors.begin(), errors.end()), expectedErrors);
    }
  }
}

TEST(CppInterface, ExpAlphaTakesAnyIntegerExponent) {
  auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  const Field& f = field.value;
  // alpha = x has order 255 in GF(256): alpha^8 = x^4 + x^3 + x^2 + 1, and
  // 2^40 = (2^8)^5 = 1 modulo 255.
  struct Case {
    int64_t e;
    uint8_t expected;
  };
  // Exponents count modulo 255: 263 and -247 both reduce to 8 and give 0x1D. -1 gives 0x8E, the
  // inverse of 2, since 2 * 0x8E = 0x11C, which less 0x11D leaves 1.
  const Case cases[] = {{0, 1},      {1, 2},     {8, 0x1D}, {255, 1},     {256, 2},
                        {263, 0x1D}, {-1, 0x8E}, {-255, 1}, {-247, 0x1D}, {int64_t{1} << 40, 2}};
  for (const Case& c : cases) {
    const auto power = f.expAlpha(c.e);
    EXPECT_EQ(power.status, StatusCode::ok) << c.e;
    EXPECT_EQ(power.value, c.expected) << c.e;
  }
  // -2^63 = -2^7 = 127 modulo 255.
  EXPECT_EQ(f.expAlpha(std::numeric_limits<int64_t>::min()).value, f.expAlpha(127).value);

  // Against the C library's general power, which takes any 32-bit exponent,
  // in fields of every kind: GF(2), small ones, one whose polynomial is not
  // primitive (its alpha is not x).
  for (uint32_t bits : {0x3u, 0x7u, 0x13u, 0x25u, 0x11Bu, 0x11Du}) {
    auto made = Field::create(bits);
    ASSERT_TRUE(made) << std::hex << bits;
    const Field& g = made.value;
    const rukot::Element alpha = g.alpha().value;
    // Runs through several full periods on both sides of zero even in GF(256), where the powers
    // repeat after 255 steps.
    for (int32_t e = -1000; e <= 1000; ++e) {
      const auto power = g.expAlpha(e);
      ASSERT_EQ(power.status, StatusCode::ok) << std::hex << bits << std::dec << " e " << e;
      // Starts from the alpha the field reports, not from 2, which would be the wrong base for
      // 0x11B and no element at all in GF(2).
      ASSERT_EQ(power.value, g.pow(alpha, e).value) << std::hex << bits << std::dec << " e " << e;
    }
  }
  EXPECT_EQ(Field().expAlpha(3).status, StatusCode::nullPointer);
}

// Two encoders, one given the exponent and one the element, must produce the same codeword, and a
// decoder given the exponent must repair a codeword from the encoder given the element.
TEST(CppInterface, FirstRootByExponentNamesTheSameCode) {
  // 0x11B is not primitive, so its alpha is the element 3 rather than x.
  struct Case {
    uint32_t polyBits;
    int64_t exponent;
    uint8_t element;
  };
  // Modulo 255, -254 and 256 both reduce to 1 and so name the element 2 for 0x11D, while exponent
  // 0 names 1.
  const Case cases[] = {{0x11D, 1, 2},    {0x11D, 0, 1},   {0x11D, -254, 2},
                        {0x11D, 8, 0x1D}, {0x11D, 256, 2}, {0x11B, 1, 3}};
  std::mt19937 random(515);
  SCOPED_TRACE("seed 515");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.polyBits << std::dec << " exponent " << c.exponent);
    auto field = Field::create(c.polyBits);
    ASSERT_TRUE(field);
    auto byExponent = Encoder::create(field.value, 60, 44, FirstRoot::exponent(c.exponent));
    auto byElement = Encoder::create(field.value, 60, 44, FirstRoot::element(c.element));
    auto decoder = Decoder::create(field.value, 60, 44, FirstRoot::exponent(c.exponent));
    ASSERT_TRUE(byExponent && byElement && decoder);
    std::vector<uint8_t> message(44);
    for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> one(60), other(60);
    ASSERT_EQ(byExponent.value.encode(message, one), StatusCode::ok);
    ASSERT_EQ(byElement.value.encode(message, other), StatusCode::ok);
    EXPECT_EQ(one, other);
    // One error in the second encoder's word. Had the decoder been built for other roots, it would
    // not restore exactly this word.
    other[5] ^= 1;
    ASSERT_EQ(decoder.value.decode(other).status, StatusCode::ok);
    EXPECT_EQ(one, other);
  }
  // libfec's fcr = 0 is the element 1, which names a code; the element 0
  // does not.
  auto field = Field::create(0x11D);
  // Exponent 0 and element 0 are easily confused: the first means alpha^0 = 1, while 0 is no power
  // of alpha at all.
  EXPECT_EQ(Encoder::create(field.value, 255, 223, FirstRoot::exponent(0)).status, StatusCode::ok);
  EXPECT_EQ(Encoder::create(field.value, 255, 223, FirstRoot::element(0)).status, StatusCode::badArgument);
  const Field empty;
  EXPECT_EQ(Decoder::create(empty, 255, 223, FirstRoot::exponent(0)).status, StatusCode::nullPointer);
}

TEST(CppInterface, ElementArithmeticAndItsErrors) {
  auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  const Field& f = field.value;
  EXPECT_EQ(f.degree(), 8);
  EXPECT_EQ(f.order(), 256);
  EXPECT_EQ(f.alpha().value, 2);
  // x * x^7 = x^8, which reduces by x^8 = x^4 + x^3 + x^2 + 1 to 0x1D; the division after it
  // undoes this product.
  EXPECT_EQ(f.mul(2, 0x80).value, 0x1D);
  EXPECT_EQ(f.div(0x1D, 0x80).value, 2);
  EXPECT_EQ(f.inv(f.inv(0x53).value).value, 0x53);
  EXPECT_EQ(f.pow(2, -1).value, f.inv(2).value);
  // Comes back unchanged because 200 lies below 255; a logarithm cannot tell an exponent from the
  // same one plus 255.
  EXPECT_EQ(f.logAlpha(f.expAlpha(200).value).value, 200);
  EXPECT_EQ(f.add(0x53, 0xCA).value, 0x53 ^ 0xCA);

  EXPECT_EQ(f.div(5, 0).status, StatusCode::divisionByZero);
  EXPECT_EQ(f.inv(0).status, StatusCode::divisionByZero);
  EXPECT_EQ(f.logAlpha(0).status, StatusCode::badArgument);
  auto small = Field::create(0x13);
  // Elements are range-checked, and 16 is the first value outside GF(16). Exponents are not: the
  // next line takes 16 and reduces it modulo 15 to 1.
  EXPECT_EQ(small.value.mul(16, 1).status, StatusCode::outOfRange);
  EXPECT_EQ(small.value.expAlpha(16).value, small.value.alpha().value);
}

TEST(CppInterface, PolynomialsDivideRootAndTest) {
  auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  const Field& f = field.value;
  // (x + 3)(x + 7)(x + 0x40) has the roots 3, 7 and 0x40.
  auto a = Polynomial::create(f, 1, std::array<uint8_t, 2>{3, 1});
  auto b = Polynomial::create(f, 1, std::array<uint8_t, 2>{7, 1});
  auto c = Polynomial::create(f, 1, std::array<uint8_t, 2>{0x40, 1});
  // The results are given exactly the room they need: degree 1 + 1 for ab and 2 + 1 for abc.
  auto ab = Polynomial::create(f, 2);
  auto abc = Polynomial::create(f, 3);
  ASSERT_TRUE(a && b && c && ab && abc);
  ASSERT_EQ(multiply(a.value, b.value, ab.value), StatusCode::ok);
  ASSERT_EQ(multiply(ab.value, c.value, abc.value), StatusCode::ok);
  EXPECT_EQ(abc.value.degree(), 3);
  EXPECT_EQ(abc.value.value(7).value, 0);

  std::array<uint8_t, 3> found{};
  const auto roots = rukot::roots(abc.value, found);
  ASSERT_EQ(roots.status, StatusCode::ok);
  // The roots are expected in ascending order.
  EXPECT_EQ(std::vector<uint8_t>(roots.value.begin(), roots.value.end()), (std::vector<uint8_t>{3, 7, 0x40}));
  // A degree 3 polynomial may have three roots, and two places are refused without writing to
  // either of them.
  std::array<uint8_t, 2> tooShort{kCanary, kCanary};
  EXPECT_EQ(rukot::roots(abc.value, tooShort).status, StatusCode::badArgument);
  EXPECT_EQ(tooShort, (std::array<uint8_t, 2>{kCanary, kCanary}));

  auto quotient = Polynomial::create(f, 3);
  auto remainder = Polynomial::create(f, 3);
  ASSERT_EQ(divide(abc.value, c.value, quotient.value, remainder.value), StatusCode::ok);
  // Dividing the product by one of its factors gives back the other two multiplied. The remainder
  // is the zero polynomial, which is reported as degree 0 with the single coefficient 0.
  EXPECT_TRUE(std::ranges::equal(quotient.value.coefficients(), ab.value.coefficients()));
  EXPECT_EQ(remainder.value.degree(), 0);
  EXPECT_EQ(remainder.value.coefficients()[0], 0);
  // The product may not be written over one of its own factors; this is a bad argument, whereas
  // too little room is a status of its own.
  EXPECT_EQ(multiply(a.value, b.value, a.value), StatusCode::badArgument);
  // The square has degree 6 and ab holds at most degree 2.
  EXPECT_EQ(multiply(abc.value, abc.value, ab.value), StatusCode::noRoom);

  // The tests decide over the polynomial's own field: a polynomial that
  // defines GF(2^m) over GF(2) has roots in GF(2^m) itself, and x^4 + x + 1
  // splits into two quadratics over GF(4). Degree 1 is never primitive.
  auto binary = Field::create(0x3);
  auto four = Field::create(0x7);
  ASSERT_TRUE(binary && four);
  struct Case {
    const Field* over;
    uint32_t bits;
    bool irreducible;
    bool primitive;
  };
  // The same bits give different answers over different fields: 0x7 is irreducible over GF(2) but
  // has its roots in GF(4), and so in GF(256), which contains GF(4). 0x11B is irreducible without
  // being primitive, since x has order 51 modulo it and not 255. 0x101 is (x + 1)^8.
  const Case cases[] = {{&binary.value, 0x11D, true, true},
                        {&binary.value, 0x11B, true, false},
                        {&binary.value, 0x101, false, false},
                        {&binary.value, 0x7, true, true},
                        {&f, 0x11D, false, false},
                        {&f, 0x7, false, false},
                        {&four.value, 0x7, false, false},
                        {&four.value, 0x13, false, false},
                        {&f, 0x3, true, false}};
  for (const Case& t : cases) {
    // The degree is the index of the highest set bit: 0x11D has a bit width of 9, hence degree 8.
    const int32_t degree = static_cast<int32_t>(std::bit_width(t.bits)) - 1;
    SCOPED_TRACE(testing::Message() << std::hex << t.bits << " over GF(2^" << t.over->degree() << ")");
    auto poly = Polynomial::create(*t.over, degree);
    ASSERT_TRUE(poly);
    std::vector<uint8_t> coeffs(static_cast<std::size_t>(degree) + 1);
    // Bit i becomes the coefficient of x^i. 0 and 1 belong to each field used here, so the same
    // bits can be assigned over any of them.
    for (int32_t i = 0; i <= degree; ++i) coeffs[static_cast<std::size_t>(i)] = (t.bits >> i) & 1u;
    ASSERT_EQ(poly.value.assign(coeffs), StatusCode::ok);
    const auto irreducible = rukot::isIrreducible(poly.value);
    const auto primitive = rukot::isPrimitive(poly.value);
    ASSERT_TRUE(irreducible && primitive);
    EXPECT_EQ(irreducible.value, t.irreducible);
    EXPECT_EQ(primitive.value, t.primitive);
  }
  auto poly = Polynomial::create(binary.value, 8);
  // 2 is not an element of GF(2), so the value is out of range though the length is fine. In the
  // next line the values are fine, but ten coefficients exceed the nine that maximum degree 8
  // allows.
  EXPECT_EQ(poly.value.assign(std::array<uint8_t, 2>{2, 1}), StatusCode::outOfRange);
  EXPECT_EQ(poly.value.assign(std::array<uint8_t, 10>{}), StatusCode::badArgument);
}

}  // namespace
