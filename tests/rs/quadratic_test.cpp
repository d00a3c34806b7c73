// The closed-form roots of degree-2 locators rest on solving y^2 + y = c;
// checked here against every y, for every c, on every field.
#include "rs/kernels/quadratic.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "rs/codec_support.hpp"
#include "support/gf2_reference.hpp"

namespace {

TEST(Quadratic, SolvesExactlyTheSolvableConstantsOnEveryField) {
  std::vector<codec::FieldCase> fields = {{1, 0x3}};
  fields.insert(fields.end(), std::begin(codec::kFields), std::end(codec::kFields));
  for (const codec::FieldCase& field : fields) {
    const int32_t m = field.m;
    const uint32_t order = 1u << m;
    // The bit-serial reference shares nothing with the tables.
    auto image = [&](uint32_t y) { return gf2ref::elementMul(y, y, field.polyBits, m) ^ y; };
    uint8_t images[8] = {};
    for (int32_t j = 0; j < m; ++j) images[j] = static_cast<uint8_t>(image(1u << j));
    std::vector<int32_t> solutions(order, 0);
    for (uint32_t y = 0; y < order; ++y) ++solutions[image(y)];
    for (uint32_t c = 0; c < order; ++c) {
      SCOPED_TRACE("m = " + std::to_string(m) + ", c = " + std::to_string(c));
      uint8_t y = 0xFF;
      const bool solved = rsSolveQuadratic(static_cast<uint8_t>(c), images, m, y);
      // Either no y or exactly the pair y, y + 1.
      EXPECT_TRUE(solutions[c] == 0 || solutions[c] == 2);
      ASSERT_EQ(solved, solutions[c] != 0);
      if (solved) {
        ASSERT_LT(y, order);
        EXPECT_EQ(image(y), c);
      }
    }
  }
}

}  // namespace
