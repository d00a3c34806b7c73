// The decoder record: its size queries, its initialisation, and the roots
// it holds and each call rebuilds.
#include <algorithm>
#include <cstring>

#include "gf/field.hpp"
#include "rs/rs.hpp"

namespace {

// Room for every working polynomial when all n - k symbols are erased.
#ifdef RUKOT_SMALL_STACK
int32_t rsBMBufferSize(int32_t n, int32_t k) { return rsBMLayoutSize(n, k) + rsSmallStackBMBytes(n, k); }
int32_t rsEEBufferSize(int32_t n, int32_t k) { return rsEELayoutSize(n, k) + rsSmallStackEEBytes(n, k); }
#else
int32_t rsBMBufferSize(int32_t n, int32_t k) { return rsBMLayoutSize(n, k); }
int32_t rsEEBufferSize(int32_t n, int32_t k) { return rsEELayoutSize(n, k); }
#endif

// Whether each of the run's count symbols is a nonzero element with the
// logarithm firstExponent + i at place i. Each test stands alone, so none
// waits on the one before. In GF(2^8) every byte is an element and every
// logarithm entry a byte, so the masks drop out; and unless the entry for
// 0 is one of the run's exponents, a 0 fails the logarithm test by itself,
// so that the tests go four to a step without a test for 0, their
// differences gathered under one branch.
template <bool kByteField>
bool rsRunHasLogs(const uint8_t* run, uint32_t firstExponent, int32_t count, const GFContext_8u* field) {
  const uint32_t mask = kByteField ? 0xFFu : gfElementMask(field);
  const uint8_t* log = gfLogTable(field);
  int32_t i = 0;
  if (kByteField && uint32_t{log[0]} - firstExponent >= static_cast<uint32_t>(count)) {
    for (; i + 4 <= count; i += 4) {
      const uint32_t e = firstExponent + static_cast<uint32_t>(i);
      const uint32_t differences = (log[run[i]] ^ e) | (log[run[i + 1]] ^ (e + 1)) |
                                   (log[run[i + 2]] ^ (e + 2)) | (log[run[i + 3]] ^ (e + 3));
      if (differences != 0) return false;
    }
  }
  for (; i < count; ++i) {
    const uint32_t symbol = run[i] & mask;
    if (symbol == 0 || (log[symbol] & mask) != firstExponent + static_cast<uint32_t>(i)) return false;
  }
  return true;
}

// The same for a run whose exponents go back to 0 after beforeWrap
// symbols.
template <bool kByteField>
bool rsRunRoundTheCycleHasLogs(const uint8_t* run, uint32_t firstExponent, int32_t count, int32_t beforeWrap,
                               const GFContext_8u* field) {
  const int32_t first = std::min(beforeWrap, count);
  return rsRunHasLogs<kByteField>(run, firstExponent, first, field) &&
         (first == count || rsRunHasLogs<kByteField>(run + first, 0, count - first, field));
}

// Whether the tables show alpha's products to step along the exponent
// table from the first root on: root is the entry at its logarithm, alpha's
// logarithm is 1 and the entry past the cycle's end is the first.
bool rsRunStartsAt(uint8_t root, const GFContext_8u* field) {
  const uint32_t mask = gfElementMask(field);
  const uint8_t* exp = gfExpTable(field);
  const uint8_t* log = gfLogTable(field);
  const uint32_t alpha = field->alpha & mask;
  const uint32_t firstLog = log[root & mask];
  return firstLog < mask && exp[firstLog] == root && alpha != 0 && (log[alpha] & mask) == 1 &&
         exp[mask] == exp[0];
}

// The roots as each the one before times alpha, product by product.
void rsFollowChain(uint8_t* roots, uint8_t root, int32_t count, const GFContext_8u* field) {
  roots[0] = root;
  for (int32_t i = 1; i < count; ++i) roots[i] = gfMul(field, roots[i - 1], field->alpha);
}

// Many roots: the run copied in at most two pieces, then its logarithms
// checked, each on its own.
bool rsFillManyRoots(uint8_t* roots, uint8_t root, int32_t count, const GFContext_8u* field) {
  if (rsRunStartsAt(root, field)) {
    const uint32_t mask = gfElementMask(field);
    const uint8_t* exp = gfExpTable(field);
    const uint32_t firstLog = gfLogTable(field)[root & mask];
    // count < 2^m - 1, as n is, so the run wraps at most once.
    const int32_t beforeWrap = std::min(count, static_cast<int32_t>(mask - firstLog));
    std::memcpy(roots, exp + firstLog, static_cast<std::size_t>(beforeWrap));
    if (beforeWrap < count) {
      std::memcpy(roots + beforeWrap, exp, static_cast<std::size_t>(count - beforeWrap));
    }
    const int32_t checked = count - 1;
    const bool hasLogs = mask == 0xFFu
                             ? rsRunRoundTheCycleHasLogs<true>(roots, firstLog, checked, beforeWrap, field)
                             : rsRunRoundTheCycleHasLogs<false>(roots, firstLog, checked, beforeWrap, field);
    if (hasLogs) return true;
  }
  rsFollowChain(roots, root, count, field);
  return false;
}

// Few roots take the copy and the checks in one loop, where the calls to
// copy would cost more than they save.
constexpr int32_t kFewRoots = 16;

// Each root is the one before times alpha: with the tables as built, the
// exponent table's run from the first root's logarithm on, round the
// cycle. The run is kept when it provably is the chain: it starts as above
// and every root's logarithm entry but the last one's gives back its
// exponent, so that each product by alpha is the next entry. When a check
// fails, for tables a caller changed, the chain itself is followed.
// Returns whether the run was kept.
bool rsFillRoots(uint8_t* roots, uint8_t root, int32_t count, const GFContext_8u* field) {
  if (count > kFewRoots) return rsFillManyRoots(roots, root, count, field);
  roots[0] = root;
  const uint32_t mask = gfElementMask(field);
  const uint8_t* exp = gfExpTable(field);
  const uint8_t* log = gfLogTable(field);
  uint32_t e = log[root & mask] & mask;
  bool isRun = rsRunStartsAt(root, field);
  // The root before is kept in a register rather than read back from the
  // byte just stored.
  uint32_t previous = root & mask;
  for (int32_t i = 1; i < count; ++i) {
    isRun &= previous != 0 && (log[previous] & mask) == e;
    e = e + 1 >= mask ? 0 : e + 1;
    roots[i] = exp[e];
    previous = roots[i] & mask;
  }
  if (isRun) return true;
  rsFollowChain(roots, root, count, field);
  return false;
}

}  // namespace

RSDecoder rsDecoderWithRoots(const RSDecodeContext_8u* context, uint8_t* roots) {
  RSDecoder decoder = rsDecoderOf(context);
  decoder.rootsAreRun = rsFillRoots(roots, decoder.roots[0], rsParityCount(decoder), decoder.field);
  decoder.roots = roots;
  return decoder;
}

extern "C" RUKOT_API int32_t ruksRSDecodeGetSize_8u(int32_t n, int32_t k, int32_t* size) {
  if (size == nullptr) return StatusNullPointer;
  if (!rsIsCodeShape(n, k)) return StatusOutOfRange;
  *size = rsDecodeRecordSize(n, k);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSDecodeInit_8u(int32_t n, int32_t k, const GFContext_8u* field,
                                                 int32_t root, RSDecodeContext_8u* context) {
  if (field == nullptr || context == nullptr) return StatusNullPointer;
  if (!gfIsIntact(field)) return StatusContextMismatch;
  if (!rsIsCodeShape(n, k) || static_cast<uint32_t>(n) >= field->order) return StatusOutOfRange;
  const uint32_t r = lowByte(root);
  if (r == 0 || r >= field->order) return StatusBadArgument;

  context->tag = TagRSDecode;
  context->codeLength = n;
  context->dataLength = k;
  storeFieldRef(context->fieldRef, field);
  rsFillRoots(rsRootTable(context), static_cast<uint8_t>(r), n - k, field);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSDecodeBMGetBufferSize_8u(const RSDecodeContext_8u* context,
                                                            int32_t* size) {
  if (context == nullptr || size == nullptr) return StatusNullPointer;
  if (!rsDecoderIsIntact(context)) return StatusContextMismatch;
  *size = rsBMBufferSize(context->codeLength, context->dataLength);
  return StatusOk;
}

extern "C" RUKOT_API int32_t ruksRSDecodeEEGetBufferSize_8u(const RSDecodeContext_8u* context,
                                                            int32_t* size) {
  if (context == nullptr || size == nullptr) return StatusNullPointer;
  if (!rsDecoderIsIntact(context)) return StatusContextMismatch;
  *size = rsEEBufferSize(context->codeLength, context->dataLength);
  return StatusOk;
}
