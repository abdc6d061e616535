// Runs on a private session bus with an unlocked keyring (tools/with-keyring.sh).
#include "platform/secret/secret_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace vantle::secret {
namespace {

// Same environment but a different server address, so the two keys make separate items.
const TokenKey kDemo{"demo", "http://127.0.0.1:8787/"};
const TokenKey kDemoOther{"demo", "http://127.0.0.1:9000/"};

TEST(SecretServiceBackend, keeps_one_item_per_environment_and_server) {
  auto created = SecretServiceBackend::create();
  ASSERT_TRUE(created.ok()) << created.error().message();
  auto& backend = *created.value();
  ASSERT_TRUE(backend.store(kDemo, "one").ok());
  ASSERT_TRUE(backend.store(kDemoOther, "two").ok());
  // A second store under kDemo replaces its item, so load_all finds two items and kDemo holds
  // "three".
  ASSERT_TRUE(backend.store(kDemo, "three").ok());

  auto tokens = backend.load_all();
  ASSERT_TRUE(tokens.ok()) << tokens.error().message();
  ASSERT_EQ(tokens->size(), 2u);
  for (const auto& t : tokens.value()) EXPECT_EQ(t.token, t.key == kDemo ? "three" : "two");

  ASSERT_TRUE(backend.remove(kDemo).ok());
  // Clearing a key that matches nothing sets no error.
  ASSERT_TRUE(backend.remove(kDemo).ok()) << "removing an absent item succeeds";
  tokens = backend.load_all();
  ASSERT_EQ(tokens->size(), 1u);
  EXPECT_EQ(tokens.value()[0].key, kDemoOther);
  // Leaves the keyring empty, because the next test expects to find only the token it moves in.
  ASSERT_TRUE(backend.remove(kDemoOther).ok());
}

TEST(OpenTokenVault, tokens_left_in_the_fallback_file_move_into_the_store) {
  std::string pattern = ::testing::TempDir() + "/vantle-vault-XXXXXX";
  const std::string dir = ::mkdtemp(pattern.data());
  // Seeds the file as a run without a secret store would have left it.
  ASSERT_TRUE(FileTokenBackend(dir + "/" + kTokenFileName).store(kDemo, "from-the-file").ok());
  std::vector<std::string> logged;
  {
    auto vault = open_token_vault(dir, [&logged](const std::string& line) { logged.push_back(line); });
    auto tokens = vault->tokens();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].token, "from-the-file");
    // Removes through the vault, so the check below shows the removal reached the secret store and
    // not only the vault's list.
    vault->remove(kDemo);
  }
  // The store answered, so nothing is logged.
  EXPECT_TRUE(logged.empty()) << logged[0];
  // Every token moved, so open_token_vault unlinked the file.
  EXPECT_FALSE(std::ifstream(dir + "/" + kTokenFileName).good()) << "the file is gone once its tokens moved";
  auto left = SecretServiceBackend::create().value()->load_all();
  EXPECT_TRUE(left->empty()) << "the vault's removal reached the store";
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Registered a second time without a bus (see CMakeLists.txt): libsecret keeps
// one connection per process, so this case needs a process of its own.
TEST(WithoutSecretService, the_file_is_used_and_that_is_said_once) {
  std::string pattern = ::testing::TempDir() + "/vantle-vault-XXXXXX";
  const std::string dir = ::mkdtemp(pattern.data());
  std::vector<std::string> logged;
  {
    auto vault = open_token_vault(dir, [&logged](const std::string& line) { logged.push_back(line); });
    EXPECT_TRUE(vault->tokens().empty());
    // With no store, this token is written to the file.
    vault->store(kDemo, "kept-in-the-file");
  }
  // Exactly one line across both the open and the store: the notice that the store is missing.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("secret store is missing"), std::string::npos) << logged[0];
  auto tokens = FileTokenBackend(dir + "/" + kTokenFileName).load_all();
  ASSERT_TRUE(tokens.ok());
  ASSERT_EQ(tokens->size(), 1u);
  EXPECT_EQ(tokens.value()[0].token, "kept-in-the-file");
  logged.clear();
  // A fresh open over the same folder finds the file again and loads its token.
  auto again = open_token_vault(dir, [&logged](const std::string& line) { logged.push_back(line); });
  EXPECT_EQ(again->tokens().size(), 1u) << "the next start reads the file";
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace vantle::secret
