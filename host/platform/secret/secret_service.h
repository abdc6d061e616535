// Access tokens in the system's secret store through libsecret (the Secret
// Service over D-Bus: GNOME Keyring, KWallet). GLib only, no GTK.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/secrets/token_store.h"

namespace vantle::secret {

// One item per environment and server address, with the attributes
// "environment" and "server" under the schema "<bundle id>.AccessToken".
class SecretServiceBackend final : public TokenBackend {
 public:
  // Fails when no secret service answers on the session bus (no bus, no
  // service, or it refuses a session).
  static Result<std::unique_ptr<SecretServiceBackend>> create();

  Result<std::vector<StoredToken>> load_all() override;
  Result<Unit> store(const TokenKey& key, const std::string& token) override;
  Result<Unit> remove(const TokenKey& key) override;

 private:
  SecretServiceBackend() = default;
};

// The tokens of this run: the secret store's when one answers, otherwise the
// file `<data_dir>/access-tokens.json`, saying so once through `log`. Tokens
// left in that file by a run without a secret store move into the store.
// Blocks for the store's answers; call once at start.
std::unique_ptr<TokenVault> open_token_vault(const std::string& data_dir, TokenVault::Log log);

}  // namespace vantle::secret
