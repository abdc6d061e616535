/*
 * Manages a temporary file made in its target's folder, then moved over the target with rename.
 * create makes the file, finish sets its mode, syncs and closes it, and rename_over moves it and
 * syncs the folder. Until that rename succeeds, destruction or move-assignment closes and unlinks
 * the file.
 */
#include "core/update/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "core/base/os_error.h"

namespace vantle {

std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  // Examples: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void sync_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}


Result<StagedFile> StagedFile::create(const std::string& folder) {
  std::string path = folder + "/.vantle-update-XXXXXX";
  // mkostemp fills in the six X's in `path` itself and creates the file exclusively.
  int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return Error("cannot write in " + folder + ": " + os_error_text(errno));
  return StagedFile(std::move(path), UniqueFd(fd));
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), fd_(std::move(other.fd_)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    // The file this holder had is closed and unlinked before it takes over the other's.
    remove();
    path_ = std::exchange(other.path_, std::string());
    fd_ = std::move(other.fd_);
  }
  return *this;
}

StagedFile::~StagedFile() {
  remove();
}

void StagedFile::remove() {
  fd_.reset();
  // An empty path means the file was renamed or moved away, so there is nothing to unlink.
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

Result<Unit> StagedFile::finish(mode_t mode) {
  // After a failed fchmod or fsync, fd_ still holds the descriptor, and the destructor closes and
  // unlinks the file.
  if (::fchmod(fd_.get(), mode) != 0 || ::fsync(fd_.get()) != 0) return os_error(errno);
  // close() can report a late write error on some file systems.
  if (::close(fd_.release()) != 0) return os_error(errno);
  return Unit{};
}

Result<Unit> StagedFile::rename_over(const std::string& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) return os_error(errno);
  // Cleared before the folder sync, so the destructor cannot unlink the file now at the target.
  path_.clear();
  sync_folder(folder_of(target));
  return Unit{};
}

}  // namespace vantle
