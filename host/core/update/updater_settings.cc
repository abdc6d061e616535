/*
 * Checks the build-time updater settings before use. The endpoint must pass the same URL rule the
 * download follows, end in the fixed feed path and hold no brace placeholders. A key, when
 * present, must be exactly 152 Base64 characters. compiled_updater_settings runs the identity
 * constants through this same check.
 */
#include "core/update/updater_settings.h"

#include <cctype>

#include "core/settings/identity.h"
#include "core/update/http_client.h"

namespace vantle {

namespace {

// The size test comes first, so compare never gets an offset before the start of the text. An
// ending longer than the text answers false.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Tests only the alphabet, not the padding position or the length. An empty text passes, so the
// caller checks the size separately.
bool is_base64(const std::string& text) {
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return false;
  return true;
}

}  // namespace

Result<UpdaterSettings> check_updater_settings(UpdaterSettings s) {
  // The same rule the download follows: https, or plain http only to this machine.
  if (!is_allowed_update_url(s.endpoint))
    return Error("the update endpoint must be an https address (http only to this machine): " + s.endpoint);
  // A plain suffix test: any host and leading path are accepted. Anything after the fixed ending,
  // such as a query string, fails.
  if (!ends_with(s.endpoint, "vantle-updates/latest.json"))
    return Error("the update endpoint must end in vantle-updates/latest.json: " + s.endpoint);
  // Any '{' anywhere fails, which rejects template markers such as {{target}}.
  if (s.endpoint.find('{') != std::string::npos)
    return Error("the update endpoint must not carry placeholders: " + s.endpoint);
  // An empty key passes here; the header's rule is that an empty key turns updates off.
  if (!s.pubkey.empty() && (s.pubkey.size() != 152 || !is_base64(s.pubkey)))
    return Error("the update public key must be the 152-character Base64 text of a minisign public-key file");
  return s;
}

Result<UpdaterSettings> compiled_updater_settings() {
  return check_updater_settings({std::string(identity::kUpdateEndpoint), std::string(identity::kUpdatePubkey)});
}

}  // namespace vantle
