/*
 * Checks DraftFolder and the three draft bridge commands against a fresh temporary folder per
 * test. Each test builds a DraftFolder whose root lies inside that folder, then checks the results
 * of write, list and remove and also what lands on disk: file names, permission bits and
 * leftovers. The helpers read the disk directly, without DraftFolder, so the tests do not rely on
 * the code they check. The last test reaches the same folder through command_table() and a
 * Services value that points at it.
 */
#include "core/drafts/draft_folder.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <stdexcept>

#include "core/bridge/command.h"
#include "core/bridge/command_table.h"

namespace vantle {
namespace {

// A uniquely named folder under gtest's temporary folder, created by mkdtemp and removed with
// everything in it when the test ends.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "/vantle-drafts-XXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  // Removes the folder through the shell with rm -rf, so folders and symlinks the tests leave
  // inside are cleared too.
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Sorted entry names without "." and "..". A path that cannot be opened gives an empty list, so
// "nothing was created" can be checked the same way as "the folder is empty".
std::vector<std::string> names_in(const std::string& path) {
  std::vector<std::string> out;
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return out;
  while (dirent* e = ::readdir(dir))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
  ::closedir(dir);
  std::sort(out.begin(), out.end());
  return out;
}

unsigned mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Keeps only the permission bits, dropping the file type: a directory whose st_mode is 040700
  // gives 0700.
  return info.st_mode & 0777;
}

// The two owners differ only in the user id, so any sharing between users would show up here.
const DraftOwner kAnna{"demo", "http://127.0.0.1:8787/", "user-anna"};
const DraftOwner kMark{"demo", "http://127.0.0.1:8787/", "user-mark"};

TEST(DraftFolder, keeps_each_owners_drafts_apart_in_folders_only_the_user_can_read) {
  TempDir dir;
  DraftFolder drafts(dir.path() + "/drafts");
  // Listing for an owner who has never written succeeds with an empty list instead of an error.
  EXPECT_TRUE(drafts.list(kAnna).value().empty()) << "an owner without a folder has no draft";

  ASSERT_TRUE(drafts.write(kAnna, "order-1", "first").ok());
  // A second write to the same id replaces the first: the listing further down shows "second" and
  // only one order-1.
  ASSERT_TRUE(drafts.write(kAnna, "order-1", "second").ok());
  ASSERT_TRUE(drafts.write(kAnna, "company_7", "other").ok());
  ASSERT_TRUE(drafts.write(kMark, "order-1", "marks").ok());

  auto anna = drafts.list(kAnna).value();
  ASSERT_EQ(anna.size(), 2u);
  // Drafts come back in name order, so "company_7" sorts before "order-1".
  EXPECT_EQ(anna[0].id, "company_7");
  EXPECT_EQ(anna[1].id, "order-1");
  EXPECT_EQ(anna[1].text, "second");
  auto mark = drafts.list(kMark).value();
  ASSERT_EQ(mark.size(), 1u);
  EXPECT_EQ(mark[0].text, "marks");

  const std::string folder = drafts.root() + "/" + draft_owner_folder(kAnna);
  EXPECT_EQ(mode_of(drafts.root()), 0700u);
  EXPECT_EQ(mode_of(folder), 0700u);
  // Each draft file is named by its id plus ".json".
  EXPECT_EQ(mode_of(folder + "/order-1.json"), 0600u);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"company_7.json", "order-1.json"}))
      << "no temporary file is left behind";

  ASSERT_TRUE(drafts.remove(kAnna, "order-1").ok());
  ASSERT_TRUE(drafts.remove(kAnna, "order-1").ok()) << "removing an absent draft succeeds";
  // The owner's folder does not exist here, and remove still succeeds.
  ASSERT_TRUE(drafts.remove(DraftOwner{"main", "x", "y"}, "order-1").ok()) << "so does an owner without a folder";
  EXPECT_EQ(drafts.list(kAnna).value().size(), 1u);
  EXPECT_EQ(drafts.list(kMark).value().size(), 1u);
}

TEST(DraftFolder, owners_differing_in_any_part_get_different_folders) {
  const std::vector<DraftOwner> owners = {
      {"demo", "http://a/", "u"}, {"main", "http://a/", "u"}, {"demo", "http://b/", "u"},
      {"demo", "http://a/", "v"}, {"demo", "http://a/u", ""}, {"demo", "", "http://a/u"},
  };
  std::set<std::string> folders;
  for (const auto& owner : owners) {
    const std::string name = draft_owner_folder(owner);
    EXPECT_EQ(name.size(), 64u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
    folders.insert(name);
  }
  EXPECT_EQ(folders.size(), owners.size());
}

TEST(DraftFolder, ids_that_could_leave_the_folder_are_refused) {
  TempDir dir;
  DraftFolder drafts(dir.path() + "/drafts");
  // Each refused id has a dot, a slash, whitespace, 129 characters (one over kMaxDraftIdLength) or
  // an embedded NUL. The NUL id is built with an explicit length of 5 so the byte is not cut off.
  const std::vector<std::string> refused = {"",
                                            "..",
                                            "../escape",
                                            "a/b",
                                            ".hidden",
                                            "a.json",
                                            "x y",
                                            "tab\t",
                                            std::string(129, 'a'),
                                            std::string("nul\0x", 5)};
  for (const std::string& id : refused) {
    EXPECT_FALSE(is_draft_id(id)) << id;
    EXPECT_FALSE(drafts.write(kAnna, id, "text").ok()) << id;
    EXPECT_FALSE(drafts.remove(kAnna, id).ok()) << id;
  }
  for (const std::string& id : std::vector<std::string>{"a", "64f0c2aa9b", "order_line-12", std::string(128, 'z')})
    EXPECT_TRUE(is_draft_id(id)) << id;
  // Refusal comes before any folder is made, so not even the drafts root appears.
  EXPECT_TRUE(names_in(dir.path()).empty()) << "a refused id creates nothing";
}

TEST(DraftFolder, sizes_are_bounded_and_leftovers_of_interrupted_writes_are_passed_over) {
  TempDir dir;
  DraftFolder drafts(dir.path() + "/drafts");
  // Exactly kMaxDraftBytes is accepted and one byte more is refused; the refusal message is part
  // of what the test checks.
  EXPECT_TRUE(drafts.write(kAnna, "full", std::string(kMaxDraftBytes, 'x')).ok());
  auto refused = drafts.write(kAnna, "big", std::string(kMaxDraftBytes + 1, 'x'));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "the draft is larger than 1 MiB");

  const std::string folder = drafts.root() + "/" + draft_owner_folder(kAnna);
  // Stands in for a write that was cut off before its rename: a dotted temporary name next to the
  // draft it would have replaced.
  std::ofstream(folder + "/.full.tmp-abc123") << "half";
  std::ofstream(folder + "/notes.txt") << "not a draft";
  // A draft-shaped name over the size limit. It is passed over in the listing but stays on disk,
  // unlike the temporary file.
  std::ofstream(folder + "/grown.json") << std::string(kMaxDraftBytes + 1, 'y');
  // A symlink with a draft name is neither listed nor removed, so a link cannot make the folder
  // read another file.
  ASSERT_EQ(::symlink("/etc/passwd", (folder + "/linked.json").c_str()), 0);

  auto listed = drafts.list(kAnna).value();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, "full");
  EXPECT_EQ(listed[0].text.size(), kMaxDraftBytes);
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"full.json", "grown.json", "linked.json", "notes.txt"}))
      << "the temporary file is removed";
}

// The drafts root is a symlink to a folder with mode 0755. The write must fail and leave the
// target empty.
TEST(DraftFolder, a_folder_that_is_not_the_users_own_is_not_written_into) {
  TempDir dir;
  ASSERT_EQ(::mkdir((dir.path() + "/elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink((dir.path() + "/elsewhere").c_str(), (dir.path() + "/drafts").c_str()), 0);
  DraftFolder drafts(dir.path() + "/drafts");
  EXPECT_FALSE(drafts.write(kAnna, "order-1", "text").ok());
  EXPECT_TRUE(names_in(dir.path() + "/elsewhere").empty());
}

// Throws instead of returning, so a command missing from the table fails the test rather than
// touching an invalid reference.
const Command& command_named(const std::vector<Command>& table, const std::string& name) {
  for (const auto& command : table)
    if (command.name == name) return command;
  throw std::runtime_error("no command " + name);
}

TEST(DraftCommands, write_list_and_remove_through_the_bridge_for_one_owner) {
  TempDir dir;
  DraftFolder folder(dir.path() + "/drafts");
  Services services;
  services.drafts = &folder;
  const auto table = command_table();
  const Json owner = {{"environment", "demo"}, {"server", "http://127.0.0.1:8787/"}, {"user", "user-anna"}};
  const Json other = {{"environment", "demo"}, {"server", "http://127.0.0.1:8787/"}, {"user", "user-mark"}};

  for (const auto& name : {"drafts_write", "drafts_list", "drafts_remove"})
    EXPECT_EQ(command_named(table, name).runs_on, RunsOn::kWorker) << name;
  auto run = [&](const char* name, const Json& args) { return command_named(table, name).run(args, services); };

  ASSERT_TRUE(run("drafts_write", {{"owner", owner}, {"id", "order-1"}, {"text", "{\"a\":1}"}}).ok());
  auto listed = run("drafts_list", {{"owner", owner}});
  ASSERT_TRUE(listed.ok());
  // The text is passed as a JSON string and comes back unchanged as a string, not parsed as JSON.
  EXPECT_EQ(listed->value, Json::parse(R"([{"id":"order-1","text":"{\"a\":1}"}])"));
  EXPECT_EQ(run("drafts_list", {{"owner", other}})->value, Json::array()) << "another user sees none";

  auto escape = run("drafts_write", {{"owner", owner}, {"id", "../../x"}, {"text", ""}});
  ASSERT_FALSE(escape.ok());
  EXPECT_EQ(escape.error().message(), "the draft's record id is not valid");
  // An owner with an empty user id is refused.
  auto no_user = run("drafts_list", {{"owner", {{"environment", "demo"}, {"server", "s"}, {"user", ""}}}});
  ASSERT_FALSE(no_user.ok());
  EXPECT_FALSE(run("drafts_list", Json::object()).ok()) << "the owner is required";

  ASSERT_TRUE(run("drafts_remove", {{"owner", owner}, {"id", "order-1"}}).ok());
  EXPECT_EQ(run("drafts_list", {{"owner", owner}})->value, Json::array());

  // A Services value whose drafts field is not set makes the command fail instead of running
  // without a folder.
  Services without;
  EXPECT_FALSE(command_named(table, "drafts_list").run({{"owner", owner}}, without).ok());
}

}  // namespace
}  // namespace vantle
