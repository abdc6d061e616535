/*
 * Tests the precedence order of semantic versions, the refusal of malformed versions, the prefix
 * of the update target, and how the update manifest is parsed. The manifest tests check a
 * successful pick of the target's entry and that each kind of bad input is refused with a message
 * holding a stated fragment.
 */
#include "core/update/update_manifest.h"

#include <gtest/gtest.h>

#include "core/base/deep_json_testing.h"

namespace vantle {
namespace {

// Returns the sign that compare gives for the two parsed texts, and logs both texts when either
// fails to parse.
int order(const char* a, const char* b) {
  auto va = SemanticVersion::parse(a), vb = SemanticVersion::parse(b);
  EXPECT_TRUE(va.ok() && vb.ok()) << a << " " << b;
  return compare(va.value(), vb.value());
}

// Both directions of every adjacent pair are checked. The list covers numeric order (9 < 29,
// beta.2 < beta.11), numeric identifiers before alphanumeric ones (alpha.1 < alpha.beta), and a
// prerelease before its release.
TEST(SemanticVersionOrder, follows_precedence_rules) {
  // Each version is older than the next one.
  const char* ascending[] = {"0.1.9",       "0.1.29",        "0.1.30-alpha",   "0.1.30-alpha.1", "0.1.30-alpha.beta",
                             "0.1.30-beta", "0.1.30-beta.2", "0.1.30-beta.11", "0.1.30-rc.1",    "0.1.30",
                             "0.1.31",      "0.2.0",         "1.0.0",          "10.0.0"};
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(order(ascending[i], ascending[i + 1]), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(order(ascending[i + 1], ascending[i]), 0);
  }
  // Build metadata does not count in precedence.
  EXPECT_EQ(order("0.1.30", "0.1.30+build.7"), 0);
}

TEST(SemanticVersionOrder, refuses_texts_that_are_not_versions) {
  // These cover missing parts, a non-numeric part, leading zeros in the core and in a numeric
  // prerelease, an empty prerelease, and a part too large for 64 bits.
  for (const char* text : {"", "1", "1.2", "1.2.x", "01.2.3", "1.2.3-", "1.2.3-01", "99999999999999999999.0.0"})
    EXPECT_FALSE(SemanticVersion::parse(text).ok()) << text;
}

TEST(UpdateTarget, names_the_system_and_architecture) {
  // rfind with position 0 matches only at the start, so this checks that the text begins with
  // "linux-".
  EXPECT_EQ(update_target().rfind("linux-", 0), 0u);
}

// The entry for another platform comes first, so this also shows that lookup is by key and not by
// position.
TEST(UpdateManifest, picks_the_entry_of_the_target) {
  const char* text = R"({"version":"0.1.31","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z",
    "platforms":{"darwin-aarch64":{"url":"https://u.test/mac","signature":"S1"},
                 "linux-x86_64":{"url":"https://u.test/linux","signature":"S2"}}})";
  auto m = parse_update_manifest(text, "linux-x86_64");
  ASSERT_TRUE(m.ok()) << m.error().message();
  EXPECT_EQ(m->version, "0.1.31");
  EXPECT_EQ(m->notes, "Fixes");
  EXPECT_EQ(m->pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(m->url, "https://u.test/linux");
  EXPECT_EQ(m->signature, "S2");
  // raw keeps both platform entries, not only the chosen one.
  EXPECT_EQ(m->raw.at("platforms").size(), 2u);
}

TEST(UpdateManifest, refuses_what_it_cannot_use) {
  // Each fragment matches the first check that fails, in the parser's order. In the case with
  // `notes` set to [], notes fails before the empty platforms are reached, and a null signature
  // counts as "not a text", even though a null notes is accepted.
  const std::pair<const char*, const char*> cases[] = {
      {"not json", "not valid JSON"},
      {"[]", "not a JSON object"},
      {R"({"platforms":{}})", "no `version`"},
      {R"({"version":3,"platforms":{}})", "`version` is not a text"},
      {R"({"version":"latest","platforms":{}})", "not a semantic version"},
      {R"({"version":"0.1.31"})", "no `platforms` object"},
      {R"({"version":"0.1.31","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})",
       "no entry for this platform (linux-x86_64)"},
      {R"({"version":"0.1.31","platforms":{"linux-x86_64":{"signature":"s"}}})", "`platforms.linux-x86_64.url`"},
      {R"({"version":"0.1.31","platforms":{"linux-x86_64":{"url":"u","signature":null}}})",
       "`platforms.linux-x86_64.signature` is not a text"},
      {R"({"version":"0.1.31","notes":[],"platforms":{}})", "`notes` is not a text"},
  };
  for (const auto& [text, expected] : cases) {
    auto m = parse_update_manifest(text, "linux-x86_64");
    ASSERT_FALSE(m.ok()) << text;
    EXPECT_NE(m.error().message().find(expected), std::string::npos) << m.error().message();
  }
}

TEST(UpdateManifest, a_manifest_nested_too_deeply_is_refused) {
  // The depth failure comes from JSON parsing, before any field check, so it is reported even
  // though the remaining fields are valid.
  const std::string text = R"({"version":"0.1.99","unknown":)" + testing::nested_arrays(100000) +
                           R"(,"platforms":{"linux-x86_64":{"url":"u","signature":"s"}}})";
  auto m = parse_update_manifest(text, "linux-x86_64");
  ASSERT_FALSE(m.ok());
  EXPECT_NE(m.error().message().find("JSON nested too deeply"), std::string::npos) << m.error().message();
}

}  // namespace
}  // namespace vantle
