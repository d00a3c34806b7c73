// The same round trip through the installed C++ interface.
#include <array>
#include <cstdio>
#include <cstdlib>

#include "rukot.hpp"

// The objects own the memory the C program has to allocate, and scratch need not be passed. The
// field is a named object that outlives both codecs, which are built on it.
int main() {
  // Bit i is the coefficient of x^i, so 0x11D stands for x^8 + x^4 + x^3 + x^2 + 1.
  auto field = rukot::Field::create(0x11D);
  auto encoder = rukot::Encoder::create(field.value, 255, 223, 2);
  auto decoder = rukot::Decoder::create(field.value, 255, 223, 2, rukot::Algorithm::euclidean);
  if (!field || !encoder || !decoder) {
    std::fprintf(stderr, "consumer_cpp: could not set up the codec\n");
    return EXIT_FAILURE;
  }
  std::array<uint8_t, 223> message{};
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<uint8_t>(i * 7 + 1);
  std::array<uint8_t, 255> sent{};
  if (encoder.value.encode(message, sent) != rukot::StatusCode::ok) return EXIT_FAILURE;

  std::array<uint8_t, 255> received = sent;
  for (std::size_t i = 0; i < 16; ++i) received[i * 15] ^= 0x5A;
  const auto corrected = decoder.value.decode(received);
  // The status is tested first, then the count, so a decoder that restores the word but misreports
  // its work fails too.
  const bool ok = corrected && corrected.value.count == 16 && received == sent;
  std::printf("consumer_cpp: %s, %d errors %s\n", rukot::version().versionText, corrected.value.count,
              ok ? "corrected" : "NOT corrected");
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
