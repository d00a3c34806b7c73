// Faults that fuzzing and the hostile-input work found, each kept as the
// smallest call that showed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gf/field.hpp"
#include "poly/tests.hpp"
#include "rukot.h"
#include "support/core_double.hpp"
#include "support/kernels.hpp"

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

// GF(128) on x^7 + x^3 + 1 with its polynomial bits zeroed under a live
// RS(62, 59) decoder: the decoders' remainder then held bytes past the
// field's 7 bits, and the portable decoders read their logarithm table at
// entries never written, which sent the exponent table's index far past its
// end. Every kernel takes the word with one error and must give a status
// without reading outside its tables (the sanitizer build reports any such
// read).
TEST(Regression, ZeroedPolynomialBitsKeepTheDecodersInTheirTables) {
  const uint8_t gen7[] = {1, 0, 0, 1, 0, 0, 0, 1};
  int32_t size = 0;
  ASSERT_EQ(ruksGFGetSize_8u(7, &size), StatusOk);
  std::vector<uint8_t> fieldBlock(static_cast<std::size_t>(size));
  auto* field = reinterpret_cast<GFContext_8u*>(fieldBlock.data());
  ASSERT_EQ(ruksGFInit_8u(7, gen7, field), StatusOk);
  constexpr int32_t kN = 62;
  constexpr int32_t kK = 59;
  ASSERT_EQ(ruksRSDecodeGetSize_8u(kN, kK, &size), StatusOk);
  std::vector<uint8_t> decoderBlock(static_cast<std::size_t>(size));
  auto* decoder = reinterpret_cast<RSDecodeContext_8u*>(decoderBlock.data());
  ASSERT_EQ(ruksRSDecodeInit_8u(kN, kK, field, 2, decoder), StatusOk);
  int32_t bmSize = 0;
  int32_t eeSize = 0;
  ASSERT_EQ(ruksRSDecodeBMGetBufferSize_8u(decoder, &bmSize), StatusOk);
  ASSERT_EQ(ruksRSDecodeEEGetBufferSize_8u(decoder, &eeSize), StatusOk);
  std::vector<uint8_t> buffer(static_cast<std::size_t>(std::max(bmSize, eeSize)));
  const uint32_t zero = 0;
  std::memcpy(fieldBlock.data() + 12, &zero, sizeof zero);

  for (RsKernel kernel : kernels::available()) {
    SCOPED_TRACE(kernels::nameOf(kernel));
    const kernels::Forced forced(kernel);
    for (auto* decode : {ruksRSDecodeBM_8u, ruksRSDecodeEE_8u}) {
      // Every symbol an element; the one error is the word's first byte.
      std::vector<uint8_t> word(kN);
      for (int32_t j = 0; j < kN; ++j)
        word[static_cast<std::size_t>(j)] = static_cast<uint8_t>((5 * j + 1) & 127);
      word[0] ^= 0x55;
      const int32_t status = decode(nullptr, 0, word.data(), decoder, buffer.data());
      EXPECT_TRUE(status == StatusOk || status == StatusDecodeFailure) << status;
      for (uint8_t symbol : word) EXPECT_LT(symbol, 128) << "a symbol left the field";
    }
  }
}

}  // namespace
