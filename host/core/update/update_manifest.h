// The update feed's manifest and the ordering of semantic versions.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace vantle {

// A semantic version (MAJOR.MINOR.PATCH[-prerelease][+build]).
struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release

  static Result<SemanticVersion> parse(std::string_view text);
};

// Precedence order: negative, zero or positive as `a` is older than, as old as
// or newer than `b`. Build metadata does not count; a prerelease is older than
// its release.
int compare(const SemanticVersion& a, const SemanticVersion& b);

// This build's entry in the manifest's `platforms`: "linux-x86_64",
// "linux-aarch64", … (the system, a dash and the machine architecture).
std::string_view update_target();

struct UpdateManifest {
  std::string version;
  std::string notes;
  std::optional<std::string> pub_date;
  std::string url;        // of the archive for our target
  std::string signature;  // Base64 text of the archive's minisign signature file
  // The same release as a system package (`package` beside `url`), signed
  // the same way, for installs that the system's package manager owns.
  struct Package {
    std::string url;
    std::string signature;
  };
  std::optional<Package> package;
  nlohmann::json raw;  // the whole manifest
};

// The last path segment of `url` (query and fragment left out): the
// archive's file name.
std::string url_file_name(std::string_view url);

// The trusted comment that a release's signature carries, binding the archive
// to one version and one target: "vantle <version> <target> <archive file name>"
// (scripts/make-update-feed.sh writes it).
std::string release_trusted_comment(std::string_view version, std::string_view target, std::string_view url);

// Parses `text` and picks the entry of `target`. Fails with a text that says
// what is wrong (not JSON, a field missing or mistyped, no entry for the target).
Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view target);

}  // namespace vantle
