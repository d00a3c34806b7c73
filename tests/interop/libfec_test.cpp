// The codes the README names by libfec's parameters are libfec's codes:
// init_rs_char(symsize, gfpoly, fcr, prim = 1, nroots, pad) and a Field on
// gfpoly with n = 2^symsize - 1 - pad, k = n - nroots and
// FirstRoot::exponent(fcr) give the same parity for the same message, and
// each side corrects the other's damaged words. A root step prim other than
// 1 (CCSDS) gives a code no first root of ours matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "rukot.hpp"

extern "C" {
#include <fec.h>
}

namespace {

using rukot::Decoder;
using rukot::Encoder;
using rukot::Field;
using rukot::FirstRoot;
using rukot::StatusCode;

struct PeerCode {
  const char* name;
  int symsize;
  int gfpoly;
  int fcr;
  int nroots;
  int pad;
};

constexpr PeerCode kPeerCodes[] = {
    {"DVB RS(204,188), shortened from RS(255,239)", 8, 0x11D, 0, 16, 51},
    {"QR version 1-M RS(26,16), first root 1", 8, 0x11D, 0, 10, 229},
    {"RS(255,223), first root alpha", 8, 0x11D, 1, 32, 0},
    {"RS(255,223) on CCSDS's polynomial, fcr 112, prim 1", 8, 0x187, 112, 32, 0},
    {"RS(15,11) over GF(16)", 4, 0x13, 0, 4, 0},
};

class Peer {
 public:
  Peer(int symsize, int gfpoly, int fcr, int prim, int nroots, int pad)
      : rs_(init_rs_char(symsize, gfpoly, fcr, prim, nroots, pad)) {}
  ~Peer() {
    if (rs_) free_rs_char(rs_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  explicit operator bool() const { return rs_ != nullptr; }
  // The codeword: the message followed by libfec's parity.
  std::vector<uint8_t> encode(const std::vector<uint8_t>& message, int nroots) {
    std::vector<uint8_t> codeword = message;
    codeword.resize(message.size() + static_cast<std::size_t>(nroots));
    encode_rs_char(rs_, codeword.data(), codeword.data() + message.size());
    return codeword;
  }
  // libfec writes the corrected positions back into the erasure array, so
  // it gets room for nroots of them.
  int decode(std::vector<uint8_t>& word, std::vector<int> erasures, int nroots) {
    const int count = static_cast<int>(erasures.size());
    erasures.resize(static_cast<std::size_t>(nroots));
    return decode_rs_char(rs_, word.data(), erasures.data(), count);
  }

 private:
  void* rs_;
};

TEST(Libfec, SameCodesFromFcrAndPad) {
  for (const PeerCode& code : kPeerCodes) {
    const int32_t n = (1 << code.symsize) - 1 - code.pad;
    const int32_t k = n - code.nroots;
    const uint32_t seed = 1000u + static_cast<uint32_t>(code.fcr * 7 + code.nroots);
    SCOPED_TRACE(testing::Message() << code.name << ", seed " << seed);
    Peer peer(code.symsize, code.gfpoly, code.fcr, 1, code.nroots, code.pad);
    ASSERT_TRUE(peer);
    auto field = Field::create(static_cast<uint32_t>(code.gfpoly));
    ASSERT_TRUE(field);
    auto encoder = Encoder::create(field.value, n, k, FirstRoot::exponent(code.fcr));
    auto decoder = Decoder::create(field.value, n, k, FirstRoot::exponent(code.fcr));
    ASSERT_TRUE(encoder && decoder);

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> symbol(0, (1 << code.symsize) - 1);
    for (int trial = 0; trial < 40; ++trial) {
      std::vector<uint8_t> message(static_cast<std::size_t>(k));
      for (uint8_t& byte : message) byte = static_cast<uint8_t>(symbol(random));
      const std::vector<uint8_t> theirs = peer.encode(message, code.nroots);
      std::vector<uint8_t> ours(static_cast<std::size_t>(n));
      ASSERT_EQ(encoder.value.encode(message, ours), StatusCode::ok);
      ASSERT_EQ(ours, theirs) << "trial " << trial;

      // Errors and erasures within the code's reach, corrected by both.
      std::vector<int32_t> positions(static_cast<std::size_t>(n));
      for (int32_t j = 0; j < n; ++j) positions[static_cast<std::size_t>(j)] = j;
      std::shuffle(positions.begin(), positions.end(), random);
      const int errors = trial % (code.nroots / 2 + 1);
      const int erasures = code.nroots - 2 * errors;
      std::vector<uint8_t> word = ours;
      for (int i = 0; i < errors + erasures; ++i) {
        word[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])] ^=
            static_cast<uint8_t>(1 + i % 7);
      }
      const std::vector<int32_t> erased(positions.begin() + errors, positions.begin() + errors + erasures);
      std::vector<uint8_t> byUs = word;
      ASSERT_EQ(decoder.value.decode(byUs, erased).status, StatusCode::ok) << "trial " << trial;
      EXPECT_EQ(byUs, ours) << "trial " << trial;
      std::vector<uint8_t> byThem = word;
      EXPECT_EQ(peer.decode(byThem, std::vector<int>(erased.begin(), erased.end()), code.nroots),
                errors + erasures)
          << "trial " << trial;
      EXPECT_EQ(byThem, ours) << "trial " << trial;
    }
  }
}

TEST(Libfec, RootStepOtherThanOneHasNoMatchingFirstRoot) {
  // CCSDS: gfpoly 0x187, fcr 112, prim 11, 32 roots; alpha^(11 i) are not
  // consecutive powers of alpha, which every code here has.
  Peer peer(8, 0x187, 112, 11, 32, 0);
  ASSERT_TRUE(peer);
  auto field = Field::create(0x187);
  ASSERT_TRUE(field);
  std::vector<uint8_t> message(223);
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 13 + 5);
  const std::vector<uint8_t> theirs = peer.encode(message, 32);
  int matches = 0;
  for (int exponent = 0; exponent < 255; ++exponent) {
    auto encoder = Encoder::create(field.value, 255, 223, FirstRoot::exponent(exponent));
    ASSERT_TRUE(encoder);
    std::vector<uint8_t> ours(255);
    ASSERT_EQ(encoder.value.encode(message, ours), StatusCode::ok);
    if (ours == theirs) ++matches;
  }
  EXPECT_EQ(matches, 0);
}

}  // namespace
