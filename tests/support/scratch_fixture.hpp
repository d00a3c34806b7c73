// Shared pieces of the irreducibility and primitivity tests: a fixture that
// accounts for every scratch block, the result cell's untouched value and
// the case records both tables use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "rukot.h"
#include "support/core_double.hpp"

namespace scratch {

// The result cell's value before a call; still there when the call failed.
inline constexpr int32_t kUntouched = 0x5A5A5A5A;

// Every test starts with a fresh allocator count and ends with every block
// returned and rukFree never handed null.
class ScratchAccounting : public ::testing::Test {
 protected:
  void SetUp() override { core_double::reset(); }
  void TearDown() override {
    EXPECT_EQ(core_double::outstanding(), 0) << "scratch blocks leaked";
    EXPECT_EQ(core_double::nullReleases(), 0) << "rukFree given null";
  }
};

// A binary polynomial whose answer is known, named for failure messages.
struct KnownPolynomial {
  const char* what;
  uint64_t bits;
  int32_t expected;
};

// One argument check: the polynomial passed, whether the result cell is
// null, and the status the entry must return without writing the cell.
struct CheckCase {
  const char* what;
  const PolyGF_8u* poly;
  bool nullResult;
  int32_t status;
};

// Names a polynomial and the degree it is stored with.
inline ::testing::Message storedAs(uint64_t bits, int32_t storedDegree) {
  return ::testing::Message() << "poly 0x" << std::hex << bits << std::dec << " stored degree "
                              << storedDegree;
}

// Names a polynomial and the request refused to it.
inline ::testing::Message refusing(uint64_t bits, const char* which, int32_t refused) {
  return ::testing::Message() << "poly 0x" << std::hex << bits << std::dec << which << refused;
}

// A fresh count that refuses the given request.
inline void refuseOnly(int32_t refused) {
  core_double::reset();
  core_double::refuseRequest(refused);
}

// After a refusal every block obtained was returned, none of them null.
inline void expectScratchReturned() {
  EXPECT_EQ(core_double::outstanding(), 0);
  EXPECT_EQ(core_double::nullReleases(), 0);
}

}  // namespace scratch
