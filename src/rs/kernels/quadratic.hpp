// Roots of a degree-2 locator in closed form, shared by the portable and
// the vector decoders: a search over every point costs far more than the
// elimination below.
#pragma once

#include <bit>
#include <cstdint>

// A y with y^2 + y = c in GF(2^degree), if there is one; images[j] is
// b^2 + b for the bit b = 2^j. y -> y^2 + y is linear over GF(2) on the
// elements' bits, so y follows by elimination from the images of the
// degree bits; there is a solution for half of all c, and then y + 1 is
// the other. Compiled with the baseline instruction set in every file, so
// each copy of this inline function is the same.
inline bool rsSolveQuadratic(uint8_t c, const uint8_t* images, int32_t degree, uint8_t& y) {
  // vectors[i]: a combination of images, its pivot bit pivots[i] its top
  // bit; each is reduced by the ones before it, so it has none of their
  // pivot bits, and one pass in order clears them from c. makers[i]: the
  // bits of y that make it.
  uint8_t vectors[8];
  uint8_t makers[8];
  uint8_t pivots[8];
  int32_t rank = 0;
  for (int32_t j = 0; j < degree; ++j) {
    uint32_t vector = images[j];
    uint32_t maker = uint32_t{1} << j;
    for (int32_t i = 0; i < rank; ++i) {
      if ((vector >> pivots[i] & 1u) != 0) {
        vector ^= vectors[i];
        maker ^= makers[i];
      }
    }
    if (vector == 0) continue;
    vectors[rank] = static_cast<uint8_t>(vector);
    makers[rank] = static_cast<uint8_t>(maker);
    pivots[rank] = static_cast<uint8_t>(31 - std::countl_zero(vector));
    ++rank;
  }
  // The vectors depend on the field alone, c on the word: this pass runs
  // without branches, which c would make unforeseeable.
  uint32_t rest = c;
  uint32_t solution = 0;
  for (int32_t i = 0; i < rank; ++i) {
    const uint32_t taken = 0u - (rest >> pivots[i] & 1u);
    rest ^= vectors[i] & taken;
    solution ^= makers[i] & taken;
  }
  y = static_cast<uint8_t>(solution);
  return rest == 0;
}
