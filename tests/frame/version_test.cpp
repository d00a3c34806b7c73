/*
 * Pins the library's version record field by field, numbers and texts alike, and then checks that
 * repeated calls hand back the same address.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rukot.h"

namespace {

TEST(LibVersion, ReportsTheFileVersionAndTexts) {
  const LibVersion* version = rukotGetLibVersion();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->versionMajor, 6);
  EXPECT_EQ(version->versionMinor, 1);
  EXPECT_EQ(version->versionBuild, 137);
  EXPECT_EQ(version->versionRevision, 326);
  const char cpuTag[4] = {'z', 'v', '\0', '\0'};
  // Compares all four bytes, so both trailing zeros count; a string comparison would stop at the
  // first of them.
  EXPECT_EQ(std::memcmp(version->cpuTag, cpuTag, sizeof cpuTag), 0);
  ASSERT_NE(version->libraryName, nullptr);
  ASSERT_NE(version->versionText, nullptr);
  ASSERT_NE(version->buildDate, nullptr);
  EXPECT_STREQ(version->libraryName, "rukotzv-6.1.dll");
  EXPECT_STREQ(version->versionText, "6.1 build 137.53");
  EXPECT_STREQ(version->buildDate, "Jan 23 2010");
}

TEST(LibVersion, IsOneConstantRecord) {
  const LibVersion* first = rukotGetLibVersion();
  EXPECT_EQ(rukotGetLibVersion(), first);
  EXPECT_EQ(rukotGetLibVersion(), first);
}

}  // namespace
