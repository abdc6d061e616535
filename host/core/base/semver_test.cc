/*
 * Checks is_semantic_version against accepted and rejected texts.
 */
#include "core/base/semver.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(SemanticVersion, accepts_and_rejects) {
  for (const char* good :
       {"0.1.30", "1.0.0", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0+build.5", "1.0.0-rc.1+sha.abc"})
    EXPECT_TRUE(is_semantic_version(good)) << good;
  // The rejected texts cover too few or too many parts, leading zeros, empty prerelease or build
  // parts, and non-digit characters.
  for (const char* bad :
       {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.02.0", "1.0.0-", "1.0.0-01", "1.0.0+", "v1.0.0", "1.0.x", "1..0"})
    EXPECT_FALSE(is_semantic_version(bad)) << bad;
}

}  // namespace
}  // namespace vantle
