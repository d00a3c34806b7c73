// The record checks of every exported codec call: whether a record may be
// read through, whether the arguments are acceptable, and whether a
// record's generator or roots are as built, which decides whether the
// kernels may take it.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "rs/rs.hpp"

namespace {

uint64_t loadEight(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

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

bool rsDecoderIsIntact(const RSDecodeContext_8u* context) {
  if (!hasTag(context) || !rsIsCodeShape(context->codeLength, context->dataLength)) return false;
  const GFContext_8u* field = loadFieldRef(context->fieldRef);
  if (field == nullptr || !gfIsIntact(field) || static_cast<uint32_t>(context->codeLength) >= field->order) {
    return false;
  }
  const uint8_t firstRoot = inlineData(context, kRSHeaderSize)[0];
  return firstRoot != 0 && firstRoot < field->order;
}

// Monic of degree n - k with every coefficient an element, as built.
bool rsGeneratorIsIntact(const uint8_t* g, int32_t parityCount, const GFContext_8u* field) {
  return g[parityCount] == 1 && rsAreElements(g, parityCount, field);
}

// The roots root * alpha^i as built. expTable[j] = alpha^j, so they are the
// table's run from the logarithm b of the first root on, taken round the
// cycle of 2^m - 1: roots[i] = expTable[(b + i) mod (2^m - 1)]. Roots
// copied as that run when they were filled need no second look.
bool rsRootsAreIntact(const RSDecoder& decoder) {
  if (decoder.rootsAreRun) return true;
  const GFContext_8u* field = decoder.field;
  const uint8_t first = decoder.roots[0];
  if (first == 0 || first >= field->order) return false;
  const int32_t groupOrder = static_cast<int32_t>(field->order) - 1;
  // The tables sit in caller memory: a logarithm outside the cycle would
  // make the runs below start past the table.
  const int32_t b = gfLogTable(field)[first];
  if (b >= groupOrder) return false;
  // Byte by byte: the roots were just stored so, and a wider load of them
  // would wait for the stores to drain.
  const int32_t count = rsParityCount(decoder);
  const uint8_t* exp = gfExpTable(field);
  int32_t e = b;
  for (int32_t i = 0; i < count; ++i) {
    if (decoder.roots[i] != exp[e]) return false;
    e = e + 1 == groupOrder ? 0 : e + 1;
  }
  return true;
}

bool rsAreElements(const uint8_t* symbols, int32_t count, const GFContext_8u* field) {
  // The order is a power of two, so an element has no bit at m or above. In
  // GF(2^8) every byte is one; elsewhere one pass without an early exit
  // vectorises.
  const auto outside = static_cast<uint8_t>(~(field->order - 1));
  if (outside == 0) return true;
  if (count < 8) {
    uint8_t seen = 0;
    for (int32_t i = 0; i < count; ++i) seen = static_cast<uint8_t>(seen | symbols[i]);
    return (seen & outside) == 0;
  }
  // Eight symbols a step, the last step overlapping the one before it: the
  // bits are only gathered, so the byte order does not matter. The first
  // and last steps come first, so that a word of up to 16 symbols, every
  // word of the small fields, takes no loop.
  uint64_t seen = loadEight(symbols) | loadEight(symbols + count - 8);
  for (int32_t i = 8; i + 8 <= count; i += 8) seen |= loadEight(symbols + i);
  return (seen & (outside * uint64_t{0x0101010101010101})) == 0;
}

bool rsCheckErasures_8u(const int32_t* erasures, int32_t erasureCount, int32_t n, int32_t parityCount) {
  if (erasureCount == 0 || erasures == nullptr) return true;
  if (erasureCount < 0 || erasureCount > parityCount) return false;
  return std::all_of(erasures, erasures + erasureCount,
                     [n](int32_t position) { return position >= 0 && position < n; });
}

int32_t rsCheckDecodeArguments(const int32_t* erasures, int32_t erasureCount, const uint8_t* codeword,
                               const RSDecodeContext_8u* context, const uint8_t* buffer) {
  if (codeword == nullptr || context == nullptr || buffer == nullptr) return StatusNullPointer;
  if (!rsDecoderIsIntact(context)) return StatusContextMismatch;
  const RSDecoder decoder = rsDecoderOf(context);
  // Most calls list no erasures, and need no call to see it.
  const bool listed = erasureCount != 0 && erasures != nullptr;
  if (listed && !rsCheckErasures_8u(erasures, erasureCount, decoder.codeLength, rsParityCount(decoder))) {
    return StatusBadArgument;
  }
  if (!rsAreElements(codeword, decoder.codeLength, decoder.field)) return StatusOutOfRange;
  return StatusOk;
}

int32_t rsCheckEncodeArguments(const uint8_t* message, const uint8_t* codeword,
                               const RSEncodeContext_8u* context, const uint8_t* buffer) {
  if (message == nullptr || codeword == nullptr || context == nullptr || buffer == nullptr) {
    return StatusNullPointer;
  }
  if (!rsEncoderIsIntact(context)) return StatusContextMismatch;
  if (!rsAreElements(message, context->dataLength, loadFieldRef(context->fieldRef))) {
    return StatusOutOfRange;
  }
  return StatusOk;
}
