// Files written beside the file they will replace, so that a rename puts
// them in place in one step: a crash at any moment leaves either the old or
// the new file, never a mix.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/os_error.h"  // write_all
#include "core/base/result.h"
#include "core/base/unique_fd.h"

namespace vantle {

// The folder part of `path` ("." when it has none).
std::string folder_of(const std::string& path);

// Makes a rename or a new entry in `folder` durable. Best effort: a folder
// that cannot be opened or synced is left as it is.
void sync_folder(const std::string& folder);

// A new file with a hidden temporary name in a given folder. It is removed
// when its holder goes away, unless it was renamed into place.
class StagedFile {
 public:
  // Creates "<folder>/.vantle-update-XXXXXX" (mode 0600 until `finish`).
  // Fails with a text naming the folder.
  static Result<StagedFile> create(const std::string& folder);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  // REQUIRES: not finished.
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }

  // Gives the file `mode`, makes its bytes durable and closes it.
  Result<Unit> finish(mode_t mode);
  // Renames the file over `target` (in the same folder) and syncs the folder.
  // REQUIRES: finished. After success the file is no longer this holder's.
  Result<Unit> rename_over(const std::string& target);

 private:
  StagedFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  void remove();

  std::string path_;  // empty once renamed into place
  UniqueFd fd_;
};

}  // namespace vantle
