// One kind of codec call made many times, for an instruction counter to
// divide by (bench/instructions.sh: callgrind here, qemu's execution log for
// other processors), so that the work of a call can be followed on any
// machine, including those whose timings say nothing:
//   rukot_calls KERNEL POLY M N K ERRORS ERASURES CALL COUNT
// KERNEL is a kernel's name or "default" for the library's own choice, CALL
// "encode", "BM" or "EE"; the first root is alpha. "rukot_calls kernels"
// lists the kernels this machine runs. Every call is checked once before the
// counted ones.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rukot.h"
#include "support/kernels.hpp"
#include "support/records.hpp"

namespace {

constexpr int kWords = 64;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "rukot_calls: %s\n", what);
  std::exit(EXIT_FAILURE);
}

struct Words {
  std::vector<std::vector<uint8_t>> messages, codewords, received;
  std::vector<std::vector<int32_t>> erasures;
};

// kWords codewords, each with errors and erasures at distinct random
// positions.
Words wordsFor(const RSEncodeContext_8u* encoder, std::vector<uint8_t>& buffer, int32_t m, int32_t n,
               int32_t k, int32_t errors, int32_t erasures) {
  Words words;
  std::mt19937 random(20270103);
  const uint32_t mask = (1u << m) - 1;
  for (int w = 0; w < kWords; ++w) {
    std::vector<uint8_t> message(static_cast<std::size_t>(k)), codeword(static_cast<std::size_t>(n));
    for (auto& symbol : message) symbol = static_cast<uint8_t>(random() & mask);
    if (ruksRSEncode_8u(message.data(), codeword.data(), encoder, buffer.data()) != StatusOk) fail("encode");
    std::vector<int32_t> positions(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
    std::shuffle(positions.begin(), positions.end(), random);
    std::vector<uint8_t> received = codeword;
    for (int32_t i = 0; i < errors + erasures; ++i) {
      auto& symbol = received[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])];
      symbol = static_cast<uint8_t>(symbol ^ (1 + random() % mask));
    }
    words.erasures.emplace_back(positions.begin() + errors, positions.begin() + errors + erasures);
    words.messages.push_back(std::move(message));
    words.codewords.push_back(std::move(codeword));
    words.received.push_back(std::move(received));
  }
  return words;
}

std::optional<RsKernel> kernelNamed(const std::string& name) {
  for (RsKernel kernel : kernels::available()) {
    if (kernels::nameOf(kernel) == name) return kernel;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "kernels") {
    for (RsKernel kernel : kernels::available()) std::printf("%s\n", kernels::nameOf(kernel).c_str());
    return 0;
  }
  if (argc != 10) fail("usage: rukot_calls KERNEL POLY M N K ERRORS ERASURES CALL COUNT");
  const std::string kernelName = argv[1], call = argv[8];
  const auto polyBits = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
  const int32_t m = std::atoi(argv[3]), n = std::atoi(argv[4]), k = std::atoi(argv[5]);
  const int32_t errors = std::atoi(argv[6]), erasures = std::atoi(argv[7]), count = std::atoi(argv[9]);
  if (errors < 0 || erasures < 0 || errors + erasures > n) fail("more damage than symbols");

  auto field = makeField(polyBits, m);
  if (!field) fail("field");
  auto encoder = makeEncoder(field.get(), n, k, 2);
  auto decoder = makeDecoder(field.get(), n, k, 2);
  if (!encoder || !decoder) fail("code");
  int32_t encodeSize = 0, bmSize = 0, eeSize = 0;
  ruksRSEncodeGetBufferSize_8u(encoder.get(), &encodeSize);
  ruksRSDecodeBMGetBufferSize_8u(decoder.get(), &bmSize);
  ruksRSDecodeEEGetBufferSize_8u(decoder.get(), &eeSize);
  std::vector<uint8_t> encodeBuffer(static_cast<std::size_t>(encodeSize));
  std::vector<uint8_t> decodeBuffer(static_cast<std::size_t>(std::max(bmSize, eeSize)));
  const Words words = wordsFor(encoder.get(), encodeBuffer, m, n, k, errors, erasures);

  std::optional<kernels::Forced> forced;
  if (kernelName != "default") {
    const std::optional<RsKernel> kernel = kernelNamed(kernelName);
    if (!kernel) fail("no such kernel on this machine");
    forced.emplace(*kernel);
  }
  auto decode = call == "BM" ? ruksRSDecodeBM_8u : ruksRSDecodeEE_8u;
  if (call != "encode" && call != "BM" && call != "EE") fail("CALL is encode, BM or EE");
  std::vector<uint8_t> word(static_cast<std::size_t>(n));
  auto once = [&](int w) {
    const auto at = static_cast<std::size_t>(w);
    if (call == "encode")
      return ruksRSEncode_8u(words.messages[at].data(), word.data(), encoder.get(), encodeBuffer.data()) ==
                 StatusOk &&
             word == words.codewords[at];
    word = words.received[at];
    return decode(words.erasures[at].data(), static_cast<int32_t>(words.erasures[at].size()), word.data(),
                  decoder.get(), decodeBuffer.data()) == StatusOk &&
           word == words.codewords[at];
  };
  for (int w = 0; w < kWords; ++w) {
    if (!once(w)) fail("a call's result is wrong");
  }
  int wrong = 0;
  for (int i = 0; i < count; ++i) wrong += once(i % kWords) ? 0 : 1;
  return wrong == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
