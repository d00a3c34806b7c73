// The README's "how do I" answers, each run as written there: a shortened
// code is the full code with leading zeros left out, lost packets are
// erasures at the same position in every codeword, interleaving spreads a
// burst over the codewords, and one codec serves many threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "rukot.hpp"

namespace {

using rukot::Decoder;
using rukot::Encoder;
using rukot::Field;
using rukot::FirstRoot;
using rukot::StatusCode;

TEST(HowTo, AShortenedCodeIsTheFullCodeWithLeadingZeros) {
  auto field = Field::create(0x11D);
  auto shortened = Encoder::create(field.value, 204, 188, FirstRoot::exponent(0));
  auto full = Encoder::create(field.value, 255, 239, FirstRoot::exponent(0));
  ASSERT_TRUE(shortened && full);
  std::mt19937 random(204);
  SCOPED_TRACE("seed 204");
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<uint8_t> message(188);
    for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> padded(239, 0);
    std::copy(message.begin(), message.end(), padded.begin() + 51);
    std::vector<uint8_t> shortWord(204), fullWord(255);
    ASSERT_EQ(shortened.value.encode(message, shortWord), StatusCode::ok);
    ASSERT_EQ(full.value.encode(padded, fullWord), StatusCode::ok);
    EXPECT_TRUE(std::equal(shortWord.begin(), shortWord.end(), fullWord.begin() + 51)) << "trial " << trial;
  }
}

// QR codes use the first root 1 (libfec's fcr = 0). The standard's worked
// example, "01234567" as a version 1-M symbol, has these 16 data codewords
// and these 10 error correction codewords.
TEST(HowTo, QrCodesUseTheFirstRootOne) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 26, 16, FirstRoot::exponent(0));
  ASSERT_TRUE(encoder);
  const std::array<uint8_t, 16> data{16, 32, 12, 86, 97, 128, 236, 17, 236, 17, 236, 17, 236, 17, 236, 17};
  const std::array<uint8_t, 10> parity{165, 36, 212, 193, 237, 54, 199, 135, 44, 85};
  std::array<uint8_t, 26> codeword{};
  ASSERT_EQ(encoder.value.encode(data, codeword), StatusCode::ok);
  EXPECT_TRUE(std::equal(parity.begin(), parity.end(), codeword.begin() + 16));
}

// 8 data packets and 4 parity packets of 100 bytes: byte i of the 12
// packets is codeword i of RS(12,8), so a lost packet is one erasure, at
// the packet's number, in every codeword.
TEST(HowTo, LostPacketsAreErasures) {
  constexpr int32_t kData = 8, kParity = 4, kPackets = kData + kParity, kSize = 100;
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, kPackets, kData, FirstRoot::exponent(0));
  auto decoder = Decoder::create(field.value, kPackets, kData, FirstRoot::exponent(0));
  ASSERT_TRUE(encoder && decoder);

  std::vector<std::array<uint8_t, kSize>> sent(kPackets);
  std::mt19937 random(12);
  SCOPED_TRACE("seed 12");
  for (int32_t p = 0; p < kData; ++p) {
    for (uint8_t& byte : sent[static_cast<std::size_t>(p)]) byte = static_cast<uint8_t>(random());
  }
  std::array<uint8_t, kData> message{};
  std::array<uint8_t, kPackets> codeword{};
  for (int32_t i = 0; i < kSize; ++i) {
    for (int32_t p = 0; p < kData; ++p)
      message[static_cast<std::size_t>(p)] = sent[static_cast<std::size_t>(p)][i];
    ASSERT_EQ(encoder.value.encode(message, codeword), StatusCode::ok);
    for (int32_t p = kData; p < kPackets; ++p) {
      sent[static_cast<std::size_t>(p)][i] = codeword[static_cast<std::size_t>(p)];
    }
  }

  // Every way of losing four of the twelve packets.
  int patterns = 0;
  for (uint32_t lostSet = 0; lostSet < (1u << kPackets); ++lostSet) {
    if (std::popcount(lostSet) != kParity) continue;
    ++patterns;
    std::vector<int32_t> lost;
    std::vector<std::array<uint8_t, kSize>> received = sent;
    for (int32_t p = 0; p < kPackets; ++p) {
      if (((lostSet >> p) & 1u) == 0) continue;
      lost.push_back(p);
      received[static_cast<std::size_t>(p)].fill(0);
    }
    for (int32_t i = 0; i < kSize; ++i) {
      for (int32_t p = 0; p < kPackets; ++p) {
        codeword[static_cast<std::size_t>(p)] = received[static_cast<std::size_t>(p)][i];
      }
      ASSERT_EQ(decoder.value.decode(codeword, lost).status, StatusCode::ok)
          << "lost " << std::hex << lostSet;
      for (int32_t p = 0; p < kData; ++p) {
        ASSERT_EQ(codeword[static_cast<std::size_t>(p)], sent[static_cast<std::size_t>(p)][i]);
      }
    }
  }
  EXPECT_EQ(patterns, 495);
}

// depth codewords of RS(255,223) stored column by column: byte j of
// codeword c at offset j * depth + c, so a burst of 16 * depth bytes puts
// at most 16 errors in each codeword.
TEST(HowTo, InterleavingSpreadsABurst) {
  constexpr int32_t kDepth = 8;
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  auto decoder = Decoder::create(field.value, 255, 223, 2);
  ASSERT_TRUE(encoder && decoder);
  std::mt19937 random(8);
  SCOPED_TRACE("seed 8");
  std::vector<uint8_t> stored(255 * kDepth);
  std::array<uint8_t, 223> message{};
  std::array<uint8_t, 255> codeword{};
  for (int32_t c = 0; c < kDepth; ++c) {
    for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());
    ASSERT_EQ(encoder.value.encode(message, codeword), StatusCode::ok);
    for (int32_t j = 0; j < 255; ++j)
      stored[static_cast<std::size_t>(j * kDepth + c)] = codeword[static_cast<std::size_t>(j)];
  }
  // Every place a burst of 16 * depth bytes can start.
  for (int32_t start = 0; start + 16 * kDepth <= 255 * kDepth; ++start) {
    std::vector<uint8_t> damaged = stored;
    for (int32_t b = start; b < start + 16 * kDepth; ++b) damaged[static_cast<std::size_t>(b)] ^= 0xA5;
    for (int32_t c = 0; c < kDepth; ++c) {
      for (int32_t j = 0; j < 255; ++j)
        codeword[static_cast<std::size_t>(j)] = damaged[static_cast<std::size_t>(j * kDepth + c)];
      const auto corrected = decoder.value.decode(codeword);
      ASSERT_EQ(corrected.status, StatusCode::ok) << "burst at " << start << ", codeword " << c;
      EXPECT_EQ(corrected.value.errors().size(), 16u) << "burst at " << start << ", codeword " << c;
      for (int32_t j = 0; j < 255; ++j) {
        ASSERT_EQ(codeword[static_cast<std::size_t>(j)], stored[static_cast<std::size_t>(j * kDepth + c)]);
      }
    }
  }
}

// One const decoder shared by threads, each with scratch of its own.
TEST(Threads, OneCppCodecWithScratchPerThread) {
  auto field = Field::create(0x11D);
  auto encoder = Encoder::create(field.value, 255, 223, 2);
  auto decoder = Decoder::create(field.value, 255, 223, 2);
  ASSERT_TRUE(encoder && decoder);
  const Encoder& sharedEncoder = encoder.value;
  const Decoder& sharedDecoder = decoder.value;
  constexpr int kThreads = 4;
  std::array<int, kThreads> failures{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<uint8_t> scratch(
          static_cast<std::size_t>(std::max(sharedEncoder.scratchSize(), sharedDecoder.scratchSize())));
      std::mt19937 random(static_cast<uint32_t>(100 + t));
      std::array<uint8_t, 223> message{};
      std::array<uint8_t, 255> sent{};
      for (int trial = 0; trial < 200; ++trial) {
        for (uint8_t& byte : message) byte = static_cast<uint8_t>(random());
        if (sharedEncoder.encode(message, sent, scratch) != StatusCode::ok)
          ++failures[static_cast<std::size_t>(t)];
        std::array<uint8_t, 255> word = sent;
        for (int i = 0; i < 16; ++i) word[static_cast<std::size_t>((trial + i * 15) % 255)] ^= 0x3C;
        const auto corrected = sharedDecoder.decode(word, {}, scratch);
        if (!corrected || word != sent) ++failures[static_cast<std::size_t>(t)];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << "thread " << t << ", seed " << 100 + t;
}

}  // namespace
