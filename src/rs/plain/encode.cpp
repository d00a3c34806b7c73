// The systematic encoder: the parity symbols are the remainder of
// M(x) * x^(n-k) divided by the generator, so the codeword is a multiple of it.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/plain/plain.hpp"
#include "rs/rs.hpp"

namespace {

// W[j] = message[k - 1 - j], the coefficient of x^j of M(x). When the message
// is the buffer itself the same reversal runs in place.
void rsLoadMessage(const uint8_t* message, int32_t k, uint8_t* w) {
  if (message == w) {
    std::reverse(w, w + k);
    return;
  }
  for (int32_t j = 0; j < k; ++j) w[j] = message[k - 1 - j];
}

}  // namespace

namespace plain {

void encode(const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context, uint8_t* buffer) {
  const int32_t n = context->codeLength;
  const int32_t k = context->dataLength;
  const int32_t parityCount = n - k;
  // The generator's extent and field come from the encoder itself, not from
  // the embedded record's own fields, which a caller can reach.
  const GFContext_8u* field = loadFieldRef(context->fieldRef);
  const PolyView g = {const_cast<uint8_t*>(polyCoeffs(rsGeneratorRecord(context))), parityCount + 1,
                      parityCount, field};

  // The whole message is in W before the codeword is written, so a codeword
  // on top of the message still reads every message symbol.
  uint8_t* w = buffer;
  rsLoadMessage(message, k, w);
  std::memmove(w + parityCount, w, static_cast<std::size_t>(k));
  std::memset(w, 0, static_cast<std::size_t>(parityCount));

  const PolyView shifted = {w, n, n - 1, field};
  PolyView remainder = {buffer + n, parityCount, 0, field};
  polyDivide(shifted, g, nullptr, remainder);
  for (int32_t i = 0; i <= remainder.degree; ++i) w[i] = static_cast<uint8_t>(w[i] ^ remainder.coeffs[i]);

  if (codeword == w) {
    std::reverse(w, w + n);
    return;
  }
  for (int32_t u = 0; u < n; ++u) codeword[u] = w[n - 1 - u];
}

}  // namespace plain
