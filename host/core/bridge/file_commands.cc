/*
 * Reading is limited to paths the user chose: pick_files adds each dialog result to ChosenFiles,
 * and open_chosen_file refuses any path not recorded there. read_to_end reads a whole descriptor.
 * read_file_range copies a checked slice of a file into an anonymous memory file. file_commands
 * registers the three worker commands that answer open files.
 */
#include "core/bridge/file_commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "core/base/os_error.h"
#include "core/bridge/command_table.h"

namespace vantle {

// The path set is guarded by a mutex because the commands run on worker threads.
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

Result<OpenedFile> open_chosen_file(const ReadFileBytesArgs& args, const ChosenFiles& chosen) {
  // Membership is an exact string match, so another spelling of the same file is refused.
  if (!chosen.contains(args.path))
    return Error("cannot read " + args.path +
                 ": only files chosen in the file dialog or dropped on the window can be read");
  UniqueFd fd(::open(args.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return os_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  // A folder opens but cannot be read; say so here rather than at the reader.
  if (S_ISDIR(info.st_mode)) return os_error(EISDIR);
  // `regular` is true only for regular files, so devices and pipes are flagged as not re-readable.
  return OpenedFile{std::move(fd), S_ISREG(info.st_mode)};
}

namespace {

// One read(2) that retries when interrupted; -1 with errno set on failure.
ssize_t read_some(int fd, std::uint8_t* into, std::size_t size) {
  // Only EINTR is retried; any other failure, and any count including a short one, goes back to
  // the caller.
  while (true) {
    ssize_t n = ::read(fd, into, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

Result<std::vector<std::uint8_t>> read_to_end(int fd) {
  // Regular files are read straight into a buffer of their size; the buffer
  // grows only when more arrives (a file that grew, a pipe).
  struct stat info {};
  // If fstat fails or the descriptor is not a regular file, the buffer starts empty and grows as
  // data arrives.
  const bool sized = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  std::vector<std::uint8_t> bytes(sized ? static_cast<std::size_t>(info.st_size) : 0);
  std::size_t filled = 0;
  while (true) {
    if (filled < bytes.size()) {
      ssize_t n = read_some(fd, bytes.data() + filled, bytes.size() - filled);
      if (n < 0) return os_error(errno);
      // A read of zero ends the loop even before the sized buffer is full (a file that shrank);
      // the final resize trims the unused tail.
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
      continue;
    }
    std::uint8_t chunk[1 << 16];
    ssize_t n = read_some(fd, chunk, sizeof chunk);
    if (n < 0) return os_error(errno);
    if (n == 0) break;
    // The buffer at least doubles. Traced on a pipe: the first chunk of 100 bytes gives max(0,
    // 100) = 100, and the next chunk of 50 gives max(200, 150) = 200, with 150 filled.
    bytes.resize(std::max(bytes.size() * 2, filled + static_cast<std::size_t>(n)));
    std::copy(chunk, chunk + n, bytes.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  return bytes;
}

Result<std::vector<std::uint8_t>> read_file_bytes(const ReadFileBytesArgs& args, const ChosenFiles& chosen) {
  auto file = open_chosen_file(args, chosen);
  if (!file.ok()) return file.error();
  // The opened descriptor is closed when `file` goes out of scope, once the bytes have been read.
  return read_to_end(file->fd.get());
}

namespace {

// Whole byte counts up to 2^53 (the largest every page number holds exactly).
bool whole_bytes(double value) {
  return std::isfinite(value) && value >= 0 && value <= 9007199254740992.0 && std::floor(value) == value;
}

}  // namespace

Result<OpenedFile> read_file_range(const ReadFileRangeArgs& args, const ChosenFiles& chosen) {
  // Both checks run before the file is opened, so bad numbers never touch the file system.
  if (!whole_bytes(args.offset))
    return Error("cannot read " + args.path + ": the offset must be a whole number of bytes from 0");
  if (!whole_bytes(args.length) || args.length > static_cast<double>(kMaxRangeBytes))
    return Error("cannot read " + args.path + ": the length must be a whole number of bytes from 0 to " +
                 std::to_string(kMaxRangeBytes) + " (16 MiB)");
  auto file = open_chosen_file({args.path}, chosen);
  if (!file.ok()) return file.error();
  // The slice goes into an anonymous memory file, so it can be handed on as a descriptor like a
  // real file.
  UniqueFd range(::memfd_create("vantle-file-range", MFD_CLOEXEC));
  if (!range.valid()) return os_error(errno);
  auto offset = static_cast<std::uint64_t>(args.offset);
  auto left = static_cast<std::size_t>(args.length);
  constexpr std::size_t kBuffer = std::size_t{1} << 20;
  // A length of 0 still gets a one-byte buffer, so the allocation is never of size zero; the loop
  // then does not run, and an empty file is answered. A 3 MiB length uses a 1 MiB buffer in three
  // reads.
  const std::size_t capacity = std::clamp<std::size_t>(left, 1, kBuffer);
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
  while (left > 0) {
    // pread reads at an explicit offset and leaves the source descriptor's position alone.
    ssize_t n = ::pread(file->fd.get(), buffer.get(), std::min(capacity, left), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    // A range that runs past the end of the file yields only the bytes that exist, with no error.
    if (n == 0) break;  // the end of the file
    auto written = write_all(range.get(), buffer.get(), static_cast<std::size_t>(n));
    if (!written.ok()) return written.error();
    offset += static_cast<std::uint64_t>(n);
    left -= static_cast<std::size_t>(n);
  }
  // The memory file is rewound so that whoever receives it reads from the start; it is marked
  // regular because it can be read again.
  if (::lseek(range.get(), 0, SEEK_SET) != 0) return os_error(errno);
  return OpenedFile{std::move(range), true};
}

namespace {

// Records each picked path in `chosen`, so read_file_bytes and read_file_range will accept it
// later.
Result<Answer> pick_files_command(const NoArgs&, Services& s) {
  return Answer::of(pick_files(*s.dialog, *s.chosen));
}

Result<Answer> read_file_bytes_command(const ReadFileBytesArgs& args, Services& s) {
  // Only opened here: the bridge hands the open file to the page, or reads it
  // when the page cannot take files.
  auto file = open_chosen_file(args, *s.chosen);
  if (!file.ok()) return file.error();
  return Answer::of_file(std::move(file).value());
}

// Validation and copying happen in read_file_range; this adapter only wraps its result as a file
// answer.
Result<Answer> read_file_range_command(const ReadFileRangeArgs& args, Services& s) {
  auto range = read_file_range(args, *s.chosen);
  if (!range.ok()) return range.error();
  return Answer::of_file(std::move(range).value());
}

}  // namespace

// Only pick_files is marked with_panel, so it is refused while another panel of the window is
// open; the two reads are not.
std::vector<Command> file_commands() {
  return {
      with_panel(command<NoArgs>("pick_files", RunsOn::kWorker, pick_files_command)),
      command<ReadFileBytesArgs>("read_file_bytes", RunsOn::kWorker, read_file_bytes_command),
      command<ReadFileRangeArgs>("read_file_range", RunsOn::kWorker, read_file_range_command),
  };
}

}  // namespace vantle
