/*
 * Tests the file backend in a fresh temporary folder, and the vault against a backend that records
 * each call. The file tests check one token per key, mode 0600, no leftover temporary file,
 * removal of an absent key, and that a broken file fails to load but is replaced by the next
 * store. The vault tests check that changes show in tokens() at once, that writes reach the
 * backend in call order before the vault is destroyed, and that failure log lines leave the token
 * out.
 */
#include "core/secrets/token_store.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <mutex>

namespace vantle {
namespace {

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "/vantle-tokens-XXXXXX";
    // mkdtemp fills in the XXXXXX of `pattern` in place and creates the folder.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    DIR* dir = ::opendir(path_.c_str());
    while (dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(dir);
    return out;
  }

 private:
  std::string path_;
};

const TokenKey kDemo{"demo", "http://127.0.0.1:8787/"};
const TokenKey kMain{"main", "https://records.example.org/"};

TEST(FileTokenBackend, keeps_one_token_per_key_in_a_file_only_the_user_can_read) {
  TempDir dir;
  FileTokenBackend backend(dir.path() + "/" + kTokenFileName);
  EXPECT_TRUE(backend.load_all().value().empty()) << "an absent file holds no token";

  ASSERT_TRUE(backend.store(kDemo, "first").ok());
  ASSERT_TRUE(backend.store(kMain, "other").ok());
  ASSERT_TRUE(backend.store(kDemo, "second").ok());
  auto tokens = backend.load_all().value();
  ASSERT_EQ(tokens.size(), 2u);
  // kDemo was stored twice, so its second token replaced the first, while kMain keeps its own.
  for (const auto& t : tokens) EXPECT_EQ(t.token, t.key == kDemo ? "second" : "other");

  struct stat info {};
  ASSERT_EQ(::stat(backend.path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{kTokenFileName}) << "no temporary file is left behind";

  ASSERT_TRUE(backend.remove(kDemo).ok());
  ASSERT_TRUE(backend.remove(kDemo).ok()) << "removing an absent token succeeds";
  tokens = backend.load_all().value();
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].key, kMain);
}

TEST(FileTokenBackend, a_broken_file_is_an_error_to_read_and_is_replaced_by_the_next_write) {
  TempDir dir;
  FileTokenBackend backend(dir.path() + "/" + kTokenFileName);
  // "" and "{" do not parse, "[]" is not an object, and a tokens value of 5 is not an array.
  for (const char* text : {"", "{", "[]", R"({"tokens": 5})"}) {
    std::ofstream(backend.path()) << text;
    auto loaded = backend.load_all();
    ASSERT_FALSE(loaded.ok()) << text;
    // The error must not echo the token that the previous round stored.
    EXPECT_EQ(loaded.error().message().find("secret"), std::string::npos);
    ASSERT_TRUE(backend.store(kDemo, "secret").ok()) << text;
    EXPECT_EQ(backend.load_all().value().size(), 1u) << text;
  }
}

// Records what reaches the backend, in order.
class RecordingBackend final : public TokenBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>* log, bool fail = false) : log_(log), fail_(fail) {}
  Result<std::vector<StoredToken>> load_all() override { return std::vector<StoredToken>{}; }
  Result<Unit> store(const TokenKey& key, const std::string& token) override {
    log_->push_back("store " + key.environment + " " + token);
    if (fail_) return Error("refused");
    return Unit{};
  }
  Result<Unit> remove(const TokenKey& key) override {
    log_->push_back("remove " + key.environment);
    if (fail_) return Error("refused");
    return Unit{};
  }

 private:
  std::vector<std::string>* log_;
  bool fail_;
};

TEST(TokenVault, changes_show_at_once_and_reach_the_backend_in_order_before_it_closes) {
  std::vector<std::string> writes;
  int changes = 0;
  {
    // The vault starts with kMain already held, so it stays first in tokens().
    TokenVault vault(std::make_unique<RecordingBackend>(&writes), {{kMain, "kept"}}, [](const std::string&) {});
    vault.on_change([&changes] { ++changes; });
    // 50 store and remove pairs plus the final store make 101 changes. Each change calls the
    // listener once and reaches the backend once.
    for (int i = 0; i < 50; ++i) {
      vault.store(kDemo, "t" + std::to_string(i));
      vault.remove(kDemo);
    }
    vault.store(kDemo, "last");
    auto tokens = vault.tokens();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].token, "kept");
    EXPECT_EQ(tokens[1].token, "last");
  }
  EXPECT_EQ(changes, 101);
  // Checked after the block: the destructor has drained every queued write.
  ASSERT_EQ(writes.size(), 101u);
  EXPECT_EQ(writes[0], "store demo t0");
  EXPECT_EQ(writes[1], "remove demo");
  EXPECT_EQ(writes[100], "store demo last");
}

TEST(TokenVault, a_failed_write_is_logged_without_the_token) {
  std::vector<std::string> writes;
  std::vector<std::string> logged;
  // The log runs on the writer thread, so the lines are collected under a lock.
  std::mutex guard;
  {
    TokenVault vault(std::make_unique<RecordingBackend>(&writes, /*fail=*/true), {}, [&](const std::string& line) {
      std::lock_guard lock(guard);
      logged.push_back(line);
    });
    vault.store(kDemo, "s3cr3t-token");
    vault.remove(kDemo);
  }
  // Both failing calls, the store and the remove, were logged before the vault finished closing.
  ASSERT_EQ(logged.size(), 2u);
  for (const auto& line : logged) {
    EXPECT_EQ(line.find("s3cr3t-token"), std::string::npos) << line;
    EXPECT_NE(line.find("refused"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace vantle
