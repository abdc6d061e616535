/*
 * Drives load_settings through a fake environment lookup and settings-file text. The tests cover
 * the environment taking precedence over the file, address and map checks, the warnings for
 * skipped values, command-line options and their errors, the help and version requests, and the
 * exact JSON page_config_json publishes, with its keys in sorted order.
 */
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <map>

#include "core/base/deep_json_testing.h"

namespace vantle {
namespace {

// Names missing from the map read as unset, which is not the same as a present empty text; tests
// rely on this to check the rules for empty values.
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
  // local comes from the environment over the file, demo from the file, and main's number is
  // skipped.
  EXPECT_EQ(s->client_api.at("local"), "http://127.0.0.1:9000/");
  EXPECT_EQ(s->client_api.at("demo"), "https://demo.test/");
  EXPECT_EQ(s->client_api.count("main"), 0u);
  // The one warning is for "main": 5; the environment's "local" replaces the file's "demo" without
  // a warning.
  EXPECT_EQ(s->warnings.size(), 1u);
  EXPECT_EQ(page_config_json(s.value()),
            R"({"accessTokens":[],"clientApi":{"demo":"https://demo.test/","local":"http://127.0.0.1:9000/"},)"
            R"("env":"local"})");
  // The token's quote comes out escaped, and each token is published with its environment and
  // server.
  EXPECT_EQ(page_config_json(s.value(), {{{"demo", "https://demo.test/"}, "t\"1"}}),
            R"({"accessTokens":[{"environment":"demo","server":"https://demo.test/","token":"t\"1"}],)"
            R"("clientApi":{"demo":"https://demo.test/","local":"http://127.0.0.1:9000/"},"env":"local"})");
}

TEST(Settings, the_support_address_comes_from_the_environment_over_the_file_and_reaches_the_page) {
  auto from_file = load_settings({}, env_of({}), R"({"supportUrl": "http://127.0.0.1:9100"})", "/data");
  ASSERT_TRUE(from_file.ok());
  EXPECT_EQ(from_file->support_url, "http://127.0.0.1:9100/");
  EXPECT_NE(page_config_json(from_file.value()).find(R"("supportUrl":"http://127.0.0.1:9100/")"), std::string::npos);
  auto from_env = load_settings({}, env_of({{"VANTLE_SUPPORT_URL", "https://support.test"}}),
                                R"({"supportUrl": "http://127.0.0.1:9100"})", "/data");
  EXPECT_EQ(from_env->support_url, "https://support.test/");
  auto bad = load_settings({}, env_of({{"VANTLE_SUPPORT_URL", "ftp://x"}}), R"({"supportUrl": 5})", "/data");
  EXPECT_EQ(bad->support_url, "");
  // One warning is for the file's non-text supportUrl and one is for the environment's ftp
  // address; neither sets the address.
  EXPECT_EQ(bad->warnings.size(), 2u);
  EXPECT_EQ(page_config_json(bad.value()).find("supportUrl"), std::string::npos);
}

TEST(Settings, map_style_and_token_come_from_the_file_or_the_environment_and_are_published) {
  auto from_file =
      load_settings({}, env_of({}), R"({"mapStyle": "https://tiles.test/style.json", "mapToken": "pk.a-b"})", "/d");
  ASSERT_TRUE(from_file.ok());
  EXPECT_EQ(page_config_json(from_file.value()),
            R"({"accessTokens":[],"clientApi":{},"mapStyle":"https://tiles.test/style.json","mapToken":"pk.a-b"})");

  auto from_env =
      load_settings({}, env_of({{"VANTLE_MAP_STYLE", "http://127.0.0.1:9/map/style.json"}, {"VANTLE_MAP_TOKEN", "t2"}}),
                    R"({"mapStyle": "https://tiles.test/style.json", "mapToken": "pk"})", "/d");
  ASSERT_TRUE(from_env.ok());
  EXPECT_EQ(from_env->map_style, "http://127.0.0.1:9/map/style.json");
  EXPECT_EQ(from_env->map_token, "t2");

  // Unset, nothing is published and the interface takes the server's own style.
  auto unset = load_settings({}, env_of({}), std::nullopt, "/d");
  ASSERT_TRUE(unset.ok());
  EXPECT_EQ(page_config_json(unset.value()), R"({"accessTokens":[],"clientApi":{}})");
}

TEST(Settings, a_bad_map_setting_is_skipped_with_a_warning) {
  // Each file holds exactly one bad value: a non-http scheme, a numeric style, a token with a
  // space, an array token, and a style address with no host.
  for (const char* file : {R"({"mapStyle": "mapbox://styles/a/b"})", R"({"mapStyle": 5})", R"({"mapToken": "a b"})",
                           R"({"mapToken": ["x"]})", R"({"mapStyle": "https:///style.json"})"}) {
    auto s = load_settings({}, env_of({}), file, "/d");
    ASSERT_TRUE(s.ok()) << file;
    EXPECT_EQ(s->map_style, "") << file;
    EXPECT_EQ(s->map_token, "") << file;
    EXPECT_EQ(s->warnings.size(), 1u) << file;
  }
  auto s =
      load_settings({}, env_of({{"VANTLE_MAP_STYLE", "style.json"}, {"VANTLE_MAP_TOKEN", "a\nb"}}), std::nullopt, "/d");
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s->map_style, "");
  EXPECT_EQ(s->map_token, "");
  EXPECT_EQ(s->warnings.size(), 2u);
}

TEST(Settings, a_settings_file_nested_too_deeply_is_ignored_with_a_warning) {
  // 100000 nested arrays exceed the parse limit, so the whole file is dropped and its "demo" is
  // not taken; the result matches a start with no file.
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
  // One warning is for the text that is not JSON and one is for the unknown environment "prod",
  // which leaves initial_env empty.
  EXPECT_EQ(from_env->warnings.size(), 2u);
  EXPECT_EQ(from_env->initial_env, "");
}

TEST(Settings, version_and_help_win_over_running) {
  const std::vector<std::pair<std::vector<std::string>, CommandLineRequest>> cases = {
      {{}, CommandLineRequest::kRun},
      {{"--automation"}, CommandLineRequest::kRun},
      {{"--version"}, CommandLineRequest::kVersion},
      {{"--bogus", "--help"}, CommandLineRequest::kHelp},
      {{"-h"}, CommandLineRequest::kHelp},
      {{"--data-dir", "/d", "--version"}, CommandLineRequest::kVersion},
  };
  for (const auto& [args, want] : cases) EXPECT_EQ(command_line_request(args), want) << args.size();
}

TEST(Settings, the_help_names_every_option_the_program_takes) {
  const std::string help = usage_text();
  for (const std::string option : {"--data-dir DIR", "--automation", "--dev", "--version", "--help"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Each option the help shows for running is one the command line accepts.
  EXPECT_TRUE(load_settings({"--data-dir", "/d", "--automation", "--dev"}, env_of({}), std::nullopt, "/data").ok());
}

TEST(Settings, the_test_save_folder_is_kept_with_automation_only) {
  const auto dir = env_of({{"VANTLE_TEST_SAVE_DIR", "/tmp/out"}});
  struct Case {
    std::vector<std::string> args;
    EnvLookup env;
    std::string expected;
  };
  // The folder is kept only when automation comes from the flag or from VANTLE_AUTOMATION; with no
  // automation, or an empty folder, it stays empty.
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

TEST(Settings, support_streams_on_loopback_alone_only_when_asked_with_1) {
  for (const auto& [value, expected] : std::vector<std::pair<std::optional<std::string>, bool>>{
           {std::nullopt, false}, {"1", true}, {"0", false}, {"", false}, {"yes", false}}) {
    auto s = load_settings({}, value ? env_of({{"VANTLE_SUPPORT_LOOPBACK_ICE", *value}}) : env_of({}), std::nullopt,
                           "/data");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s->support_loopback_ice, expected) << value.value_or("(unset)");
  }
}

}  // namespace
}  // namespace vantle
