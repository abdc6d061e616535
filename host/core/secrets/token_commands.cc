// `store_access_token` and `remove_access_token`: the page hands the host the
// token it signed in with, or asks it to forget one. The answers and errors
// never repeat the token.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/secrets/token_store.h"
#include "core/settings/settings.h"

namespace vantle {

namespace {

struct TokenKeyArgs {
  std::string environment;
  std::string server;
  static TokenKeyArgs decode(ArgReader& r) {
    std::string environment = r.text("environment").value_or("");
    return {environment, r.text("server").value_or("")};
  }
};

struct StoreTokenArgs {
  TokenKeyArgs key;
  std::string token;
  static StoreTokenArgs decode(ArgReader& r) {
    TokenKeyArgs key = TokenKeyArgs::decode(r);
    return {key, r.text("token").value_or("")};
  }
};

Result<TokenKey> checked_key(const TokenKeyArgs& args) {
  if (!is_environment_name(args.environment)) return Error("the environment must be main, demo or local");
  auto server = normalize_client_api(args.server);
  if (!server.ok()) return server.error();
  return TokenKey{args.environment, server.value()};
}

Result<TokenVault*> vault(Services& services) {
  if (!services.tokens) return Error("the token store is not available");
  return services.tokens;
}

Result<Answer> store_access_token(const StoreTokenArgs& args, Services& services) {
  auto key = checked_key(args.key);
  if (!key.ok()) return key.error();
  if (args.token.empty()) return Error("the access token is empty");
  auto tokens = vault(services);
  if (!tokens.ok()) return tokens.error();
  tokens.value()->store(key.value(), args.token);
  return Answer::of(nullptr);
}

Result<Answer> remove_access_token(const TokenKeyArgs& args, Services& services) {
  auto key = checked_key(args);
  if (!key.ok()) return key.error();
  auto tokens = vault(services);
  if (!tokens.ok()) return tokens.error();
  tokens.value()->remove(key.value());
  return Answer::of(nullptr);
}

}  // namespace

std::vector<Command> token_commands() {
  // On the main thread: the vault changes at once, before a reload the page
  // starts next, and writes to its backend on its own thread.
  return {
      command<StoreTokenArgs>("store_access_token", RunsOn::kMainThread, store_access_token),
      command<TokenKeyArgs>("remove_access_token", RunsOn::kMainThread, remove_access_token),
  };
}

}  // namespace vantle
