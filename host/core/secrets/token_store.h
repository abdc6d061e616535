// Access tokens of the organisation servers, one per environment and server
// address, kept outside the web view's storage.
//
// A `TokenBackend` is where tokens live between runs: the system's secret
// store (platform/secret/) or, where none answers, a file readable by the
// user only (`FileTokenBackend`). The `TokenVault` holds the tokens of this
// run in memory, read once at start, and writes every change through to its
// backend in order, off the calling thread.
//
// No text produced here (errors, log lines) ever contains a token.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/result.h"

namespace vantle {

struct TokenKey {
  std::string environment;  // main, demo or local
  std::string server;       // the server's base address, ending in '/'
  bool operator==(const TokenKey&) const = default;
};

struct StoredToken {
  TokenKey key;
  std::string token;
};

class TokenBackend {
 public:
  virtual ~TokenBackend() = default;
  // Every stored token. May block (a D-Bus round trip, a file read).
  virtual Result<std::vector<StoredToken>> load_all() = 0;
  // Replaces the token of `key`. May block.
  virtual Result<Unit> store(const TokenKey& key, const std::string& token) = 0;
  // Removes the token of `key`; removing one that is absent succeeds. May block.
  virtual Result<Unit> remove(const TokenKey& key) = 0;
};

// The fallback: a JSON file written atomically (a temporary file in the same
// folder, flushed, renamed over the old one) with mode 0600.
class FileTokenBackend final : public TokenBackend {
 public:
  explicit FileTokenBackend(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  // An absent file holds no token; an unreadable or malformed one is an error.
  Result<std::vector<StoredToken>> load_all() override;
  Result<Unit> store(const TokenKey& key, const std::string& token) override;
  Result<Unit> remove(const TokenKey& key) override;

 private:
  Result<Unit> write_all(const std::vector<StoredToken>& tokens);
  std::string path_;
};

// The fallback file's name inside the data folder.
inline constexpr const char* kTokenFileName = "access-tokens.json";

class TokenVault {
 public:
  using Log = std::function<void(const std::string&)>;
  // `tokens` are those the backend held at start. `log` receives write
  // failures (on the vault's writer thread).
  TokenVault(std::unique_ptr<TokenBackend> backend, std::vector<StoredToken> tokens, Log log);
  // Waits for the writes still queued, so that no change is lost at exit.
  ~TokenVault();
  TokenVault(const TokenVault&) = delete;
  TokenVault& operator=(const TokenVault&) = delete;

  // The tokens of this run, as the page should see them. Any thread.
  std::vector<StoredToken> tokens() const;
  // Called after every change (on the thread that made it), e.g. to hand the
  // new set to the page that loads next.
  void on_change(std::function<void()> listener);

  // Change the tokens at once; the backend follows in call order.
  void store(const TokenKey& key, std::string token);
  void remove(const TokenKey& key);

 private:
  void enqueue(std::function<void()> write);
  void run_writes();

  std::unique_ptr<TokenBackend> backend_;
  Log log_;
  std::function<void()> listener_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<StoredToken> tokens_;
  std::deque<std::function<void()>> writes_;
  bool stopping_ = false;
  std::thread writer_;  // last: starts once everything above exists
};

}  // namespace vantle
