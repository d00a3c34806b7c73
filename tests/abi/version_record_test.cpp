// The version record as a program linked against the shipped library reads
// it, on every platform.
#include <gtest/gtest.h>

#include <cstring>

#include "rukot.h"

namespace {

// The version record as a program linked against the library reads it.
TEST(SharedLibraryVersion, RecordReadsAsDocumented) {
  const LibVersion* version = rukotGetLibVersion();
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(rukotGetLibVersion(), version);
  EXPECT_EQ(version->versionMajor, 6);
  EXPECT_EQ(version->versionMinor, 1);
  EXPECT_EQ(version->versionBuild, 137);
  EXPECT_EQ(version->versionRevision, 326);
  const char cpuTag[4] = {'z', 'v', '\0', '\0'};
  EXPECT_EQ(std::memcmp(version->cpuTag, cpuTag, sizeof cpuTag), 0);
  EXPECT_STREQ(version->libraryName, "rukotzv-6.1.dll");
  EXPECT_STREQ(version->versionText, "6.1 build 137.53");
  EXPECT_STREQ(version->buildDate, "Jan 23 2010");
}

}  // namespace
