#include "core/pdf/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "core/base/os_error.h"
#include "core/base/unique_fd.h"

namespace vantle {

namespace {

namespace fs = std::filesystem;

std::string folder_part(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void sync_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// The mode a newly created file gets: 0666 less the umask. The umask is read
// from /proc, since setting it to read it would race with other threads.
mode_t new_file_mode() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

// The temporary file and its record, both removed unless the file was
// renamed into place (the record goes then too).
class Pending {
 public:
  Pending(std::string temp, const ExportJournal* journal) : temp_(std::move(temp)) {
    if (!journal) return;
    // The record is made before anything is written: a kill at any later
    // moment leaves a temporary file that the next start finds.
    std::error_code ignored;
    if (fs::create_directories(journal->folder(), ignored)) ::chmod(journal->folder().c_str(), 0700);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string link = journal->folder() + "/" + std::to_string(random());
      if (::symlink(temp_.c_str(), link.c_str()) == 0) {
        record_ = std::move(link);
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  Pending(const Pending&) = delete;
  Pending& operator=(const Pending&) = delete;
  ~Pending() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (!record_.empty()) ::unlink(record_.c_str());
  }
  void placed() { temp_.clear(); }

 private:
  std::string temp_;
  std::string record_;
};

}  // namespace

std::vector<std::string> ExportJournal::clean() const {
  std::vector<std::string> removed;
  std::error_code unreadable;
  for (const auto& entry : fs::directory_iterator(folder_, unreadable)) {
    std::error_code failed;
    const fs::path temp = fs::read_symlink(entry.path(), failed);
    // Only a regular file named like ours is removed, whatever the record says.
    if (!failed && temp.filename().string().starts_with(kExportTempPrefix) &&
        fs::is_regular_file(fs::symlink_status(temp, failed)) && fs::remove(temp, failed))
      removed.push_back(temp.string());
    fs::remove(entry.path(), failed);
  }
  return removed;
}

Result<Unit> write_replacing(const std::string& path, const std::function<Result<Unit>(int fd)>& write,
                             const ExportJournal* journal, const std::function<void()>& before_rename) {
  const std::string folder = folder_part(path);
  mode_t mode = new_file_mode();
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return os_error(EISDIR);
    mode = existing.st_mode & 07777;
  }
  std::string temp = folder + "/" + std::string(kExportTempPrefix) + "XXXXXX";
  UniqueFd file(::mkostemp(temp.data(), O_CLOEXEC));
  if (!file.valid()) return os_error(errno);
  Pending pending(temp, journal);
  if (auto written = write(file.get()); !written.ok()) return written.error();
  if (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0) return os_error(errno);
  // close() can report a late write error on some file systems.
  if (::close(file.release()) != 0) return os_error(errno);
  if (before_rename) before_rename();
  if (::rename(temp.c_str(), path.c_str()) != 0) return os_error(errno);
  pending.placed();
  sync_folder(folder);
  return Unit{};
}

}  // namespace vantle
