// The systematic encoder: the parity symbols are the remainder of
// M(x) * x^(n-k) divided by the generator, so the codeword is a multiple of it.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/dispatch.hpp"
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

void rsEncodePlain(const uint8_t* message, uint8_t* codeword, const RSEncodeContext_8u* context,
                   uint8_t* buffer) {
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

bool rsIsCodeShape(int32_t n, int32_t k) { return n >= 2 && n <= 255 && k >= 1 && k < n; }

bool rsEncoderIsIntact(const RSEncodeContext_8u* context) {
  const int32_t n = context->codeLength;
  const int32_t k = context->dataLength;
  if (!hasTag(context) || !rsIsCodeShape(n, k)) return false;
  const GFContext_8u* field = loadFieldRef(context->fieldRef);
  if (field == nullptr || !gfIsIntact(field) || static_cast<uint32_t>(n) >= field->order) return false;
  // Only the generator's own header restates how many coefficients the
  // record holds, so a changed n or k shows as a disagreement with it.
  const PolyGF_8u* generator = rsGeneratorRecord(context);
  return hasTag(generator) && generator->capacity == n - k + 1 && generator->degree == n - k;
}

void rsBuildGenerator_8u(PolyView& g, uint8_t root, int32_t count) {
  const GFContext_8u* field = g.field;
  g.coeffs[0] = root;
  g.coeffs[1] = 1;
  g.degree = 1;
  uint8_t r = root;
  for (int32_t step = 1; step < count; ++step) {
    r = gfMul(field, r, field->alpha);
    // Multiplying by (x + r) from the top reads every old coefficient before
    // its slot is overwritten.
    const int32_t d = g.degree;
    g.coeffs[d + 1] = g.coeffs[d];
    for (int32_t j = d; j >= 1; --j)
      g.coeffs[j] = static_cast<uint8_t>(g.coeffs[j - 1] ^ gfMul(field, g.coeffs[j], r));
    g.coeffs[0] = gfMul(field, g.coeffs[0], r);
    g.degree = d + 1;
    polyNormalise(g);
  }
}

extern "C" RUKOT_API int32_t ruksRSEncodeGetSize_8u(int32_t n, int32_t k, int32_t* size) {
  if (size == nullptr) return StatusNullPointer;
  if (!rsIsCodeShape(n, k)) return StatusOutOfRange;
  *size = rsEncodeRecordSize(n, k);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSEncodeInit_8u(int32_t n, int32_t k, const GFContext_8u* field,
                                                 int32_t root, RSEncodeContext_8u* context) {
  if (field == nullptr || context == nullptr) return StatusNullPointer;
  if (!gfIsIntact(field)) return StatusContextMismatch;
  if (!rsIsCodeShape(n, k) || static_cast<uint32_t>(n) >= field->order) return StatusOutOfRange;
  const uint32_t r = lowByte(root);
  if (r == 0 || r >= field->order) return StatusBadArgument;

  context->tag = TagRSEncode;
  context->codeLength = n;
  context->dataLength = k;
  storeFieldRef(context->fieldRef, field);
  PolyGF_8u* generator = rsGeneratorRecord(context);
  polyInitRecord(field, n - k, generator);
  PolyView g = polyViewOf(generator);
  rsBuildGenerator_8u(g, static_cast<uint8_t>(r), n - k);
  polyStore(generator, g);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSEncodeGetBufferSize_8u(const RSEncodeContext_8u* context, int32_t* size) {
  if (context == nullptr || size == nullptr) return StatusNullPointer;
  if (!rsEncoderIsIntact(context)) return StatusContextMismatch;
  *size = 2 * context->codeLength - context->dataLength;
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSEncode_8u(const uint8_t* message, uint8_t* codeword,
                                             const RSEncodeContext_8u* context, uint8_t* buffer) {
  if (message == nullptr || codeword == nullptr || context == nullptr || buffer == nullptr) {
    return StatusNullPointer;
  }
  if (!rsEncoderIsIntact(context)) return StatusContextMismatch;
  if (!rsAreElements(message, context->dataLength, loadFieldRef(context->fieldRef))) {
    return StatusOutOfRange;
  }
#ifdef RUKOT_SMALL_STACK
  // The plain routine alone: the kernels build their tables on the stack.
  rsEncodePlain(message, codeword, context, buffer);
#else
  rsEncodeOn(rsEncoderKernel(context), message, codeword, context, buffer);
#endif
  return StatusOk;
}
