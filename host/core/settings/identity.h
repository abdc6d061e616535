// Application identity. The version and the update feed's settings are build
// settings; they are defined in one small generated source
// (build_identity.cc.in), so programs that differ only in them (the update
// feed's test builds) share every other object and are only linked again.
#pragma once

#include <string_view>

namespace vantle::identity {

inline constexpr std::string_view kBundleId = "com.marwen.vantle";
inline constexpr std::string_view kProductName = "Vantle";

// The application version (a semantic version).
extern const std::string_view kVersion;
// The update manifest's address, and the Base64 text of the minisign
// public-key file that signs updates (empty: updates are off). Checked at
// start by compiled_updater_settings().
extern const std::string_view kUpdateEndpoint;
extern const std::string_view kUpdatePubkey;
// The support service's base address built in; empty for none.
extern const std::string_view kSupportUrl;

}  // namespace vantle::identity
