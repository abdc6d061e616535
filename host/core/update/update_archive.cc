#include "core/update/update_archive.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/os_error.h"
#include "core/update/staged_file.h"

namespace vantle {

namespace {

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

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
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (start < 0) return Error("cannot read the update archive: " + os_error_text(errno));
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Error("cannot read the update archive: out of memory");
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
      if (status == Z_BUF_ERROR) break;  // needs more input
      if (status != Z_OK && status != Z_STREAM_END)
        return Error(std::string("the update archive is damaged: ") + (z.msg ? z.msg : "its gzip stream is invalid"));
    }
    if (status == Z_STREAM_END && !all_zero(z.next_in, z.avail_in))
      return Error("the update archive is damaged: data follows its end");
  }
  if (status != Z_STREAM_END) return Error("the update archive is damaged: it ends early");
  if (::lseek(fd, start, SEEK_SET) != start) return Error("cannot read the update archive: " + os_error_text(errno));
  return Unit{};
}

// An entry name as it may appear in an error text: printable, and short.
std::string shown(std::string_view name) {
  std::string text;
  for (char c : name.substr(0, 200)) text += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (name.size() > 200) text += "...";
  return "\"" + text + "\"";
}

bool has_parent_step(std::string_view path) {
  while (!path.empty()) {
    auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return false;
}

// The place of one known entry in the installed program.
struct Slot {
  std::string_view name;
  std::string target;
  std::optional<StagedFile> staged;
};

// Checks one entry's header; answers the slot its bytes go to.
Result<Slot*> slot_for(archive_entry* entry, std::array<Slot, 2>& slots, std::uint64_t limit) {
  const char* raw = archive_entry_pathname(entry);
  if (!raw || !*raw) return Error("the update archive holds an entry without a readable name");
  const std::string_view name(raw);
  const std::string what = "the update archive's entry " + shown(name);
  if (name.front() == '/') return Error(what + " is an absolute path");
  if (has_parent_step(name)) return Error(what + " leaves its folder (\"..\")");
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
    return Error(what + " is a link");
  if (archive_entry_filetype(entry) != AE_IFREG) return Error(what + " is not a regular file");
  Slot* slot = nullptr;
  for (auto& s : slots)
    if (s.name == name) slot = &s;
  if (!slot) return Error(what + " is not part of vantle");
  if (slot->staged) return Error("the update archive holds " + shown(name) + " twice");
  if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0 ||
      static_cast<std::uint64_t>(archive_entry_size(entry)) > limit)
    return Error(what + " is larger than the limit of " + std::to_string(limit) + " bytes");
  return slot;
}

// Copies the current entry's bytes into a new file beside `slot.target`.
Result<Unit> stage(archive* a, Slot& slot, std::uint64_t limit, std::vector<std::uint8_t>& buffer) {
  auto file = StagedFile::create(folder_of(slot.target));
  if (!file.ok()) return file.error();
  slot.staged.emplace(std::move(file).value());
  std::uint64_t total = 0;
  for (;;) {
    la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n < 0) return damaged(a);
    if (n == 0) return Unit{};
    total += static_cast<std::uint64_t>(n);
    if (total > limit)
      return Error("the update archive's entry " + shown(slot.name) + " is larger than its header says");
    auto written = write_all(slot.staged->fd(), buffer.data(), static_cast<std::size_t>(n));
    if (!written.ok()) return Error("cannot write " + slot.target + ": " + written.error().message());
  }
}

// The extension's folder, made when an install needs it; removed again when
// the install fails, if this made it.
class ExtensionFolder {
 public:
  static Result<ExtensionFolder> make(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) == 0) return ExtensionFolder(path, true);
    if (errno != EEXIST) return Error("cannot make the folder " + path + ": " + os_error_text(errno));
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return Error(path + " is not a folder");
    return ExtensionFolder(path, false);
  }
  ExtensionFolder(ExtensionFolder&& other) noexcept
      : path_(std::move(other.path_)), remove_(std::exchange(other.remove_, false)) {}
  ExtensionFolder(const ExtensionFolder&) = delete;
  ExtensionFolder& operator=(const ExtensionFolder&) = delete;
  ~ExtensionFolder() {
    if (remove_) ::rmdir(path_.c_str());
  }
  void keep() {
    remove_ = false;
    sync_folder(folder_of(path_));
  }

 private:
  ExtensionFolder(std::string path, bool made) : path_(std::move(path)), remove_(made) {}
  std::string path_;
  bool remove_;
};

mode_t mode_of(const std::string& path, mode_t fallback) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return fallback;
  return info.st_mode & 07777;
}

}  // namespace

Result<Unit> install_update_archive(int archive_fd, const std::string& executable, std::uint64_t entry_limit) {
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return Error("cannot find the application at " + executable + ": " + os_error_text(errno));
  const std::string extension_dir =
      folder_of(executable) + "/" + std::string(folder_of(std::string(kArchiveExtension)));
  const std::string extension = folder_of(executable) + "/" + std::string(kArchiveExtension);
  auto whole = check_gzip_stream(archive_fd);
  if (!whole.ok()) return whole.error();
  auto folder = ExtensionFolder::make(extension_dir);
  if (!folder.ok()) return folder.error();

  // The extension's slot comes first: it is renamed into place first.
  std::array<Slot, 2> slots{Slot{kArchiveExtension, extension, std::nullopt},
                            Slot{kArchiveExecutable, executable, std::nullopt}};
  ArchivePtr reader(archive_read_new());
  if (!reader) return Error("cannot read the update archive: out of memory");
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_fd(reader.get(), archive_fd, kBufferSize) != ARCHIVE_OK)
    return not_gzip_tar(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "unknown form");

  std::vector<std::uint8_t> buffer(kBufferSize);
  for (bool first = true;; first = false) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK) {
      if (first)
        return not_gzip_tar(archive_error_string(reader.get()) ? archive_error_string(reader.get()) : "unknown form");
      return damaged(reader.get());
    }
    auto slot = slot_for(entry, slots, entry_limit);
    if (!slot.ok()) return slot.error();
    auto staged = stage(reader.get(), *slot.value(), entry_limit, buffer);
    if (!staged.ok()) return staged.error();
  }
  for (const auto& slot : slots)
    if (!slot.staged) return Error("the update archive holds no " + shown(slot.name));

  const mode_t executable_mode = (current.st_mode & 07777) | S_IXUSR;
  const mode_t modes[2] = {mode_of(extension, 0755), executable_mode};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto done = slots[i].staged->finish(modes[i]);
    if (!done.ok()) return Error("cannot write " + slots[i].target + ": " + done.error().message());
  }
  folder->keep();
  // The extension first: until the executable follows, the running program
  // is still the old one, and its next start is the new pair.
  for (auto& slot : slots) {
    auto placed = slot.staged->rename_over(slot.target);
    if (!placed.ok()) return Error("cannot replace " + slot.target + ": " + placed.error().message());
  }
  return Unit{};
}

}  // namespace vantle
