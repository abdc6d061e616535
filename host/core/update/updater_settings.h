// The self-updater's settings, fixed at build time: the manifest address and
// the public key that update signatures are checked against.
#pragma once

#include <string>

#include "core/base/result.h"

namespace vantle {

struct UpdaterSettings {
  std::string endpoint;  // absolute address ending in "vantle-updates/latest.json"
  std::string pubkey;    // Base64 text (152 characters) of a two-line minisign public-key file; empty: updates off
};

// Checks the settings: an absolute http(s) endpoint with the fixed ending and
// no placeholders, and a key of the right form (or none).
Result<UpdaterSettings> check_updater_settings(UpdaterSettings settings);

// The settings built into this program (identity.h).
Result<UpdaterSettings> compiled_updater_settings();

}  // namespace vantle
