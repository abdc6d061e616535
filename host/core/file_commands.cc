/*
 * Lets the page read only files the user handed over in this run. pick_files records each path the
 * dialog returns in a ChosenFiles set guarded by a mutex. read_file_bytes checks the exact path
 * string against that set before read_whole_file opens it. Reading is done in 64 KiB chunks until
 * end of file, so files without a known size are read too.
 */
#include "core/file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/os_error.h"

namespace vantle {

void ChosenFiles::add(const std::string& path) {
  std::lock_guard lock(mutex_);
  paths_.insert(path);
}

bool ChosenFiles::contains(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return paths_.count(path) > 0;
}

std::vector<std::string> pick_files(FileDialog& dialog, ChosenFiles& chosen) {
  std::vector<std::string> paths = dialog.pick_files(kPickFilesTitle);
  for (const auto& path : paths) chosen.add(path);
  return paths;
}

Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return os_error(errno);
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  // The size from fstat only presizes the buffer. A failed fstat, or a file that is not regular,
  // still reads normally.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[1 << 16];
  while (true) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A read interrupted by a signal is tried again and does not count as a failure.
      if (errno == EINTR) continue;
      // errno is saved before close, because close may overwrite it.
      int error = errno;
      ::close(fd);
      return os_error(error);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  ::close(fd);
  return bytes;
}

Result<std::vector<std::uint8_t>> read_file_bytes(const ReadFileBytesArgs& args, const ChosenFiles& chosen) {
  // The match is on the exact string, so another spelling of the same file, such as one with "./"
  // in it, is refused.
  if (!chosen.contains(args.path))
    return Error("cannot read " + args.path + ": only files chosen in the file dialog or dropped on the window can be read");
  return read_whole_file(args.path);
}

}  // namespace vantle
