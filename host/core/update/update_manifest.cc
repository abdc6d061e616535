/*
 * Parses semantic versions, orders them by precedence, names this build's update target and reads
 * the update manifest's JSON into an UpdateManifest. SemanticVersion::parse leans on
 * is_semantic_version for the shape and only converts the numbers afterwards; compare then orders
 * the parsed values. parse_update_manifest checks the fields in a fixed order and returns the
 * first failure it meets: JSON, version, notes, pub_date, platforms, the target's url and
 * signature, then the optional package. release_trusted_comment builds the text that a release
 * signature must carry, taking the archive name from url_file_name.
 */
#include "core/update/update_manifest.h"

#include <charconv>

#include "core/base/json_parse.h"
#include "core/base/semver.h"

namespace vantle {

namespace {

// An empty identifier is never counted as numeric.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Always yields at least one part, empty parts included: "a..b" gives "a", "", "b", and "" gives a
// single empty part.
std::vector<std::string> split_dots(std::string_view s) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    parts.emplace_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// from_chars fails on a value above the range of uint64_t, and the end check rejects trailing
// characters, so "99999999999999999999" gives nullopt.
std::optional<std::uint64_t> number(std::string_view s) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Identifiers made only of digits compare numerically and sort before the others.
int compare_identifier(const std::string& a, const std::string& b) {
  const bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  // A numeric identifier is older than any alphanumeric one: "1" against "alpha" gives -1.
  if (na != nb) return na ? -1 : 1;
  // Two alphanumeric identifiers compare byte by byte, so "alpha" < "beta" and "beta" < "rc".
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

Result<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  // The shape check comes first, so the split below always has three numeric parts and indexing
  // parts[0..2] is in range.
  if (!is_semantic_version(text)) return Error("\"" + std::string(text) + "\" is not a semantic version");
  // Build metadata is cut off before the dash is looked for, so "1.0.0+build-7" gives the core
  // "1.0.0" with no prerelease.
  std::string_view core = text.substr(0, text.find('+'));
  SemanticVersion v;
  // The first dash starts the prerelease: "1.2.3-rc.1" gives prerelease {"rc", "1"} and core
  // "1.2.3".
  std::size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    v.prerelease = split_dots(core.substr(dash + 1));
    core = core.substr(0, dash);
  }
  auto parts = split_dots(core);
  auto major = number(parts[0]), minor = number(parts[1]), patch = number(parts[2]);
  // Since the shape was already checked, only a number too large for 64 bits fails here.
  if (!major || !minor || !patch) return Error("\"" + std::string(text) + "\" has a part that is too large");
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

int compare(const SemanticVersion& a, const SemanticVersion& b) {
  // The first differing field decides: 0.1.9 against 0.1.29 stops at patch, 9 < 29, so -1.
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // When either side has no prerelease: both empty are equal; otherwise the release is newer, so
  // "0.1.30" against "0.1.30-rc.1" gives 1.
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  // Identifiers are compared pairwise over the shared length, and the first difference decides.
  for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i)
    if (int c = compare_identifier(a.prerelease[i], b.prerelease[i])) return c;
  // With an equal common prefix the longer list is newer: "alpha" < "alpha.1".
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

// Chosen at compile time from the compiler's architecture macro; any other architecture fails the
// build.
std::string_view update_target() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__i386__)
  return "linux-i686";
#elif defined(__arm__)
  return "linux-armv7";
#else
#error "no update target for this architecture"
#endif
}

std::string url_file_name(std::string_view url) {
  url = url.substr(0, url.find_first_of("?#"));
  const auto slash = url.rfind('/');
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string release_trusted_comment(std::string_view version, std::string_view target, std::string_view url) {
  return "vantle " + std::string(version) + " " + std::string(target) + " " + url_file_name(url);
}

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view target) {
  auto parsed = parse_json_detailed(text);
  // Only a too-deep failure keeps the parser's own message; every other JSON failure gets the same
  // generic text.
  if (auto* failed = std::get_if<JsonParseError>(&parsed))
    return Error(failed->failure == JsonParseFailure::kTooDeep ? "the update manifest: " + failed->message
                                                               : "the update manifest is not valid JSON");
  const nlohmann::json& json = std::get<Json>(parsed);
  if (!json.is_object()) return Error("the update manifest is not a JSON object");
  // `where` is the dotted path to the object, so a missing url under the target reads
  // "`platforms.linux-x86_64.url`".
  auto text_field = [&](const nlohmann::json& object, const char* key,
                        const std::string& where) -> Result<std::string> {
    if (!object.contains(key)) return Error("the update manifest has no `" + where + key + "`");
    if (!object.at(key).is_string()) return Error("the update manifest's `" + where + key + "` is not a text");
    return object.at(key).get<std::string>();
  };
  UpdateManifest m;
  auto version = text_field(json, "version", "");
  if (!version.ok()) return version.error();
  // A leading "v" is common in feeds; the version itself must be semantic.
  m.version = version.value();
  // Only one leading "v" is removed, and the stripped text is what m.version keeps: "v0.1.31"
  // becomes "0.1.31", while "vv1.0.0" still fails below.
  if (!m.version.empty() && m.version[0] == 'v') m.version.erase(0, 1);
  // The parsed value is dropped; this only validates the text, and the parser's message follows
  // "version ".
  if (auto parsed = SemanticVersion::parse(m.version); !parsed.ok())
    return Error("the update manifest's version " + parsed.error().message().substr(0));
  // notes and pub_date are optional: when absent or null, notes stays empty and pub_date unset,
  // but any other non-text type fails.
  if (json.contains("notes") && !json["notes"].is_null()) {
    if (!json["notes"].is_string()) return Error("the update manifest's `notes` is not a text");
    m.notes = json["notes"].get<std::string>();
  }
  if (json.contains("pub_date") && !json["pub_date"].is_null()) {
    if (!json["pub_date"].is_string()) return Error("the update manifest's `pub_date` is not a text");
    m.pub_date = json["pub_date"].get<std::string>();
  }
  if (!json.contains("platforms") || !json["platforms"].is_object())
    return Error("the update manifest has no `platforms` object");
  const std::string key(target);
  // Only the target's entry is read; entries for other platforms are never validated.
  if (!json["platforms"].contains(key))
    return Error("the update manifest has no entry for this platform (" + key + ")");
  const auto& entry = json["platforms"][key];
  if (!entry.is_object()) return Error("the update manifest's entry for " + key + " is not an object");
  auto url = text_field(entry, "url", "platforms." + key + ".");
  if (!url.ok()) return url.error();
  auto signature = text_field(entry, "signature", "platforms." + key + ".");
  if (!signature.ok()) return signature.error();
  m.url = url.value();
  m.signature = signature.value();
  // An absent or null package means none, but a package that is present and incomplete fails the
  // whole manifest.
  if (entry.contains("package") && !entry["package"].is_null()) {
    const auto& package = entry["package"];
    if (!package.is_object()) return Error("the update manifest's platforms." + key + ".package is not an object");
    auto package_url = text_field(package, "url", "platforms." + key + ".package.");
    if (!package_url.ok()) return package_url.error();
    auto package_signature = text_field(package, "signature", "platforms." + key + ".package.");
    if (!package_signature.ok()) return package_signature.error();
    m.package = UpdateManifest::Package{package_url.value(), package_signature.value()};
  }
  // raw holds the whole document, entries for other platforms included.
  m.raw = std::move(json);
  return m;
}

}  // namespace vantle
