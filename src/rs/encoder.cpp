// The encoder record: its size queries, its initialisation and the
// generator it holds.
#include "gf/field.hpp"
#include "poly/poly.hpp"
#include "rs/rs.hpp"

// Builds the product of (x + root * alpha^i) for i = 0 .. count - 1, lowest coefficient first. It
// starts from the factor (x + root), so count must be at least 1, and g needs room for count + 1
// coefficients.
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
    // With coefficients {1, 1} and r = 2, this gives 1 ^ 2 = 3 in the middle and then 2 at the
    // bottom: x^2 + 3x + 2.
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
  // At most order - 1 symbols, the number of nonzero field elements: 255 when order is 256.
  if (!rsIsCodeShape(n, k) || static_cast<uint32_t>(n) >= field->order) return StatusOutOfRange;
  const uint32_t r = lowByte(root);
  // A zero root would stay zero under every multiplication by alpha, leaving the generator as
  // plain x^(n-k).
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

// The size is n + (n - k) bytes: 287 for n = 255, k = 223.
extern "C" RUKOT_API int32_t ruksRSEncodeGetBufferSize_8u(const RSEncodeContext_8u* context, int32_t* size) {
  if (context == nullptr || size == nullptr) return StatusNullPointer;
  if (!rsEncoderIsIntact(context)) return StatusContextMismatch;
  *size = 2 * context->codeLength - context->dataLength;
  return StatusOk;
}
