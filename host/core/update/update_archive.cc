/*
 * Unpacks a gzip-compressed tar into a fresh release folder, accepting only two known regular
 * files. zlib first inflates the whole gzip stream to check its trailer and whatever follows it;
 * libarchive then reads the same descriptor from the restored offset. Each header passes slot_for,
 * which maps it to one of two Slots by exact name, and write_entry streams its data into a new
 * file at that slot's target. The Slots' seen flags catch duplicates and missing files. Files get
 * their final mode only after their bytes are written, and both folders are synced at the end.
 */
#include "core/update/update_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/os_error.h"
#include "core/base/unique_fd.h"
#include "core/update/staged_file.h"

namespace vantle {

namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

// Serves as libarchive's block size, zlib's buffer size and the copy buffer size.
constexpr std::size_t kBufferSize = 64 * 1024;

Error damaged(archive* a) {
  const char* why = archive_error_string(a);
  return Error(std::string("the update archive is damaged: ") + (why ? why : "it cannot be read"));
}

Error not_gzip_tar(const std::string& why) {
  return Error("the update is not a gzip-compressed tar archive: " + why);
}

bool all_zero(const unsigned char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    if (data[i] != 0) return false;
  return true;
}

// libarchive stops at the tar's end marker and does not check the gzip
// trailer, so a cut tail would pass unnoticed. zlib reads the whole stream
// first and checks its length and CRC-32. One stream only; after it may come
// zero bytes (tar writers pad the compressed output to whole blocks), nothing
// else. Leaves the offset of `fd` where it was.
Result<Unit> check_gzip_stream(int fd) {
  // The starting offset is kept so the stream can be read with pread and the descriptor handed
  // back to libarchive unchanged.
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0) return Error("cannot read the update archive: " + os_error_text(errno));
  z_stream z{};
  // 16 + MAX_WBITS makes zlib expect a gzip header and trailer, not a zlib or raw stream.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Error("cannot read the update archive: out of memory");
  // inflateEnd runs on every return from here on.
  std::unique_ptr<z_stream, int (*)(z_stream*)> end(&z, &inflateEnd);
  std::vector<unsigned char> in(kBufferSize), out(kBufferSize);
  off_t at = start;
  int status = Z_OK;
  for (;;) {
    const ssize_t n = ::pread(fd, in.data(), in.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error("cannot read the update archive: " + os_error_text(errno));
    }
    // The first chunk must start with the gzip magic bytes 1f 8b. An empty file gives n = 0 and is
    // refused here.
    if (at == start && (n < 2 || in[0] != 0x1f || in[1] != 0x8b)) return not_gzip_tar("it is not compressed with gzip");
    if (n == 0) break;
    at += n;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    // Until this input is used up and zlib has nothing more to give out.
    while (status != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0)) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      status = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR means no progress was possible with this input, so the next chunk is read.
      if (status == Z_BUF_ERROR) break;  // needs more input
      if (status != Z_OK && status != Z_STREAM_END)
        return Error(std::string("the update archive is damaged: ") + (z.msg ? z.msg : "its gzip stream is invalid"));
    }
    // After Z_STREAM_END, the rest of this chunk and every later chunk must be zero bytes; a
    // second gzip member also fails here.
    if (status == Z_STREAM_END && !all_zero(z.next_in, z.avail_in))
      return Error("the update archive is damaged: data follows its end");
  }
  // End of file before Z_STREAM_END means the stream or its trailer was cut short.
  if (status != Z_STREAM_END) return Error("the update archive is damaged: it ends early");
  if (::lseek(fd, start, SEEK_SET) != start) return Error("cannot read the update archive: " + os_error_text(errno));
  return Unit{};
}

// An entry name as it may appear in an error text: printable, and short.
std::string shown(std::string_view name) {
  std::string text;
  // Bytes below 0x20 and DEL become '?', so "a\nb" shows as "a?b". Only the first 200 bytes are
  // kept.
  for (char c : name.substr(0, 200)) text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (name.size() > 200) text += "...";
  return "\"" + text + "\"";
}

bool has_parent_step(std::string_view path) {
  // Checks each slash-separated step. "web-extension/../vantle" has the step ".." and is caught;
  // "a..b" and "./vantle" are not.
  while (!path.empty()) {
    auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

// The place of one known entry in the release folder.
struct Slot {
  // Points into the kArchive constants, which last for the whole program.
  std::string_view name;
  std::string target;
  mode_t mode;
  // Open only while write_entry copies data to the target.
  UniqueFd file{};
  // Set once an entry for this slot starts being written, so a second entry with the same name is
  // refused.
  bool seen = false;
};

// Checks one entry's header; answers the slot its bytes go to.
Result<Slot*> slot_for(archive_entry* entry, std::array<Slot, 2>& slots, std::uint64_t limit) {
  const char* raw = archive_entry_pathname(entry);
  if (!raw || !*raw) return Error("the update archive holds an entry without a readable name");
  const std::string_view name(raw);
  const std::string what = "the update archive's entry " + shown(name);
  // The absolute and ".." checks come before the name lookup, so the error names the real problem
  // rather than an unknown name.
  if (name.front() == '/') return Error(what + " is an absolute path");
  if (has_parent_step(name)) return Error(what + " leaves its folder (\"..\")");
  // The link checks come before the type check, so links are reported as links.
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
    return Error(what + " is a link");
  if (archive_entry_filetype(entry) != AE_IFREG) return Error(what + " is not a regular file");
  Slot* slot = nullptr;
  // Exact match only: "./vantle" does not match "vantle".
  for (auto& s : slots)
    if (s.name == name) slot = &s;
  if (!slot) return Error(what + " is not part of vantle");
  if (slot->seen) return Error("the update archive holds " + shown(name) + " twice");
  // A header with no size or a negative size is refused, as is one over the limit.
  if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0 ||
      static_cast<std::uint64_t>(archive_entry_size(entry)) > limit)
    return Error(what + " is larger than the limit of " + std::to_string(limit) + " bytes");
  return slot;
}

// Copies the current entry's bytes into the slot's new file and makes them durable.
Result<Unit> write_entry(archive* a, Slot& slot, std::uint64_t limit, std::vector<std::uint8_t>& buffer) {
  // Marked as seen before the open, so the name counts as present once any write is tried.
  slot.seen = true;
  // O_EXCL refuses a file already at the target, so the release folder must be empty. The mode
  // stays 0600 until the end.
  slot.file = UniqueFd(::open(slot.target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!slot.file.valid()) return Error("cannot write " + slot.target + ": " + os_error_text(errno));
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n < 0) return damaged(a);
    if (n == 0) break;
    total += static_cast<std::uint64_t>(n);
    // The running total is checked against the limit, so data beyond the limit is refused even
    // when the header passed.
    if (total > limit)
      return Error("the update archive's entry " + shown(slot.name) + " is larger than its header says");
    auto written = write_all(slot.file.get(), buffer.data(), static_cast<std::size_t>(n));
    if (!written.ok()) return Error("cannot write " + slot.target + ": " + written.error().message());
  }
  // Mode last, so that a file is never executable while it is being written.
  if (::fchmod(slot.file.get(), slot.mode) != 0 || ::fsync(slot.file.get()) != 0 || ::close(slot.file.release()) != 0)
    return Error("cannot write " + slot.target + ": " + os_error_text(errno));
  return Unit{};
}

}  // namespace

Result<Unit> unpack_update_archive(int archive_fd, const std::string& folder, const ReleaseModes& modes,
                                   std::uint64_t entry_limit, const std::function<void()>& after_entry) {
  // Checked before anything is made in `folder`, so a bad stream leaves the folder untouched.
  auto whole = check_gzip_stream(archive_fd);
  if (!whole.ok()) return whole.error();
  // folder_of gives "web-extension", the folder part of the extension's path. mkdir fails if that
  // folder already exists.
  const std::string extension_dir = folder + "/" + folder_of(std::string(kArchiveExtension));
  if (::mkdir(extension_dir.c_str(), 0755) != 0)
    return Error("cannot make the folder " + extension_dir + ": " + os_error_text(errno));

  std::array<Slot, 2> slots{
      Slot{kArchiveExecutable, folder + "/" + std::string(kArchiveExecutable), modes.executable, UniqueFd(), false},
      Slot{kArchiveExtension, folder + "/" + std::string(kArchiveExtension), modes.extension, UniqueFd(), false}};
  ArchivePtr reader(archive_read_new());
  if (!reader) return Error("cannot read the update archive: out of memory");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  // The reader starts at the descriptor's current offset, which check_gzip_stream left unchanged.
  if (archive_read_open_fd(reader.get(), archive_fd, kBufferSize) != ARCHIVE_OK)
    return not_gzip_tar(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "unknown form");

  std::vector<std::uint8_t> buffer(kBufferSize);
  for (bool first = true;; first = false) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      // Failing at the first header means the data was valid gzip but not tar, such as gzip of
      // random bytes. Later failures are reported as damage.
      if (first)
        return not_gzip_tar(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "unknown form");
      return damaged(reader.get());
    }
    auto slot = slot_for(entry, slots, entry_limit);
    if (!slot.ok()) return slot.error();
    auto written = write_entry(reader.get(), *slot.value(), entry_limit, buffer);
    if (!written.ok()) return written.error();
    // Runs after each file is fully written, synced and closed.
    if (after_entry) after_entry();
  }
  // Reaching the tar end marker is not enough: each of the two slots must have been written.
  for (const auto& slot : slots)
    if (!slot.seen) return Error("the update archive holds no " + shown(slot.name));
  // The extension folder is synced before the release folder that holds it.
  sync_folder(extension_dir);
  sync_folder(folder);
  return Unit{};
}

}  // namespace vantle
