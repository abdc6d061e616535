/*
 * Tests which endpoint and key forms check_updater_settings accepts, and that the build's own
 * compiled settings pass.
 */
#include "core/update/updater_settings.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(UpdaterSettings, endpoint_and_key_forms) {
  // Only length and alphabet are checked, so any 152 Base64 characters are enough here.
  const std::string key(152, 'A');
  EXPECT_TRUE(check_updater_settings({"https://u.test/vantle-updates/latest.json", key}).ok());
  EXPECT_TRUE(check_updater_settings({"https://u.test/vantle-updates/latest.json", ""}).ok());
  EXPECT_TRUE(check_updater_settings({"http://127.0.0.1:8797/vantle-updates/latest.json", key}).ok());
  // Plain http to a host other than this machine fails the URL rule.
  EXPECT_FALSE(check_updater_settings({"http://u.test/vantle-updates/latest.json", key}).ok());
  EXPECT_FALSE(check_updater_settings({"https://u.test/latest.json", key}).ok());
  // A placeholder fails even when the address ends in the fixed path.
  EXPECT_FALSE(check_updater_settings({"https://u.test/{{target}}/vantle-updates/latest.json", key}).ok());
  EXPECT_FALSE(check_updater_settings({"https://u.test/vantle-updates/latest.json", "short"}).ok());
  // The constants built into this program must pass the same check.
  EXPECT_TRUE(compiled_updater_settings().ok());
}

}  // namespace
}  // namespace vantle
