#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "core/base/deep_json_testing.h"

namespace vantle {
namespace {

EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Settings, client_addresses_are_checked_and_end_in_a_slash) {
  EXPECT_EQ(normalize_client_api("http://127.0.0.1:8787").value(), "http://127.0.0.1:8787/");
  EXPECT_EQ(normalize_client_api("https://records.example.org/api/").value(), "https://records.example.org/api/");
  for (const char* bad : {"", "ftp://x", "127.0.0.1:8787", "http://", "http:///x", "https://a b"})
    EXPECT_FALSE(normalize_client_api(bad).ok()) << bad;
}

TEST(Settings, environment_wins_over_the_file_and_bad_values_warn) {
  auto s = load_settings(
      {}, env_of({{"VANTLE_LOCAL_CLIENT_API", "http://127.0.0.1:9000"}, {"VANTLE_INITIAL_ENV", "local"}}),
      R"({"environment": "demo", "clientApi": {"local": "http://file.test/", "demo": "https://demo.test", "main": 5}})",
      "/data");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->client_api.at("local"), "http://127.0.0.1:9000/");
  EXPECT_EQ(s->client_api.at("demo"), "https://demo.test/");
  EXPECT_EQ(s->client_api.count("main"), 0u);
  EXPECT_EQ(s->warnings.size(), 1u);
  EXPECT_EQ(page_config_json(s.value()),
            R"({"accessTokens":[],"clientApi":{"demo":"https://demo.test/","local":"http://127.0.0.1:9000/"},)"
            R"("env":"local"})");
  EXPECT_EQ(page_config_json(s.value(), {{{"demo", "https://demo.test/"}, "t\"1"}}),
            R"({"accessTokens":[{"environment":"demo","server":"https://demo.test/","token":"t\"1"}],)"
            R"("clientApi":{"demo":"https://demo.test/","local":"http://127.0.0.1:9000/"},"env":"local"})");
}

TEST(Settings, a_settings_file_nested_too_deeply_is_ignored_with_a_warning) {
  const std::string file = R"({"environment": "demo", "extra": )" + testing::nested_arrays(100000) + "}";
  auto s = load_settings({}, env_of({}), file, "/data");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->initial_env, load_settings({}, env_of({}), std::nullopt, "/data")->initial_env);
  ASSERT_EQ(s->warnings.size(), 1u);
  EXPECT_NE(s->warnings[0].find("JSON nested too deeply"), std::string::npos) << s->warnings[0];
}

TEST(Settings, command_line_options) {
  auto s = load_settings({"--automation", "--data-dir", "/tmp/d"}, env_of({}), std::nullopt, "/data");
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(s->automation);
  EXPECT_EQ(s->data_dir, "/tmp/d");
  EXPECT_FALSE(s->dev_server);
  EXPECT_FALSE(load_settings({"--bogus"}, env_of({}), std::nullopt, "/data").ok());
  EXPECT_FALSE(load_settings({"--data-dir"}, env_of({}), std::nullopt, "/data").ok());
  auto from_env =
      load_settings({}, env_of({{"VANTLE_AUTOMATION", "1"}, {"VANTLE_DATA_DIR", "/e"}, {"VANTLE_INITIAL_ENV", "prod"}}),
                    "not json", "/d");
  ASSERT_TRUE(from_env.ok());
  EXPECT_TRUE(from_env->automation);
  EXPECT_EQ(from_env->data_dir, "/e");
  EXPECT_EQ(from_env->warnings.size(), 2u);
  EXPECT_EQ(from_env->initial_env, "");
}

TEST(Settings, the_test_save_folder_is_kept_with_automation_only) {
  const auto dir = env_of({{"VANTLE_TEST_SAVE_DIR", "/tmp/out"}});
  struct Case {
    std::vector<std::string> args;
    EnvLookup env;
    std::string expected;
  };
  for (const auto& c : std::vector<Case>{
           {{"--automation"}, dir, "/tmp/out"},
           {{}, dir, ""},
           {{}, env_of({{"VANTLE_TEST_SAVE_DIR", "/tmp/out"}, {"VANTLE_AUTOMATION", "1"}}), "/tmp/out"},
           {{"--automation"}, env_of({{"VANTLE_TEST_SAVE_DIR", ""}}), ""},
       }) {
    auto s = load_settings(c.args, c.env, std::nullopt, "/data");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->test_save_dir, c.expected) << c.args.size();
  }
}

}  // namespace
}  // namespace vantle
