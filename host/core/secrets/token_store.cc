/*
 * Keeps access tokens in a JSON file, and keeps a vault of tokens in memory whose changes a single
 * background thread writes to a backend. FileTokenBackend reads the whole file on each store or
 * remove, edits the list, and rewrites it through a mode 0600 temporary file renamed over the old
 * one. TokenVault edits its list under a mutex, queues a closure for the backend, then calls the
 * listener. Its writer thread runs the queued closures in order with the lock released. The
 * destructor sets stopping_ and joins, and the writer returns only once the queue is empty.
 */
#include "core/secrets/token_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/base/json.h"
#include "core/base/os_error.h"
#include "core/base/unique_fd.h"

namespace vantle {

namespace {

// "a/b" gives "a", "/x" gives "/", and a bare "x" gives ".".
std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}


}  // namespace

Result<std::vector<StoredToken>> FileTokenBackend::load_all() {
  std::ifstream in(path_);
  if (!in) {
    // A missing file means nothing was stored yet. Any other open failure is an error.
    if (errno == ENOENT) return std::vector<StoredToken>{};
    return Error("cannot read the token file " + path_ + ": " + os_error_text(errno));
  }
  std::stringstream text;
  text << in.rdbuf();
  // Parsing never throws: unparseable text yields a value that is not an object and lands in the
  // malformed error below.
  Json parsed = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("tokens") || !parsed["tokens"].is_array())
    return Error("the token file " + path_ + " is malformed");
  std::vector<StoredToken> tokens;
  for (const auto& entry : parsed["tokens"]) {
    // An entry that is not an object, or lacks any of the three strings, is skipped rather than
    // failing the whole load.
    if (!entry.is_object()) continue;
    auto text_of = [&entry](const char* name) {
      return entry.contains(name) && entry[name].is_string() ? entry[name].get<std::string>() : std::string();
    };
    StoredToken t{{text_of("environment"), text_of("server")}, text_of("token")};
    if (t.key.environment.empty() || t.key.server.empty() || t.token.empty()) continue;
    tokens.push_back(std::move(t));
  }
  return tokens;
}

Result<Unit> FileTokenBackend::write_all(const std::vector<StoredToken>& tokens) {
  Json list = Json::array();
  for (const auto& t : tokens)
    list.push_back({{"environment", t.key.environment}, {"server", t.key.server}, {"token", t.token}});
  // Invalid UTF-8 in a field is replaced instead of throwing from dump.
  const std::string text = Json{{"tokens", list}}.dump(-1, ' ', false, Json::error_handler_t::replace);

  // mkstemp creates the file with mode 0600; the rename keeps it.
  std::string temporary = path_ + ".tmp-XXXXXX";
  // mkstemp fills in the XXXXXX of `temporary` in place, so `temporary` then names the real file
  // for unlink and rename.
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd.valid()) return Error("cannot write the token file " + path_ + ": " + os_error_text(errno));
  // Every failure after the file exists unlinks it, so no temporary file is left behind.
  auto fail = [&temporary](const std::string& what, int error_number) {
    ::unlink(temporary.c_str());
    return Error("cannot write the token file: " + what + ": " + os_error_text(error_number));
  };
  if (::fchmod(fd.get(), 0600) != 0) return fail("fchmod", errno);
  if (auto written = vantle::write_all(fd.get(), text.data(), text.size()); !written.ok()) {
    ::unlink(temporary.c_str());
    return Error("cannot write the token file: " + written.error().message());
  }
  if (::fsync(fd.get()) != 0) return fail("fsync", errno);
  // The descriptor is closed before the rename, after fsync has flushed the contents.
  fd.reset();
  if (::rename(temporary.c_str(), path_.c_str()) != 0) return fail("rename", errno);
  // The rename itself reaches the disk with the folder.
  UniqueFd folder(::open(folder_of(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The folder fsync is done when possible; its failure is not reported.
  if (folder.valid()) ::fsync(folder.get());
  return Unit{};
}

Result<Unit> FileTokenBackend::store(const TokenKey& key, const std::string& token) {
  auto tokens = load_all();
  // A broken or unreadable file is treated as empty, so this store rewrites it with one token.
  if (!tokens.ok()) tokens = std::vector<StoredToken>{};  // a broken file is replaced
  std::erase_if(tokens.value(), [&key](const StoredToken& t) { return t.key == key; });
  tokens->push_back({key, token});
  return write_all(tokens.value());
}

Result<Unit> FileTokenBackend::remove(const TokenKey& key) {
  auto tokens = load_all();
  if (!tokens.ok()) tokens = std::vector<StoredToken>{};
  const auto before = tokens->size();
  std::erase_if(tokens.value(), [&key](const StoredToken& t) { return t.key == key; });
  // Removing an absent key leaves the file untouched.
  if (tokens->size() == before) return Unit{};
  return write_all(tokens.value());
}

TokenVault::TokenVault(std::unique_ptr<TokenBackend> backend, std::vector<StoredToken> tokens, Log log)
    : backend_(std::move(backend)),
      log_(std::move(log)),
      tokens_(std::move(tokens)),
      writer_([this] { run_writes(); }) {}

TokenVault::~TokenVault() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // join waits until run_writes has drained the queue and returned.
  wake_.notify_one();
  writer_.join();
}

std::vector<StoredToken> TokenVault::tokens() const {
  std::lock_guard lock(mutex_);
  return tokens_;
}

void TokenVault::on_change(std::function<void()> listener) {
  listener_ = std::move(listener);
}

void TokenVault::store(const TokenKey& key, std::string token) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(tokens_, [&key](const StoredToken& t) { return t.key == key; });
    tokens_.push_back({key, token});
  }
  // push_back above copied `token`, so moving it into the closure leaves tokens_ intact.
  enqueue([this, key, token = std::move(token)] {
    if (auto stored = backend_->store(key, token); !stored.ok())
      log_("the access token of " + key.server + " could not be saved: " + stored.error().message());
  });
  // The listener runs on the caller's thread, after the lock is released and the write is queued.
  if (listener_) listener_();
}

void TokenVault::remove(const TokenKey& key) {
  {
    std::lock_guard lock(mutex_);
    std::erase_if(tokens_, [&key](const StoredToken& t) { return t.key == key; });
  }
  enqueue([this, key] {
    if (auto removed = backend_->remove(key); !removed.ok())
      log_("the access token of " + key.server + " could not be removed: " + removed.error().message());
  });
  if (listener_) listener_();
}

void TokenVault::enqueue(std::function<void()> write) {
  {
    std::lock_guard lock(mutex_);
    writes_.push_back(std::move(write));
  }
  wake_.notify_one();
}

void TokenVault::run_writes() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // When stopping_ is set but writes remain, the loop keeps draining; it returns only with an
    // empty queue.
    wake_.wait(lock, [this] { return stopping_ || !writes_.empty(); });
    if (writes_.empty()) return;  // stopping, and every write is done
    auto write = std::move(writes_.front());
    writes_.pop_front();
    // The lock is released while the backend blocks, so store, remove and tokens() are not held
    // up.
    lock.unlock();
    write();
    lock.lock();
  }
}

}  // namespace vantle
