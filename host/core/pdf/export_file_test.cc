/*
 * Tests write_replacing and ExportJournal against real folders under the system temporary
 * directory. Each test starts with reports/Weekly.pdf holding the earlier text at mode 0640. It
 * then checks the target's bytes, the entries left in the reports folder, and how many records
 * remain in the journal folder. The kill test forks a child that leaves through _exit partway
 * through an export, so no destructor runs and Pending's cleanup is skipped.
 */
#include "core/pdf/export_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/update/staged_file.h"

namespace vantle {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `text` in two halves, calling `between` in the middle.
std::function<Result<Unit>(int)> writing(const std::string& text, std::function<void()> between = {}) {
  // Both values are captured by copy because the returned function runs after writing() has
  // returned. For the 300000-byte text the halves are 150000 and 150000; for 5 bytes they would be
  // 2 and 3.
  return [text, between](int fd) -> Result<Unit> {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    if (auto done = write_all(fd, bytes, text.size() / 2); !done.ok()) return done;
    if (between) between();
    return write_all(fd, bytes + text.size() / 2, text.size() - text.size() / 2);
  };
}

// A folder the user saves to, holding an earlier export, and the data
// folder's journal.
class ExportFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep runs and tests apart. remove_all then clears anything a
    // crashed earlier run left here.
    root = fs::temp_directory_path() / ("vantle-export-file-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "reports");
    target = (root / "reports" / "Weekly.pdf").string();
    // The journal folder is not created here; the first record an export makes creates it, and
    // records() counts 0 until then.
    journal = ExportJournal((root / "data" / "exports-in-progress").string());
    std::ofstream(target) << earlier;
    // 0640 differs from the 0644 a new file gets under umask 022, so the first test can tell a
    // kept mode from a default one.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  void TearDown() override { fs::remove_all(root); }

  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root / "reports")) names.push_back(entry.path().filename());
    return names;
  }
  std::size_t records() const {
    if (!fs::exists(journal.folder())) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(journal.folder()), fs::directory_iterator()));
  }

  fs::path root;
  std::string target;
  const std::string earlier = "%PDF-1.3 the earlier report";
  const std::string later = std::string(300000, 'n');
  // Starts with an empty folder and is replaced in SetUp once root is known.
  ExportJournal journal{""};
};

TEST_F(ExportFileTest, a_finished_export_replaces_the_file_keeping_its_mode_and_leaves_nothing_else) {
  ASSERT_TRUE(write_replacing(target, writing(later), &journal).ok());
  EXPECT_EQ(read_text(target), later);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"Weekly.pdf"});
  EXPECT_EQ(records(), 0u);
}

TEST_F(ExportFileTest, a_new_file_gets_the_usual_mode) {
  // new_file_mode reads this umask from /proc: 0666 & ~022 = 0644, which is owner rw plus group
  // and others r. The old mask is restored after the write.
  const mode_t mask = ::umask(022);
  const std::string fresh = (root / "reports" / "New.pdf").string();
  ASSERT_TRUE(write_replacing(fresh, writing(later)).ok());
  ::umask(mask);
  EXPECT_EQ(fs::status(fresh).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(ExportFileTest, a_failed_export_leaves_the_earlier_file_whole_and_no_temporary_file) {
  // The writer fails before writing any byte. Its message must come back unchanged, and Pending's
  // destructor must remove both the temporary file and the record.
  auto done = write_replacing(
      target, [](int) -> Result<Unit> { return Error("the PDF writer failed"); }, &journal);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().message(), "the PDF writer failed");
  EXPECT_EQ(read_text(target), earlier);
  EXPECT_EQ(folder_names(), std::vector<std::string>{"Weekly.pdf"});
  EXPECT_EQ(records(), 0u);
}

// The export is stopped the way a kill would stop it (no destructor runs):
// the earlier file is whole, and the next start removes the temporary file
// from the folder the user chose.
TEST_F(ExportFileTest, a_killed_export_leaves_the_earlier_file_whole_and_the_next_start_removes_its_leftover) {
  struct Case {
    const char* name;
    bool while_writing;
  };
  // One case stops between the two halves of the write. The other stops after fsync and close,
  // just before the rename.
  for (const Case& c : {Case{"killed while writing", true}, Case{"killed before the rename", false}}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto stop = [] { ::_exit(0); };
      (void)write_replacing(target, writing(later, c.while_writing ? stop : std::function<void()>()), &journal,
                            c.while_writing ? std::function<void()>() : stop);
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Only stop exits with 0; status 1 would mean write_replacing returned without reaching the
    // stop point.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    EXPECT_EQ(read_text(target), earlier) << c.name;
    // Weekly.pdf plus the leftover temporary file.
    ASSERT_EQ(folder_names().size(), 2u) << c.name;
    EXPECT_EQ(records(), 1u) << c.name;

    // Stands in for the next start: the leftover and its record must both go.
    const auto removed = journal.clean();
    ASSERT_EQ(removed.size(), 1u) << c.name;
    EXPECT_TRUE(fs::path(removed[0]).filename().string().starts_with(kExportTempPrefix)) << removed[0];
    EXPECT_EQ(folder_names(), std::vector<std::string>{"Weekly.pdf"}) << c.name;
    EXPECT_EQ(records(), 0u) << c.name;
    EXPECT_EQ(read_text(target), earlier) << c.name;
  }
}

// The record points at the user's own file, whose name lacks the prefix. clean drops the record
// but keeps the file.
TEST_F(ExportFileTest, the_journal_removes_only_files_named_like_a_temporary_export) {
  fs::create_directories(journal.folder());
  const fs::path mine = root / "reports" / "Weekly.pdf";
  fs::create_symlink(mine, fs::path(journal.folder()) / "1");
  EXPECT_TRUE(journal.clean().empty());
  EXPECT_EQ(read_text(mine), earlier);
  EXPECT_EQ(records(), 0u);
}

}  // namespace
}  // namespace vantle
