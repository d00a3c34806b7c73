/*
 * Multiplies, reduces and finds gcds of polynomials stored as one byte per coefficient, in scratch
 * blocks that the caller obtains and releases. binScratch signals failure by null coeffs, which
 * binAllObtained detects and binRelease skips. Destinations must be separate from the operands,
 * because they are written while those are still being read.
 */
#include "poly/binary_steps.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gf/field.hpp"
#include "rukcore.h"

PolyView binScratch(int64_t maxDegree) {
  const int64_t bytes = maxDegree + 1;
  if (bytes > std::numeric_limits<int32_t>::max()) return {nullptr, 0, 0, binaryFieldRef()};
  auto* block = static_cast<uint8_t*>(rukMalloc(static_cast<int32_t>(bytes)));
  if (block != nullptr) block[0] = 0;
  return {block, static_cast<int32_t>(bytes), 0, binaryFieldRef()};
}

void binRelease(PolyView* scratch, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (scratch[i].coeffs != nullptr) rukFree(scratch[i].coeffs);
  }
}

bool binAllObtained(const PolyView* scratch, int32_t count) {
  return std::all_of(scratch, scratch + count, [](const PolyView& p) { return p.coeffs != nullptr; });
}

void binSetX(PolyView& p) {
  p.coeffs[0] = 0;
  p.coeffs[1] = 1;
  p.degree = 1;
}

bool binIsOne(const PolyView& p) { return p.degree == 0 && p.coeffs[0] == 1; }

void binMul(const PolyView& a, const PolyView& b, PolyView& dst) {
  const int32_t degree = a.degree + b.degree;
  std::memset(dst.coeffs, 0, static_cast<std::size_t>(degree) + 1);
  for (int32_t i = 0; i <= a.degree; ++i) {
    if (a.coeffs[i] == 0) continue;
    for (int32_t j = 0; j <= b.degree; ++j) dst.coeffs[i + j] ^= b.coeffs[j];
  }
  dst.degree = degree;
  polyNormalise(dst);
}

void binMod(const PolyView& a, const PolyView& b, PolyView& dst) {
  const int32_t e = b.degree;
  // Division by a constant leaves no remainder, and the window below needs at least one slot.
  if (e == 0) {
    polySetZero(dst);
    return;
  }
  if (a.degree < e) {
    std::memcpy(dst.coeffs, a.coeffs, static_cast<std::size_t>(a.degree) + 1);
    dst.degree = a.degree;
    return;
  }
  uint8_t* window = dst.coeffs;
  std::memcpy(window, a.coeffs + a.degree - e + 1, static_cast<std::size_t>(e));
  for (int32_t p = a.degree; p >= e; --p) {
    const uint8_t digit = window[e - 1];
    std::memmove(window + 1, window, static_cast<std::size_t>(e) - 1);
    window[0] = a.coeffs[p - e];
    // The digit that left the window cancels against b's top term, so only the lower e terms are
    // added. For x^3 + 1 mod x^2 + x + 1 the window, lowest first, goes 0 1, 1 1, 0 0.
    if (digit != 0) {
      for (int32_t j = 0; j < e; ++j) window[j] ^= b.coeffs[j];
    }
  }
  dst.degree = e - 1;
  polyNormalise(dst);
}

PolyView* binGCD(PolyView* a, PolyView* b, PolyView* c) {
  while (!(b->degree == 0 && b->coeffs[0] == 0)) {
    binMod(*a, *b, *c);
    // The old dividend's block becomes room for the next remainder, so the answer can end in any
    // of the three. For x^2 + 1 and x + 1 the first remainder is 0 and the block passed as b is
    // returned.
    PolyView* freed = a;
    a = b;
    b = c;
    c = freed;
  }
  return a;
}
