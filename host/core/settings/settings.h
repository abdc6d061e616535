// Start-up settings of the host, from the command line, the environment and
// the user's settings file ($XDG_CONFIG_HOME/vantle/settings.json).
//
//   --data-dir DIR       VANTLE_DATA_DIR       web view storage (default: the user's data dir + /vantle)
//   --automation         VANTLE_AUTOMATION=1   allow a WebDriver session to drive the window
//   --dev                VANTLE_DEV=1          load the interface from the dev server on port 1422
//   VANTLE_TEST_SAVE_DIR, with automation only: the save panel is not shown and answers
//   that folder plus the suggested file name (benchmarks drive exports unattended).
//   VANTLE_<ENV>_CLIENT_API (ENV = MAIN, DEMO, LOCAL), or "clientApi": {"<env>": "..."} in the
//   settings file: the server address the sign-in screen starts with for that environment.
//   VANTLE_INITIAL_ENV, or "environment" in the settings file: the environment a first start
//   uses (main, demo or local) while none is stored.
//   VANTLE_SUPPORT_URL, or "supportUrl" in the settings file: the support service's address
//   (over the build's default), the same for every environment.
//   VANTLE_MAP_STYLE, or "mapStyle" in the settings file: the address (http or https) of the
//   location map's style document; unset, the interface uses map/style.json of the server.
//   VANTLE_SUPPORT_LOOPBACK_ICE=1: support streaming gathers connectivity candidates on
//   127.0.0.1 alone (tests on one machine; off everywhere else).
//   VANTLE_MAP_TOKEN, or "mapToken" in the settings file: a token the interface sends as
//   `access_token` with requests to the map style's own host.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/secrets/token_store.h"

namespace vantle {

struct HostSettings {
  std::string data_dir;
  bool automation = false;
  bool dev_server = false;
  std::string test_save_dir;  // empty unless automation is on and VANTLE_TEST_SAVE_DIR names a folder
  std::map<std::string, std::string> client_api;  // environment name -> base address ending in '/'
  std::string initial_env;                        // empty: the interface's default (main)
  std::string support_url;                        // empty: the build's default
  std::string map_style;                          // empty: the server's own style
  std::string map_token;                          // empty: none
  bool support_loopback_ice = false;              // support streaming on 127.0.0.1 alone
  std::vector<std::string> warnings;              // settings that were ignored, and why
};

// Whether `name` is one of the environments main, demo and local.
bool is_environment_name(const std::string& name);

// Checks an organisation server address: absolute http or https; a missing
// trailing '/' is added.
Result<std::string> normalize_client_api(const std::string& address);

// Checks a map style address: absolute http or https with a host.
Result<std::string> check_map_style(const std::string& address);

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// `settings_file` is the text of the settings file, if there is one. An unknown
// command-line option is an error; a bad value in the file or environment is
// skipped with a warning.
// What the command line asks of the program before it starts: to run, or
// only to print its version or its help.
enum class CommandLineRequest { kRun, kVersion, kHelp };

// `--version` or `--help` anywhere on the command line wins over running.
CommandLineRequest command_line_request(const std::vector<std::string>& args);

// The options and the environment settings, as `--help` prints them.
std::string usage_text();

Result<HostSettings> load_settings(const std::vector<std::string>& args, const EnvLookup& env,
                                   const std::optional<std::string>& settings_file,
                                   const std::string& default_data_dir);

// The script text that publishes the host's settings to the page
// (`window.__VANTLE__.config`): a JSON object. `tokens` (the access tokens
// read from the secret store) go in as "accessTokens", a list of
// {"environment", "server", "token"}.
std::string page_config_json(const HostSettings& settings, const std::vector<StoredToken>& tokens = {});

}  // namespace vantle
