#include "core/update/install_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/base/os_error.h"
#include "core/update/staged_file.h"

namespace vantle {

namespace {

namespace fs = std::filesystem;

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_link(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The real path of `path`, or empty when it cannot be resolved.
std::string real_path(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string text(resolved);
  std::free(resolved);
  return text;
}

// Only folders that hold a release are ever removed as one: a folder of
// the user's that happens to sit under the same name is left alone.
bool holds_release(const fs::path& folder) {
  struct stat info {};
  return ::lstat((folder / std::string(kArchiveExecutable)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

mode_t mode_of(const std::string& path, mode_t fallback) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fallback;
  return info.st_mode & 07777;
}

// Six random letters for a temporary name.
std::string random_suffix() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[device() % (sizeof kLetters - 1)];
  return suffix;
}

// A path removed (with everything under it) when the install fails before
// the switch.
class Undo {
 public:
  explicit Undo(std::string path = {}) : path_(std::move(path)) {}
  Undo(const Undo&) = delete;
  Undo& operator=(const Undo&) = delete;
  ~Undo() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  void set(std::string path) { path_ = std::move(path); }
  void keep() { path_.clear(); }

 private:
  std::string path_;
};

// The first of "<releases>/<version>", "<version>-2", … not taken: a release
// installed again (an earlier install whose program never restarted) gets a
// folder of its own rather than replacing one that may be running.
std::string free_release_name(const std::string& releases, std::string_view version) {
  std::string name(version);
  for (int n = 2; exists(releases + "/" + name); ++n) name = std::string(version) + "-" + std::to_string(n);
  return name;
}

}  // namespace

InstallLayout locate_install(const std::string& running) {
  const std::string release = folder_of(running);
  const std::string releases = folder_of(release);
  const std::string folder = folder_of(releases);
  const std::string launcher = folder + "/" + std::string(kArchiveExecutable);
  if (base_name(releases) == kReleasesFolder && is_link(launcher)) return {folder, launcher, running};
  return {release, running, running};
}

Result<Unit> install_release(int archive_fd, const InstallLayout& layout, std::string_view version,
                             std::uint64_t entry_limit, const InstallHook& hook) {
  int step = 0;
  auto done_step = [&] {
    if (hook) hook(++step);
  };
  struct stat current {};
  if (::stat(layout.running.c_str(), &current) != 0)
    return Error("cannot find the application at " + layout.running + ": " + os_error_text(errno));
  const ReleaseModes modes{static_cast<mode_t>((current.st_mode & 07777) | S_IXUSR),
                           mode_of(folder_of(layout.running) + "/" + std::string(kArchiveExtension), 0755)};

  // 1. The releases folder (kept once made: an empty one is harmless).
  const std::string releases = layout.folder + "/" + std::string(kReleasesFolder);
  Undo made_releases;
  if (::mkdir(releases.c_str(), 0755) == 0) {
    made_releases.set(releases);
    sync_folder(layout.folder);
  } else if (errno != EEXIST) {
    return Error("cannot make the folder " + releases + ": " + os_error_text(errno));
  }
  done_step();

  // 2. A new folder under a temporary name; 3. the release written into it.
  std::string staging = releases + "/" + std::string(kUpdateTempPrefix) + "XXXXXX";
  if (!::mkdtemp(staging.data())) return Error("cannot write in " + releases + ": " + os_error_text(errno));
  Undo undo_release(staging);
  if (::chmod(staging.c_str(), 0755) != 0) return Error("cannot write in " + staging + ": " + os_error_text(errno));
  done_step();
  auto unpacked = unpack_update_archive(archive_fd, staging, modes, entry_limit, done_step);
  if (!unpacked.ok()) return unpacked.error();
  done_step();

  // 4. The folder under its release name: still unused, nothing points at it.
  const std::string name = free_release_name(releases, version);
  const std::string release = releases + "/" + name;
  if (::rename(staging.c_str(), release.c_str()) != 0)
    return Error("cannot make the folder " + release + ": " + os_error_text(errno));
  undo_release.set(release);
  sync_folder(releases);
  done_step();

  // 5. The new link under a temporary name, relative so that the installed
  // folder can be moved.
  const std::string link_target = std::string(kReleasesFolder) + "/" + name + "/" + std::string(kArchiveExecutable);
  std::string link;
  for (int attempt = 0;; ++attempt) {
    link = layout.folder + "/" + std::string(kUpdateTempPrefix) + random_suffix();
    if (::symlink(link_target.c_str(), link.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 100)
      return Error("cannot write in " + layout.folder + ": " + os_error_text(errno));
  }
  Undo undo_link(link);
  done_step();

  // 6. The switch: one rename replaces the launcher (the old link, or a plain
  // layout's executable) by the new link.
  if (::rename(link.c_str(), layout.launcher.c_str()) != 0)
    return Error("cannot replace " + layout.launcher + ": " + os_error_text(errno));
  undo_link.keep();
  undo_release.keep();
  made_releases.keep();
  sync_folder(layout.folder);
  done_step();
  return Unit{};
}

std::vector<std::string> clean_install(const InstallLayout& layout) {
  std::vector<std::string> removed;
  auto remove = [&](const fs::path& path) {
    std::error_code failed;
    fs::remove_all(path, failed);
    if (!failed) removed.push_back(path.string());
  };
  const std::string releases = layout.folder + "/" + std::string(kReleasesFolder);
  for (const std::string& place : {layout.folder, releases}) {
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator(place, unreadable))
      if (entry.path().filename().string().starts_with(kUpdateTempPrefix)) remove(entry.path());
  }
  if (!is_link(layout.launcher)) {
    // A plain layout whose first install did not finish: no release is in use.
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator(releases, unreadable))
      if (holds_release(entry.path())) remove(entry.path());
    ::rmdir(releases.c_str());
    return removed;
  }

  const std::string launched = real_path(layout.launcher);
  const std::string running = real_path(layout.running);
  const std::string launched_release = launched.empty() ? "" : folder_of(launched);
  const std::string running_release = running.empty() ? "" : folder_of(running);
  // Without a resolvable launcher nothing is known to be unused.
  if (launched_release.empty()) return removed;
  std::error_code unreadable;
  for (const auto& entry : fs::directory_iterator(releases, unreadable)) {
    const std::string path = real_path(entry.path().string());
    if (path.empty() || path == launched_release || path == running_release || !holds_release(path)) continue;
    remove(entry.path());
  }
  // A plain layout's extension, once its executable was replaced by the link.
  if (launched == running) {
    const std::string old_extension = layout.folder + "/" + std::string(kArchiveExtension);
    if (exists(old_extension) && ::unlink(old_extension.c_str()) == 0) {
      removed.push_back(old_extension);
      ::rmdir(folder_of(old_extension).c_str());
    }
  }
  return removed;
}

}  // namespace vantle
