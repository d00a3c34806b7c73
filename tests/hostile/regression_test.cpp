// Faults that fuzzing and the hostile-input work found, each kept as the
// smallest call that showed it.
#include <gtest/gtest.h>

#include <cstdint>

#include "gf/field.hpp"
#include "poly/tests.hpp"
#include "rukot.h"
#include "support/core_double.hpp"

namespace {

constexpr int32_t kUntouched = 0x5A5A5A5A;

// The irreducibility test's square holds 2n - 1 coefficients. For a stored
// degree n above 2^30 that count no longer fits 32 bits: it must come out as
// a block the allocator cannot give, not as a signed overflow (which the
// sanitizer build reports). The test runs on the internal view, because a
// record of that degree would take a gigabyte; the scratch fails before any
// coefficient is read, so two bytes stand in for them.
TEST(Regression, IrreducibilityScratchBeyondThirtyTwoBitsIsRefused) {
  core_double::reset();
  uint8_t coeffs[2] = {1, 1};
  const int32_t n = (1 << 30) + 1;
  const PolyView f{coeffs, n + 1, n, binaryFieldRef()};
  int32_t result = kUntouched;
  EXPECT_EQ(polyIrreducible(f, &result), StatusNoMemory);
  EXPECT_EQ(result, kUntouched);
  EXPECT_EQ(core_double::outstanding(), 0);
  EXPECT_EQ(core_double::nullReleases(), 0);
}

}  // namespace
