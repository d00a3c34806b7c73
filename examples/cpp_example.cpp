// The C++ interface in a few steps: a field, an RS(255,223) codec, a message
// sent through a noisy channel and corrected, and errors reported as values.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rukot.hpp"

namespace {

bool check(bool condition, const char* what) {
  if (!condition) std::fprintf(stderr, "cpp_example: %s\n", what);
  return condition;
}

}  // namespace

int main() {
  std::printf("%s %s\n", rukot::version().libraryName, rukot::version().versionText);

  // x^8 + x^4 + x^3 + x^2 + 1; the objects own their records and free them.
  auto field = rukot::Field::create(0x11D);
  if (!check(field.ok(), "no field")) return EXIT_FAILURE;
  const rukot::Field& gf = field.value;
  std::printf("GF(2^%d): alpha = %u, 0x53 * 0xCA = 0x%02X\n", gf.degree(), gf.alpha().value,
              gf.mul(0x53, 0xCA).value);

  // Failures are statuses, never exceptions.
  const auto reducible = rukot::Field::create(0x101);
  std::printf("x^8 + 1 as a field: %s\n", rukot::describe(reducible.status));
  const auto zeroDivisor = gf.div(7, 0);
  std::printf("7 / 0: %s\n", rukot::describe(zeroDivisor.status));

  // The project's default first root, alpha^0 = 1 (libfec's fcr = 0).
  auto encoder = rukot::Encoder::create(gf, 255, 223, rukot::FirstRoot::exponent(0));
  auto decoder = rukot::Decoder::create(gf, 255, 223, rukot::FirstRoot::exponent(0));
  if (!check(encoder && decoder, "no codec")) return EXIT_FAILURE;

  std::array<uint8_t, 223> message{};
  const char text[] = "Reed-Solomon codes correct up to 16 errors, or 32 erasures, in 255 bytes.";
  std::memcpy(message.data(), text, sizeof text);
  std::array<uint8_t, 255> sent{};
  if (!check(encoder.value.encode(message, sent) == rukot::StatusCode::ok, "encode failed"))
    return EXIT_FAILURE;

  // Ten errors at places the decoder must find, and four erasures at
  // places we know are unreliable: 2 * 10 + 4 <= 32.
  std::array<uint8_t, 255> received = sent;
  for (int i = 0; i < 10; ++i) received[static_cast<std::size_t>(3 + 25 * i)] ^= 0xA5;
  const std::array<int32_t, 4> erasures{1, 2, 230, 254};
  for (int32_t position : erasures) received[static_cast<std::size_t>(position)] = 0;

  const auto corrected = decoder.value.decode(received, erasures);
  if (!check(corrected.ok(), rukot::describe(corrected.status))) return EXIT_FAILURE;
  std::printf("restored %zu erased symbols at", corrected.value.erasures().size());
  for (int32_t position : corrected.value.erasures()) std::printf(" %d", position);
  std::printf("\nfound %zu errors at", corrected.value.errors().size());
  for (int32_t position : corrected.value.errors()) std::printf(" %d", position);
  std::printf("\nmessage: %s\n", reinterpret_cast<const char*>(received.data()));
  if (!check(received == sent, "the word was not restored")) return EXIT_FAILURE;

  // Seventeen errors are beyond the code: the word comes back untouched.
  for (int i = 0; i < 17; ++i) received[static_cast<std::size_t>(10 * i)] ^= 0x3C;
  const std::array<uint8_t, 255> damaged = received;
  const auto failed = decoder.value.decode(received);
  std::printf("17 errors: %s\n", rukot::describe(failed.status));
  if (!check(failed.status == rukot::StatusCode::decodeFailure && received == damaged,
             "17 errors were accepted")) {
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
