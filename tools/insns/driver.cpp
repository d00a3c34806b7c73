// One codec call repeated, for counting the instructions of a call: two runs
// of different lengths differ by the calls alone, start-up cancelling.
//   driver n k errors erasures iterations [ee]
// GF(2^8) for n > 15, else GF(16); errors = -1 encodes instead of decoding.
// Exits 1 when a decoder does not give back the codeword.
#include <rukot.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Sizes the caller's byte vector and views its storage as a record, so the pointer holds only
// while that vector is neither resized nor destroyed. Each record therefore has its own vector in
// main.
template <typename Record>
Record* recordIn(Bytes& bytes, int32_t size) {
  bytes.resize(static_cast<std::size_t>(size));
  return reinterpret_cast<Record*>(bytes.data());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s n k errors erasures iterations [ee]\n", argv[0]);
    return 2;
  }
  const int32_t n = std::atoi(argv[1]), k = std::atoi(argv[2]), errors = std::atoi(argv[3]);
  const int32_t erasureCount = std::atoi(argv[4]), iterations = std::atoi(argv[5]);
  const bool euclid = argc > 6 && std::atoi(argv[6]) != 0;
  // GF(16) has 15 nonzero elements, so n = 15 is the longest code it carries here and n = 16
  // already moves to m = 8.
  const int32_t m = n > 15 ? 8 : 4;
  const uint32_t polyBits = m == 8 ? 0x11D : 0x13;
  const uint32_t order = 1u << m;

  Bytes fieldBytes, encoderBytes, decoderBytes;
  int32_t size = 0;
  ruksGFGetSize_8u(m, &size);
  auto* field = recordIn<GFContext_8u>(fieldBytes, size);
  uint8_t coeffs[9] = {};
  // Lowest power first: 0x13 with m = 4 gives 1, 1, 0, 0, 1.
  for (int32_t i = 0; i <= m; ++i) coeffs[i] = (polyBits >> i) & 1;
  ruksRSEncodeGetSize_8u(n, k, &size);
  auto* encoder = recordIn<RSEncodeContext_8u>(encoderBytes, size);
  ruksRSDecodeGetSize_8u(n, k, &size);
  auto* decoder = recordIn<RSDecodeContext_8u>(decoderBytes, size);
  // The order matters: || runs left to right, so the field is initialised before the encoder and
  // decoder that take it.
  if (ruksGFInit_8u(m, coeffs, field) != StatusOk ||
      ruksRSEncodeInit_8u(n, k, field, 2, encoder) != StatusOk ||
      ruksRSDecodeInit_8u(n, k, field, 2, decoder) != StatusOk) {
    std::fprintf(stderr, "no such code\n");
    return 2;
  }
  ruksRSEncodeGetBufferSize_8u(encoder, &size);
  Bytes encodeBuffer(static_cast<std::size_t>(size));
  ruksRSDecodeEEGetBufferSize_8u(decoder, &size);
  Bytes decodeBuffer(static_cast<std::size_t>(size));

  // The fixed seed gives equal arguments the same message and damage, so runs that differ only in
  // iterations share identical set-up work.
  std::mt19937 rng(1);
  Bytes message(static_cast<std::size_t>(k)), codeword(static_cast<std::size_t>(n));
  for (uint8_t& symbol : message) symbol = static_cast<uint8_t>(rng() % order);
  ruksRSEncode_8u(message.data(), codeword.data(), encoder, encodeBuffer.data());
  std::vector<int32_t> positions(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) positions[static_cast<std::size_t>(i)] = i;
  std::shuffle(positions.begin(), positions.end(), rng);
  const int32_t damaged = std::max(errors, 0) + erasureCount;
  Bytes received = codeword;
  // The shuffled positions are distinct and the XORed value lies in 1 .. order - 1, never zero, so
  // exactly damaged symbols change.
  for (int32_t i = 0; i < damaged; ++i) {
    received[static_cast<std::size_t>(positions[static_cast<std::size_t>(i)])] ^=
        static_cast<uint8_t>(1 + rng() % (order - 1));
  }
  // The decoder is told only of the later positions: with errors = 2 and erasures = 3, entries 0
  // and 1 stay unreported and entries 2 to 4 are listed.
  const std::vector<int32_t> erasures(positions.begin() + std::max(errors, 0), positions.begin() + damaged);

  Bytes word(static_cast<std::size_t>(n));
  int32_t failures = 0;
  for (int32_t i = 0; i < iterations; ++i) {
    if (errors < 0) {
      ruksRSEncode_8u(message.data(), word.data(), encoder, encodeBuffer.data());
      continue;
    }
    // Decoding works in place on word, so the damage is restored before each call.
    word = received;
    const int32_t status =
        euclid ? ruksRSDecodeEE_8u(erasures.data(), erasureCount, word.data(), decoder, decodeBuffer.data())
               : ruksRSDecodeBM_8u(erasures.data(), erasureCount, word.data(), decoder, decodeBuffer.data());
    // Adds at most one per iteration; the comparison also catches a wrong word returned with
    // StatusOk.
    failures += status != StatusOk || word != codeword;
  }
  return failures == 0 ? 0 : 1;
}
