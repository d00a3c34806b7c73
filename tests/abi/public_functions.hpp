// The names the shipped library exports, on every platform.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Every function of the public header.
inline const std::set<std::string> kExportedFunctions = {
    "rukotGetLibVersion",
    "ruksGFGetSize_8u",
    "ruksGFInit_8u",
    "ruksGFAdd_8u",
    "ruksGFSub_8u",
    "ruksGFNeg_8u",
    "ruksGFMul_8u",
    "ruksGFDiv_8u",
    "ruksGFInv_8u",
    "ruksGFPow_8u",
    "ruksGFExpAlpha_8u",
    "ruksGFLogAlpha_8u",
    "ruksPolyGFGetSize_8u",
    "ruksPolyGFInit_8u",
    "ruksPolyGFGetRef_8u",
    "ruksPolyGFSetCoeffs_8u",
    "ruksPolyGFSetDegree_8u",
    "ruksPolyGFCopy_8u",
    "ruksPolyGFAdd_8u",
    "ruksPolyGFSub_8u",
    "ruksPolyGFShlC_8u",
    "ruksPolyGFShrC_8u",
    "ruksPolyGFDerive_8u",
    "ruksPolyGFValue_8u",
    "ruksPolyGFMul_8u",
    "ruksPolyGFDiv_8u",
    "ruksPolyGFMod_8u",
    "ruksPolyGFGCD_8u",
    "ruksPolyGFRoots_8u",
    "ruksPolyGFIrreducible_8u",
    "ruksPolyGFPrimitive_8u",
    "ruksRSEncodeGetSize_8u",
    "ruksRSEncodeInit_8u",
    "ruksRSEncodeGetBufferSize_8u",
    "ruksRSEncode_8u",
    "ruksRSDecodeGetSize_8u",
    "ruksRSDecodeInit_8u",
    "ruksRSDecodeBMGetBufferSize_8u",
    "ruksRSDecodeEEGetBufferSize_8u",
    "ruksRSDecodeBM_8u",
    "ruksRSDecodeEE_8u",
};

// That the names a library exports are exactly the header's functions.
inline void expectThePublicFunctions(const std::set<std::string>& functions) {
  // Both differences are taken so that a failure names the culprits. If a library lacked
  // ruksGFNeg_8u and exported gfBitMulMod, the first would land in missing and the second in
  // extra.
  std::vector<std::string> missing;
  std::vector<std::string> extra;
  // set_difference needs both ranges sorted by the same order, which two std::set<std::string>
  // with the default comparison provide.
  std::set_difference(kExportedFunctions.begin(), kExportedFunctions.end(), functions.begin(),
                      functions.end(), std::back_inserter(missing));
  std::set_difference(functions.begin(), functions.end(), kExportedFunctions.begin(),
                      kExportedFunctions.end(), std::back_inserter(extra));
  // EXPECT and not ASSERT, so that one run reports missing and extra names together.
  EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(extra.empty()) << "not in the header: " << ::testing::PrintToString(extra);
  // Guards the list itself: a name written twice collapses in the set, and a name dropped from
  // both list and library leaves the two differences empty. Adding or removing a public function
  // means changing this number as well.
  EXPECT_EQ(kExportedFunctions.size(), 41u);
}
