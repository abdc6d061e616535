/*
 * Keeps access tokens in the Secret Service through libsecret. Each item is matched by its
 * "environment" and "server" attributes under one schema, so storing a key again replaces that
 * key's item. Each operation opens its own synchronous connection to the service and releases it
 * when done. open_token_vault chooses between this store and a file backend. When the store
 * answers, it moves into the store any tokens a file left by an earlier run still holds.
 */
#include "platform/secret/secret_service.h"

#include <libsecret/secret.h>
#include <unistd.h>

#include <cerrno>

#include "core/settings/identity.h"

namespace vantle::secret {

namespace {

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// The name string is a static built before the schema, because the schema keeps only its c_str
// pointer. The attribute table ends at the entry with a null name.
const SecretSchema* schema() {
  static const std::string name = std::string(identity::kBundleId) + ".AccessToken";
  static const SecretSchema schema = {name.c_str(),
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"environment", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// Takes ownership of the GError and frees it. A null error gives, for example, "no secret service
// answers: unknown error".
Error failure(const char* what, GError* raw) {
  GErrorPtr error(raw);
  return Error(std::string(what) + ": " + (error ? error->message : "unknown error"));
}

}  // namespace

// Only checks that a session can be opened. The service reference is dropped at once, and each
// later call gets the service again.
Result<std::unique_ptr<SecretServiceBackend>> SecretServiceBackend::create() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!service) return failure("no secret service answers", error);
  g_object_unref(service);
  return std::unique_ptr<SecretServiceBackend>(new SecretServiceBackend());
}

Result<std::vector<StoredToken>> SecretServiceBackend::load_all() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (!service) return failure("no secret service answers", error);
  // An empty attribute table matches every item of the schema. SEARCH_ALL returns all matches
  // rather than the first, UNLOCK unlocks locked items, and LOAD_SECRETS loads the secrets so that
  // secret_item_get_secret returns them.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  GList* items = secret_service_search_sync(
      service, schema(), attributes,
      static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
      &error);
  g_hash_table_unref(attributes);
  g_object_unref(service);
  if (error) return failure("cannot read the secret store", error);

  std::vector<StoredToken> tokens;
  for (GList* at = items; at; at = at->next) {
    auto* item = SECRET_ITEM(at->data);
    // The attribute table comes back with a reference of its own, released as soon as the two
    // strings are copied out.
    GHashTable* found = secret_item_get_attributes(item);
    auto attribute = [found](const char* name) {
      auto* value = static_cast<const char*>(g_hash_table_lookup(found, name));
      return std::string(value ? value : "");
    };
    StoredToken t{{attribute("environment"), attribute("server")}, ""};
    g_hash_table_unref(found);
    if (SecretValue* secret = secret_item_get_secret(item)) {
      if (const char* text = secret_value_get_text(secret)) t.token = text;
      secret_value_unref(secret);
    }
    // An item that lacks either attribute, or holds an empty secret, is skipped rather than
    // treated as an error.
    if (!t.key.environment.empty() && !t.key.server.empty() && !t.token.empty()) tokens.push_back(std::move(t));
  }
  // Frees the list and drops each item's reference.
  g_list_free_full(items, g_object_unref);
  return tokens;
}

Result<Unit> SecretServiceBackend::store(const TokenKey& key, const std::string& token) {
  const std::string label =
      std::string(identity::kProductName) + " access token (" + key.environment + ", " + key.server + ")";
  GError* error = nullptr;
  if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), token.c_str(), nullptr, &error,
                                  "environment", key.environment.c_str(), "server", key.server.c_str(), nullptr))
    return failure("the secret store refused the token", error);
  return Unit{};
}

Result<Unit> SecretServiceBackend::remove(const TokenKey& key) {
  GError* error = nullptr;
  // The call's boolean result cannot tell "nothing matched" apart from a failure, so only the
  // error is checked.
  secret_password_clear_sync(schema(), nullptr, &error, "environment", key.environment.c_str(), "server",
                             key.server.c_str(), nullptr);
  // Clearing nothing is not an error.
  if (error) return failure("the secret store did not remove the token", error);
  return Unit{};
}

std::unique_ptr<TokenVault> open_token_vault(const std::string& data_dir, TokenVault::Log log) {
  auto file = std::make_unique<FileTokenBackend>(data_dir + "/" + kTokenFileName);
  auto service = SecretServiceBackend::create();
  // Stays an error when create fails, which sends control into the file branch below; the reason
  // is then taken from service instead.
  Result<std::vector<StoredToken>> stored = Error("");
  if (service.ok()) stored = service.value()->load_all();
  // A failure either to connect or to read sends every token of this run to the file. The single
  // log line names the file's path.
  if (!service.ok() || !stored.ok()) {
    const std::string reason = service.ok() ? stored.error().message() : service.error().message();
    log("the system's secret store is missing (" + reason + "); access tokens are kept in " + file->path() +
        ", readable by this user only");
    auto tokens = file->load_all();
    if (!tokens.ok()) {
      log(tokens.error().message());
      tokens = std::vector<StoredToken>{};
    }
    return std::make_unique<TokenVault>(std::move(file), std::move(tokens).value(), std::move(log));
  }

  // Tokens a run without the secret store left in the file move into it.
  auto tokens = std::move(stored).value();
  // A token the store already holds under the same key is skipped, so the store's copy wins. A
  // token the store refuses clears moved, and the file is then kept so that token is not lost.
  if (auto left = file->load_all(); left.ok() && !left->empty()) {
    bool moved = true;
    for (auto& t : left.value()) {
      bool known = false;
      for (const auto& have : tokens) known = known || have.key == t.key;
      if (known) continue;
      if (!service.value()->store(t.key, t.token).ok()) {
        moved = false;
        continue;
      }
      tokens.push_back(std::move(t));
    }
    // The file goes only when every token moved or was already known. Example: the file holds A
    // and B, the store holds A. B is stored and the file is deleted, and the store's A stays.
    // ENOENT means the file is gone already.
    if (moved && ::unlink(file->path().c_str()) != 0 && errno != ENOENT)
      log("cannot remove " + file->path() + " after moving its tokens into the secret store");
  }
  return std::make_unique<TokenVault>(std::move(service).value(), std::move(tokens), std::move(log));
}

}  // namespace vantle::secret
