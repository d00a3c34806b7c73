// The C++ interface's arguments at the width the caller gives them: elements
// and first roots that are no elements are refused instead of being cut to
// their low byte, buffers of any byte type and erasure positions of any
// integer type code the same words as uint8_t and int32_t do, codecs made
// from a shared field keep it alive, and statuses work as std::error_code.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "rukot.h"
#include "rukot.hpp"

namespace {

using rukot::Decoder;
using rukot::Encoder;
using rukot::Field;
using rukot::FirstRoot;
using rukot::StatusCode;

// One generating polynomial for each m.
constexpr uint32_t kFieldPolys[] = {0x3, 0x7, 0xB, 0x13, 0x25, 0x43, 0x89, 0x11D};

// Values an int-typed caller might pass: every element and each edge
// around the field and around the wider types.
std::vector<int64_t> candidateValues(int32_t order) {
  std::vector<int64_t> values = {-1,
                                 order,
                                 order + 1,
                                 255,
                                 256,
                                 258,
                                 300,
                                 int64_t{1} << 32,
                                 (int64_t{1} << 32) + 3,
                                 std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max()};
  for (int32_t v = 0; v < order; ++v) values.push_back(v);
  return values;
}

bool isElementOf(int64_t value, int32_t order) { return value >= 0 && value < order; }

// Each binary operation against the C call on the same, in-range bytes; out
// of range at full width must give outOfRange, whatever the low byte is.
TEST(CppArguments, ElementsAreCheckedAtTheirFullWidth) {
  for (const uint32_t poly : kFieldPolys) {
    const auto field = Field::create(poly);
    ASSERT_TRUE(field);
    const int32_t order = field.value.order();
    const auto values = candidateValues(order);
    for (const int64_t a : values) {
      for (const int64_t b : {int64_t{0}, int64_t{1}, int64_t{order - 1}, int64_t{order}, int64_t{300}}) {
        const bool valid = isElementOf(a, order) && isElementOf(b, order);
        const auto mul = field.value.mul(a, b);
        const auto div = field.value.div(a, static_cast<int>(b));
        const auto add = field.value.add(a, static_cast<short>(b));
        if (!valid) {
          EXPECT_EQ(mul.status, StatusCode::outOfRange) << poly << ": " << a << " * " << b;
          EXPECT_EQ(div.status, StatusCode::outOfRange) << poly << ": " << a << " / " << b;
          EXPECT_EQ(add.status, StatusCode::outOfRange) << poly << ": " << a << " + " << b;
          continue;
        }
        uint8_t expected = 0;
        ASSERT_EQ(
            ruksGFMul_8u(static_cast<int32_t>(a), static_cast<int32_t>(b), &expected, field.value.get()),
            StatusOk);
        EXPECT_EQ(mul.value, expected);
        const int32_t divStatus =
            ruksGFDiv_8u(static_cast<int32_t>(a), static_cast<int32_t>(b), &expected, field.value.get());
        EXPECT_EQ(div.status, static_cast<StatusCode>(divStatus));
        if (divStatus == StatusOk) {
          EXPECT_EQ(div.value, expected);
        }
        EXPECT_EQ(add.value, static_cast<uint8_t>(a ^ b));
      }
      if (isElementOf(a, order)) continue;
      const auto unsignedA = static_cast<uint64_t>(a);
      for (const auto status : {field.value.inv(a).status, field.value.neg(unsignedA).status,
                                field.value.logAlpha(a).status, field.value.pow(a, 3).status}) {
        EXPECT_EQ(status, StatusCode::outOfRange) << poly << ": " << a;
      }
    }
  }
}

// Character types and unscoped enumerations, which the C calls took as
// int32_t too, are integers here as well, checked at their own values.
TEST(CppArguments, CharactersAndEnumerationsAreIntegers) {
  enum : int { kTwo = 2, kWide = 300 };
  const auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  EXPECT_EQ(field.value.mul(kTwo, 0x80).value, 0x1D);
  EXPECT_EQ(field.value.mul(kWide, 2).status, StatusCode::outOfRange);
  EXPECT_EQ(field.value.mul(static_cast<signed char>(-1), 2).status, StatusCode::outOfRange);
  EXPECT_EQ(field.value.mul(u'\x80', 2).value, 0x1D);
  EXPECT_EQ(field.value.mul(U'\x1D0', 2).status, StatusCode::outOfRange);
  auto byEnum = Encoder::create(field.value, 255, 223, kTwo);
  auto byElement = Encoder::create(field.value, 255, 223, FirstRoot::element(2));
  ASSERT_TRUE(byEnum && byElement);
  std::array<uint8_t, 223> message{7, 8, 9};
  std::array<uint8_t, 255> first{}, second{};
  ASSERT_EQ(byEnum.value.encode(message, first), StatusCode::ok);
  ASSERT_EQ(byElement.value.encode(message, second), StatusCode::ok);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Encoder::create(field.value, 255, 223, kWide).status, StatusCode::badArgument);
}

// Exponents of every width name the power their value names, modulo
// alpha's order: checked against repeated multiplication.
TEST(CppArguments, WideExponentsReduceModuloAlphasOrder) {
  const auto field = Field::create(0x11D);
  ASSERT_TRUE(field);
  const uint64_t huge = std::numeric_limits<uint64_t>::max();  // 2^64 - 1 = 0 modulo 255
  const int64_t low = std::numeric_limits<int64_t>::min();     // -2^63, 127 modulo 255
  for (const uint8_t a : {uint8_t{2}, uint8_t{3}, uint8_t{0x53}}) {
    auto powerBySteps = [&](int64_t e) {
      uint8_t value = 1;
      for (int64_t i = 0; i < e; ++i) value = field.value.mul(value, a).value;
      return value;
    };
    EXPECT_EQ(field.value.pow(a, huge).value, 1);
    EXPECT_EQ(field.value.pow(a, low).value, powerBySteps(127));
    EXPECT_EQ(field.value.pow(a, (int64_t{1} << 40) + 7).value, powerBySteps(((int64_t{1} << 40) + 7) % 255));
    EXPECT_EQ(field.value.expAlpha(huge).value, 1);
  }
  EXPECT_EQ(field.value.pow(0, -(int64_t{1} << 40)).value, 0);
}

// The first root given as a plain integer of any width: a nonzero element
// builds the code the C call builds with that byte; anything else is
// refused, 258 no longer naming the element 2.
TEST(CppArguments, FirstRootsOutsideTheFieldAreRefused) {
  const auto field = Field::create(0x13);
  ASSERT_TRUE(field);
  std::array<uint8_t, 11> message{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (const int64_t root : candidateValues(16)) {
    auto encoder = Encoder::create(field.value, 15, 11, root);
    const auto decoder = Decoder::create(field.value, 15, 11, FirstRoot::element(root));
    if (!isElementOf(root, 16) || root == 0) {
      EXPECT_EQ(encoder.status, StatusCode::badArgument) << root;
      EXPECT_EQ(decoder.status, StatusCode::badArgument) << root;
      EXPECT_EQ(FirstRoot(root).in(field.value).status, StatusCode::badArgument) << root;
      continue;
    }
    ASSERT_TRUE(encoder) << root;
    ASSERT_TRUE(decoder) << root;
    std::array<uint8_t, 15> viaCpp{};
    ASSERT_EQ(encoder.value.encode(message, viaCpp), StatusCode::ok);
    std::vector<uint8_t> record(100), scratch(100);
    std::array<uint8_t, 15> viaC{};
    ASSERT_EQ(ruksRSEncodeInit_8u(15, 11, field.value.get(), static_cast<int32_t>(root),
                                  reinterpret_cast<RSEncodeContext_8u*>(record.data())),
              StatusOk);
    ASSERT_EQ(ruksRSEncode_8u(message.data(), viaC.data(),
                              reinterpret_cast<RSEncodeContext_8u*>(record.data()), scratch.data()),
              StatusOk);
    EXPECT_EQ(viaCpp, viaC) << root;
  }
  // An exponent past 64 bits' signed range names alpha^(e mod 15).
  const uint64_t e = std::numeric_limits<uint64_t>::max();  // 0 modulo 15
  EXPECT_EQ(FirstRoot::exponent(e).in(field.value).value, 1);
  EXPECT_EQ(FirstRoot::exponent(std::numeric_limits<int64_t>::min()).in(field.value).value,
            field.value.expAlpha(7).value);  // -2^63 = 7 modulo 15
}

// A codec made from a shared field, returned from the function whose
// handle to the field ends there; run under the sanitizers and valgrind,
// a freed field would be read.
struct Codecs {
  Encoder encoder;
  Decoder decoder;
};

Codecs makeCodecs() {
  auto field = Field::createShared(0x11D);
  EXPECT_TRUE(field);
  auto encoder = Encoder::create(field.value, 255, 223, FirstRoot::exponent(0));
  auto decoder = Decoder::create(field.value, 255, 223, FirstRoot::exponent(0));
  EXPECT_TRUE(encoder);
  EXPECT_TRUE(decoder);
  EXPECT_EQ(field.value.use_count(), 3);
  return {std::move(encoder.value), std::move(decoder.value)};
}

TEST(CppArguments, OwningCodecsKeepTheirFieldAlive) {
  Codecs codecs = makeCodecs();
  std::mt19937 random(25);
  std::array<uint8_t, 223> message{};
  for (auto& byte : message) byte = static_cast<uint8_t>(random());
  std::array<uint8_t, 255> word{};
  ASSERT_EQ(codecs.encoder.encode(message, word), StatusCode::ok);
  const std::array<uint8_t, 255> sent = word;
  for (int i = 0; i < 16; ++i) word[static_cast<std::size_t>(i * 15)] ^= 0x5A;
  const auto result = codecs.decoder.decode(word);
  ASSERT_TRUE(result);
  EXPECT_EQ(word, sent);
  EXPECT_EQ(result.value.errors().size(), 16u);

  const std::shared_ptr<const Field> none;
  EXPECT_EQ(Encoder::create(none, 255, 223, 2).status, StatusCode::nullPointer);
  EXPECT_EQ(Decoder::create(none, 255, 223, 2).status, StatusCode::nullPointer);
  EXPECT_EQ(rukot::Polynomial::create(none, 4).status, StatusCode::nullPointer);
  auto shared = Field::createShared(0x13);
  auto poly = rukot::Polynomial::create(shared.value, 4);
  shared.value.reset();
  ASSERT_TRUE(poly);
  const std::array<uint8_t, 3> coeffs{1, 2, 3};
  ASSERT_EQ(poly.value.assign(coeffs), StatusCode::ok);
  EXPECT_EQ(poly.value.value(1).value, 1 ^ 2 ^ 3);
  EXPECT_EQ(poly.value.value(16).status, StatusCode::outOfRange);
}

// Buffers of char, std::byte and unsigned char, and erasure lists of other
// integer types, against the uint8_t and int32_t calls on the same words.
TEST(CppArguments, AnyByteBufferAndAnyIntegerPositions) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, FirstRoot::exponent(0));
  auto decoder = Decoder::create(field.value, 255, 223, FirstRoot::exponent(0));
  ASSERT_TRUE(encoder && decoder);
  std::mt19937 random(2025);
  std::string text(223, '\0');
  for (char& c : text) c = static_cast<char>(random());
  std::array<uint8_t, 255> reference{};
  ASSERT_EQ(
      encoder.value.encode(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), reference),
      StatusCode::ok);

  std::vector<std::byte> asBytes(255);
  std::string asChars(255, '\0');
  std::vector<uint8_t> scratch(static_cast<std::size_t>(encoder.value.scratchSize()));
  ASSERT_EQ(encoder.value.encode(text, asBytes), StatusCode::ok);
  ASSERT_EQ(std::as_const(encoder.value).encode(std::string_view(text), asChars, scratch), StatusCode::ok);
  EXPECT_EQ(std::memcmp(asBytes.data(), reference.data(), 255), 0);
  EXPECT_EQ(std::memcmp(asChars.data(), reference.data(), 255), 0);
  EXPECT_EQ(encoder.value.encode(std::string("short"), asBytes), StatusCode::badArgument);

  const std::vector<int32_t> erased32{3, 100, 254};
  const std::vector<std::size_t> erasedSize{3, 100, 254};
  const std::set<int64_t> erasedSet{254, 3, 100};
  const std::array<uint16_t, 3> erasedShort{100, 3, 254};
  auto damaged = [&] {
    std::vector<std::byte> word = asBytes;
    for (const int32_t j : erased32) word[static_cast<std::size_t>(j)] = std::byte{0};
    word[50] ^= std::byte{0x11};
    return word;
  };
  std::vector<std::byte> expectedWord = damaged();
  const auto expected = decoder.value.decode(expectedWord, erased32);
  ASSERT_TRUE(expected);
  auto check = [&](const auto& positions) {
    std::vector<std::byte> word = damaged();
    const auto result = decoder.value.decode(word, positions);
    ASSERT_TRUE(result);
    EXPECT_EQ(word, asBytes);
    EXPECT_EQ(std::vector<int32_t>(result.value.erasures().begin(), result.value.erasures().end()),
              std::vector<int32_t>(expected.value.erasures().begin(), expected.value.erasures().end()));
    EXPECT_EQ(std::vector<int32_t>(result.value.errors().begin(), result.value.errors().end()),
              std::vector<int32_t>{50});
  };
  check(erasedSize);
  check(erasedSet);
  check(erasedShort);

  // Positions that would wrap into range if narrowed to int32_t.
  const std::vector<std::size_t> wrapsToMinusOne{std::numeric_limits<std::size_t>::max()};
  const std::vector<int64_t> wrapsToThree{(int64_t{1} << 32) + 3};
  const std::vector<int> negative{-1};
  for (const auto& bad :
       {std::vector<int64_t>(wrapsToThree), std::vector<int64_t>(negative.begin(), negative.end()),
        std::vector<int64_t>{255}}) {
    std::vector<std::byte> word = damaged();
    const std::vector<std::byte> before = word;
    EXPECT_EQ(decoder.value.decode(word, bad).status, StatusCode::badArgument);
    EXPECT_EQ(word, before);
  }
  std::vector<std::byte> word = damaged();
  EXPECT_EQ(decoder.value.decode(word, wrapsToMinusOne).status, StatusCode::badArgument);
}

TEST(CppArguments, StatusesAreErrorCodesAndPrint) {
  const std::error_code ok = StatusCode::ok;
  EXPECT_FALSE(ok);
  const std::error_code failure = make_error_code(StatusCode::decodeFailure);
  EXPECT_TRUE(failure);
  EXPECT_EQ(failure.value(), StatusDecodeFailure);
  EXPECT_STREQ(failure.category().name(), "rukot");
  EXPECT_EQ(failure.message(), "the word could not be corrected");
  EXPECT_EQ(failure, StatusCode::decodeFailure);
  EXPECT_NE(failure, StatusCode::badArgument);
  EXPECT_EQ(std::error_code(StatusCode::badArgument), std::errc::invalid_argument);
  EXPECT_EQ(std::error_code(StatusCode::noMemory), std::errc::not_enough_memory);
  EXPECT_EQ(std::error_code(StatusCode::outOfRange), std::errc::argument_out_of_domain);
  EXPECT_NE(failure, std::errc::invalid_argument);
  std::ostringstream text;
  text << StatusCode::outOfRange << "; " << StatusCode::ok;
  EXPECT_EQ(text.str(), "value out of range (-7); success (0)");
}

}  // namespace
