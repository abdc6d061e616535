#include "core/update/install_layout.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/base/unique_fd.h"
#include "core/update/update_archive_testing.h"

namespace vantle {
namespace {

namespace fs = std::filesystem;
using testing::make_tar;
using testing::noise;

const std::string kExecutable(kArchiveExecutable);
const std::string kExtension(kArchiveExtension);

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& path, const std::string& text, fs::perms perms) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// How the old release is installed.
enum class Layout { kPlain, kReleases };

const char* name_of(Layout layout) {
  return layout == Layout::kPlain ? "plain folder" : "release folders";
}

// An installed program of release 0.1.30 in a folder of its own.
class InstallLayoutTest : public ::testing::Test {
 public:
  InstallLayoutTest() {
    root = fs::temp_directory_path() / ("vantle-install-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder = root / "app";
    archive = make_tar({{kExecutable, new_executable}, {kExtension, new_extension}});
  }
  ~InstallLayoutTest() override { fs::remove_all(root); }

  // Installs release 0.1.30 anew, in `layout`.
  void set_up(Layout layout) {
    fs::remove_all(root);
    fs::create_directories(folder);
    const fs::path release = layout == Layout::kPlain ? folder : folder / "releases/0.1.30";
    write(release / kExecutable, "old executable", fs::perms::owner_all | fs::perms::group_read);
    write(release / kExtension, "old extension", fs::perms::owner_read | fs::perms::owner_write);
    if (layout == Layout::kReleases) fs::create_symlink("releases/0.1.30/vantle", launcher());
    std::ofstream(root / "download", std::ios::binary) << archive;
  }

  fs::path launcher() const { return folder / kExecutable; }

  // The layout of the program that the launcher starts.
  InstallLayout launched() const { return locate_install(fs::canonical(launcher()).string()); }

  Result<Unit> install(const std::string& version = "0.1.31", const InstallHook& hook = {}) {
    UniqueFd fd(::open((root / "download").c_str(), O_RDONLY | O_CLOEXEC));
    return install_release(fd.get(), launched(), version, kArchiveEntryLimit, hook);
  }

  // What a start of the launcher runs: its executable and the extension
  // beside it, as the web view finds it.
  std::pair<std::string, std::string> started_pair() const {
    const fs::path running = fs::canonical(launcher());
    return {shown(read(running)), shown(read(running.parent_path() / kExtension))};
  }

  // A file's bytes as a test message shows them: short ones as they are.
  static std::string shown(const std::string& bytes) {
    if (bytes.size() <= 40) return bytes;
    return std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>()(bytes));
  }

  // Every entry under the folder: files with their bytes, links with their target.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().lexically_relative(folder).string();
      if (entry.is_symlink())
        all[name] = "-> " + fs::read_symlink(entry.path()).string();
      else
        all[name] = entry.is_directory() ? "<folder>" : shown(read(entry.path()));
    }
    return all;
  }

  bool has_temporary_names() const {
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.path().filename().string().starts_with(kUpdateTempPrefix)) return true;
    return false;
  }

  fs::path root;
  fs::path folder;
  const std::string new_executable = noise(60000, 3);
  const std::string new_extension = noise(4000, 4);
  std::string archive;
};

TEST_F(InstallLayoutTest, the_layout_is_found_from_the_running_executable) {
  set_up(Layout::kReleases);
  const std::string app = folder.string();
  const InstallLayout releases = locate_install(app + "/releases/0.1.30/vantle");
  EXPECT_EQ(releases.folder, app);
  EXPECT_EQ(releases.launcher, app + "/vantle");
  EXPECT_EQ(releases.running, app + "/releases/0.1.30/vantle");
  // A plain build, or a releases-like path without the link, is a plain folder.
  for (const std::string& running : {app + "/build/vantle", app + "/other/0.1.30/vantle"}) {
    const InstallLayout plain = locate_install(running);
    EXPECT_EQ(plain.launcher, running);
    EXPECT_EQ(plain.folder, fs::path(running).parent_path().string());
  }
}

TEST_F(InstallLayoutTest, an_install_switches_the_launcher_to_the_new_release_folder) {
  for (Layout layout : {Layout::kPlain, Layout::kReleases}) {
    set_up(layout);
    auto done = install();
    ASSERT_TRUE(done.ok()) << name_of(layout) << ": " << done.error().message();
    EXPECT_EQ(fs::read_symlink(launcher()), "releases/0.1.31/vantle") << name_of(layout);
    EXPECT_EQ(started_pair(), std::make_pair(shown(new_executable), shown(new_extension))) << name_of(layout);
    // Modes follow the running release's files; the executable stays executable.
    EXPECT_EQ(fs::status(launcher()).permissions(), fs::perms::owner_all | fs::perms::group_read);
    EXPECT_EQ(fs::status(folder / "releases/0.1.31" / kExtension).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(has_temporary_names()) << name_of(layout);

    // The previous release stays until the new one starts, which removes it.
    const auto before_start = snapshot();
    EXPECT_TRUE(clean_install(locate_install(fs::canonical(folder / "releases/0.1.31/vantle").string())).size() > 0);
    std::map<std::string, std::string> expected = {{"vantle", "-> releases/0.1.31/vantle"},
                                                   {"releases", "<folder>"},
                                                   {"releases/0.1.31", "<folder>"},
                                                   {"releases/0.1.31/vantle", shown(new_executable)},
                                                   {"releases/0.1.31/web-extension", "<folder>"},
                                                   {"releases/0.1.31/" + kExtension, shown(new_extension)}};
    EXPECT_EQ(snapshot(), expected) << name_of(layout);
    EXPECT_NE(before_start, expected) << name_of(layout);
  }
}

TEST_F(InstallLayoutTest, the_same_release_installed_twice_gets_a_folder_of_its_own) {
  set_up(Layout::kReleases);
  ASSERT_TRUE(install().ok());
  // The old program never restarted and installs the same release again.
  UniqueFd fd(::open((root / "download").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(install_release(fd.get(), locate_install((folder / "releases/0.1.30/vantle").string()), "0.1.31").ok());
  EXPECT_EQ(fs::read_symlink(launcher()), "releases/0.1.31-2/vantle");
  EXPECT_EQ(started_pair(), std::make_pair(shown(new_executable), shown(new_extension)));
}

TEST_F(InstallLayoutTest, a_refused_archive_leaves_the_installed_folder_as_it_was) {
  for (Layout layout : {Layout::kPlain, Layout::kReleases}) {
    set_up(layout);
    archive = make_tar({{kExtension, new_extension}, {kExecutable, "", testing::TarEntry::Kind::kSymlink, "/bin/sh"}});
    std::ofstream(root / "download", std::ios::binary | std::ios::trunc) << archive;
    const auto before = snapshot();
    auto done = install();
    ASSERT_FALSE(done.ok()) << name_of(layout);
    EXPECT_NE(done.error().message().find("is a link"), std::string::npos) << done.error().message();
    EXPECT_EQ(snapshot(), before) << name_of(layout);
  }
}

// The installer is stopped after each of its steps in turn, the way a kill or
// a power cut would stop it (no destructor runs), and the program is started
// again: it is always the whole old or the whole new release, and the start
// leaves no temporary file and only the release it runs.
TEST_F(InstallLayoutTest, an_install_stopped_after_any_step_leaves_the_whole_old_or_new_release) {
  set_up(Layout::kPlain);
  int steps = 0;
  ASSERT_TRUE(install("0.1.31", [&](int step) { steps = step; }).ok());
  ASSERT_GE(steps, 6);
  const auto old_pair = std::make_pair(std::string("old executable"), std::string("old extension"));
  const auto new_pair = std::make_pair(shown(new_executable), shown(new_extension));
  for (Layout layout : {Layout::kPlain, Layout::kReleases}) {
    for (int stop = 1; stop <= steps; ++stop) {
      set_up(layout);
      const auto before = snapshot();
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        (void)install("0.1.31", [stop](int step) {
          if (step == stop) ::_exit(0);
        });
        ::_exit(1);  // the stop was never reached
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name_of(layout) << ", step " << stop;

      const std::string where = std::string(name_of(layout)) + ", stopped after step " + std::to_string(stop);
      const auto pair = started_pair();
      EXPECT_TRUE(pair == old_pair || pair == new_pair) << where;
      if (stop == steps) {
        EXPECT_EQ(pair, new_pair) << where;
      }
      clean_install(launched());
      EXPECT_FALSE(has_temporary_names()) << where;
      EXPECT_EQ(started_pair(), pair) << where;
      if (pair == old_pair) {
        EXPECT_EQ(snapshot(), before) << where;
      } else {
        // Only the release that runs is left.
        EXPECT_EQ(fs::read_symlink(launcher()), "releases/0.1.31/vantle") << where;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder / "releases"), fs::directory_iterator()), 1) << where;
        EXPECT_FALSE(fs::exists(folder / "web-extension")) << where;
      }
    }
  }
}

TEST_F(InstallLayoutTest, the_previous_release_is_kept_while_it_runs) {
  set_up(Layout::kReleases);
  ASSERT_TRUE(install().ok());
  // The old program, still running, starts a clean-up (a second window, say).
  const InstallLayout old_running = locate_install((folder / "releases/0.1.30/vantle").string());
  EXPECT_TRUE(clean_install(old_running).empty());
  EXPECT_TRUE(fs::exists(folder / "releases/0.1.30/vantle"));
  EXPECT_TRUE(fs::exists(folder / "releases/0.1.31/vantle"));
}

TEST_F(InstallLayoutTest, leftovers_of_an_interrupted_download_are_removed_at_start) {
  for (Layout layout : {Layout::kPlain, Layout::kReleases}) {
    set_up(layout);
    const auto before = snapshot();
    write(folder / ".vantle-update-Ab12Cd", noise(100000, 5), fs::perms::owner_read | fs::perms::owner_write);
    write(folder / "releases/.vantle-update-Ef34Gh/vantle", "half", fs::perms::owner_all);
    // A folder of the user's that is no release stays.
    write(folder / "releases/notes/todo.txt", "mine", fs::perms::owner_read | fs::perms::owner_write);
    const auto removed = clean_install(launched());
    EXPECT_EQ(removed.size(), 2u) << name_of(layout);
    EXPECT_EQ(read(folder / "releases/notes/todo.txt"), "mine") << name_of(layout);
    fs::remove_all(folder / "releases/notes");
    if (layout == Layout::kPlain) fs::remove(folder / "releases");  // kept for the user's folder
    EXPECT_EQ(snapshot(), before) << name_of(layout);
  }
}

}  // namespace
}  // namespace vantle
