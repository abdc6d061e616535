/*
 * Builds the host's start-up settings from the settings file's JSON, then the environment, then
 * the command line, so each later source overrides an earlier one. A bad value in the file or the
 * environment becomes a warning and is skipped, while an unknown or incomplete command-line option
 * fails the whole load. Server, support and map addresses share one http/https check, and server
 * and support addresses also get a trailing '/'. page_config_json turns the finished settings and
 * stored tokens into the JSON object the page receives.
 */
#include "core/settings/settings.h"

#include <cctype>
#include <nlohmann/json.hpp>

#include "core/base/json_parse.h"

namespace vantle {

namespace {

// These are the only environment names accepted anywhere; clientApi entries and the
// VANTLE_<ENV>_CLIENT_API variables are read in this order.
const char* const kEnvironments[] = {"main", "demo", "local"};

std::string upper(std::string text) {
  // The cast to unsigned char keeps toupper defined for bytes above 127; "demo" gives "DEMO", as
  // used in VANTLE_DEMO_CLIENT_API.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool is_environment(const std::string& name) {
  for (const char* known : kEnvironments)
    if (name == known) return true;
  return false;
}

bool truthy(const std::optional<std::string>& value) {
  // Only these exact lowercase texts count, so "TRUE", "on" or "0" leave the flag off.
  return value && (*value == "1" || *value == "true" || *value == "yes");
}

}  // namespace

bool is_environment_name(const std::string& name) {
  return is_environment(name);
}

namespace {

// An absolute http or https address with a host; `what` names it in the error.
Result<std::string> checked_http_address(const std::string& address, const std::string& what) {
  std::string rest;
  if (address.rfind("http://", 0) == 0)
    rest = address.substr(7);
  else if (address.rfind("https://", 0) == 0)
    rest = address.substr(8);
  else
    return Error(what + " must start with http:// or https://: " + address);
  if (rest.empty() || rest[0] == '/' || rest.find_first_of(" \t\r\n") != std::string::npos)
    return Error(what + " has no host: " + address);
  return address;
}

}  // namespace

Result<std::string> normalize_client_api(const std::string& address) {
  auto checked = checked_http_address(address, "server address");
  if (!checked.ok()) return checked;
  std::string result = checked.value();
  if (result.back() != '/') result.push_back('/');
  return result;
}

Result<std::string> check_map_style(const std::string& address) {
  return checked_http_address(address, "map style address");
}

namespace {

// The map token goes into a query parameter: printable text only.
bool is_token_text(const std::string& token) {
  // Rejects control bytes, space and DEL; bytes above 0x7f pass. An empty token is rejected as
  // well.
  for (unsigned char c : token)
    if (c < 0x21 || c == 0x7f) return false;
  return !token.empty();
}

// The file's values are taken first and the environment's after, so a valid environment value
// replaces the file's; an invalid one warns and leaves the file's value. Empty environment values
// are skipped without a warning.
void read_map_settings(HostSettings& s, const Json* file, const EnvLookup& env) {
  auto take_style = [&s](const std::string& value, const std::string& from) {
    auto checked = check_map_style(value);
    if (checked.ok())
      s.map_style = checked.value();
    else
      s.warnings.push_back(from + ": " + checked.error().message());
  };
  auto take_token = [&s](const std::string& value, const std::string& from) {
    if (is_token_text(value))
      s.map_token = value;
    else
      s.warnings.push_back(from + ": the map token must be printable text without spaces");
  };
  if (file != nullptr && file->is_object()) {
    if (file->contains("mapStyle")) {
      const auto& v = (*file)["mapStyle"];
      if (v.is_string())
        take_style(v.get<std::string>(), "settings file");
      else
        s.warnings.push_back("settings file: mapStyle is not a text");
    }
    if (file->contains("mapToken")) {
      const auto& v = (*file)["mapToken"];
      if (v.is_string())
        take_token(v.get<std::string>(), "settings file");
      else
        s.warnings.push_back("settings file: mapToken is not a text");
    }
  }
  if (auto v = env("VANTLE_MAP_STYLE"); v && !v->empty()) take_style(*v, "VANTLE_MAP_STYLE");
  if (auto v = env("VANTLE_MAP_TOKEN"); v && !v->empty()) take_token(*v, "VANTLE_MAP_TOKEN");
}

}  // namespace

Result<HostSettings> load_settings(const std::vector<std::string>& args, const EnvLookup& env,
                                   const std::optional<std::string>& settings_file,
                                   const std::string& default_data_dir) {
  HostSettings s;
  // Stays null unless the file parses to an object; the later supportUrl and map reads find no
  // keys in a null value, so they skip the file.
  Json settings_file_json;
  s.data_dir = env("VANTLE_DATA_DIR").value_or(default_data_dir);
  s.automation = truthy(env("VANTLE_AUTOMATION"));
  s.dev_server = truthy(env("VANTLE_DEV"));

  if (settings_file) {
    auto read = parse_json(*settings_file);
    // Kept only when parsed under the nesting limit (json_parse.h).
    Json parsed = read.ok() ? std::move(read).value() : Json();
    if (parsed.is_object()) settings_file_json = parsed;
    // Nesting that is too deep gets its own warning; any other parse failure, or JSON that is not
    // an object, gets the general one, so "not json" warns once.
    if (!read.ok() && read.error().message() == kJsonTooDeep) {
      s.warnings.push_back("the settings file is ignored: " + std::string(kJsonTooDeep));
    } else if (!parsed.is_object()) {
      s.warnings.push_back("the settings file is not a JSON object; it is ignored");
    } else {
      if (parsed.contains("environment")) {
        const auto& v = parsed["environment"];
        if (v.is_string() && is_environment(v.get<std::string>()))
          s.initial_env = v.get<std::string>();
        else
          s.warnings.push_back("settings file: environment must be main, demo or local");
      }
    }
    // A clientApi that is not an object is ignored without a warning; each entry that is not text
    // or fails the check warns and sets no address, so "main": 5 warns "clientApi.main is not a
    // text".
    if (parsed.is_object() && parsed.contains("clientApi") && parsed["clientApi"].is_object()) {
      for (const char* name : kEnvironments) {
        if (!parsed["clientApi"].contains(name)) continue;
        const auto& v = parsed["clientApi"][name];
        auto address = v.is_string() ? normalize_client_api(v.get<std::string>())
                                     : Result<std::string>(Error("clientApi." + std::string(name) + " is not a text"));
        if (address.ok())
          s.client_api[name] = address.value();
        else
          s.warnings.push_back("settings file: " + address.error().message());
      }
    }
  }
  for (const char* name : kEnvironments) {
    // A set, non-empty variable replaces the file's address for that environment; a bad one warns
    // and keeps the file's value.
    auto value = env("VANTLE_" + upper(name) + "_CLIENT_API");
    if (!value || value->empty()) continue;
    auto address = normalize_client_api(*value);
    if (address.ok())
      s.client_api[name] = address.value();
    else
      s.warnings.push_back("VANTLE_" + upper(name) + "_CLIENT_API: " + address.error().message());
  }

  // The support service: the environment over the settings file.
  auto support_url = [&s](const std::string& value, const std::string& from) {
    // The support address goes through the client-address check, so it also ends in '/'; it is
    // read from the file first and then the environment, so the environment wins.
    auto address = normalize_client_api(value);
    if (address.ok())
      s.support_url = address.value();
    else
      s.warnings.push_back(from + ": " + address.error().message());
  };
  if (settings_file_json.contains("supportUrl")) {
    const Json& v = settings_file_json["supportUrl"];
    if (v.is_string())
      support_url(v.get<std::string>(), "settings file supportUrl");
    else
      s.warnings.push_back("settings file: supportUrl is not a text");
  }
  if (auto value = env("VANTLE_SUPPORT_URL"); value && !value->empty()) support_url(*value, "VANTLE_SUPPORT_URL");
  // Passing nullptr when the file is not an object makes read_map_settings use the environment
  // alone.
  read_map_settings(s, settings_file_json.is_object() ? &settings_file_json : nullptr, env);

  // Read after the file, so a valid variable wins over the file's "environment"; an invalid one
  // warns and leaves the file's choice.
  if (auto env_name = env("VANTLE_INITIAL_ENV"); env_name && !env_name->empty()) {
    if (is_environment(*env_name))
      s.initial_env = *env_name;
    else
      s.warnings.push_back("VANTLE_INITIAL_ENV must be main, demo or local");
  }

  // The command line comes last and overrides the environment; an error here returns at once and
  // drops the warnings gathered so far.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--automation") {
      s.automation = true;
    } else if (a == "--dev") {
      s.dev_server = true;
    } else if (a == "--data-dir") {
      if (i + 1 >= args.size()) return Error("--data-dir needs a directory");
      s.data_dir = args[++i];
    } else if (a.rfind("--data-dir=", 0) == 0) {
      // 11 is the length of "--data-dir="; "--data-dir=" with nothing after it sets an empty
      // directory, which fails below.
      s.data_dir = a.substr(11);
    } else {
      return Error("unknown option " + a + " (known: --data-dir DIR, --automation, --dev)");
    }
  }
  // Checked after every source, so a VANTLE_DATA_DIR set to empty text fails too unless the
  // command line names a directory.
  if (s.data_dir.empty()) return Error("no data directory: set --data-dir or VANTLE_DATA_DIR");
  // Only the exact text "1" turns this on, unlike truthy(): "yes" or "true" leave it off.
  s.support_loopback_ice = env("VANTLE_SUPPORT_LOOPBACK_ICE") == std::optional<std::string>("1");
  // Never outside automation: an ordinary start always asks the user where to save.
  if (auto dir = env("VANTLE_TEST_SAVE_DIR"); s.automation && dir && !dir->empty()) s.test_save_dir = *dir;
  return s;
}

// Looks only for the help and version options, so unknown options do not stop them; the first of
// them in argument order decides the result.
CommandLineRequest command_line_request(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") return CommandLineRequest::kHelp;
    if (a == "--version") return CommandLineRequest::kVersion;
  }
  return CommandLineRequest::kRun;
}

std::string usage_text() {
  return "Usage: vantle [--data-dir DIR] [--automation] [--dev]\n"
         "\n"
         "Options:\n"
         "  --data-dir DIR  where the window keeps its storage (VANTLE_DATA_DIR;\n"
         "                  default ~/.local/share/vantle)\n"
         "  --automation    let a WebDriver session drive the window (VANTLE_AUTOMATION=1)\n"
         "  --dev           load the interface from the development server (VANTLE_DEV=1)\n"
         "  --version       print the version and exit\n"
         "  --help          print this help and exit\n"
         "\n"
         "Server addresses: VANTLE_MAIN_CLIENT_API, VANTLE_DEMO_CLIENT_API,\n"
         "VANTLE_LOCAL_CLIENT_API, or ~/.config/vantle/settings.json.\n";
}

std::string page_config_json(const HostSettings& settings, const std::vector<StoredToken>& tokens) {
  nlohmann::json client_api = nlohmann::json::object();
  for (const auto& [name, address] : settings.client_api) client_api[name] = address;
  nlohmann::json access_tokens = nlohmann::json::array();
  for (const auto& t : tokens)
    access_tokens.push_back({{"environment", t.key.environment}, {"server", t.key.server}, {"token", t.token}});
  nlohmann::json config{{"clientApi", client_api}, {"accessTokens", access_tokens}};
  if (!settings.initial_env.empty()) config["env"] = settings.initial_env;
  if (!settings.support_url.empty()) config["supportUrl"] = settings.support_url;
  if (!settings.map_style.empty()) config["mapStyle"] = settings.map_style;
  if (!settings.map_token.empty()) config["mapToken"] = settings.map_token;
  return config.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

}  // namespace vantle
