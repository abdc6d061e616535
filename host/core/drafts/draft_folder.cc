/*
 * Keeps each owner's drafts as one file per id under root_, in a folder named by a hash of the
 * owner. write goes through a 0600 temporary file that is flushed and renamed over the target, so
 * a draft is replaced whole; list clears leftover temporaries and reads up to kMaxDrafts drafts in
 * sorted id order; remove unlinks one. Folders are created only by write, so list and remove for
 * an owner who never wrote see an empty list and succeed.
 */
#include "core/drafts/draft_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "core/base/os_error.h"
#include "core/base/unique_fd.h"

namespace vantle {

namespace {

// A draft is stored as id + ".json"; since ids cannot contain '.', no draft file begins with a
// dot.
constexpr std::string_view kSuffix = ".json";
// Temporary names are "." + id + ".tmp-" + six mkstemp characters; list uses the leading dot plus
// this marker to find leftovers.
constexpr std::string_view kTempMarker = ".tmp-";

Error failed(const std::string& what, int error_number) {
  return Error("cannot " + what + ": " + os_error_text(error_number));
}

// Makes `path` a folder only its owner reaches: created with mode 0700, or
// an existing one checked (a real folder of this user, not a link) and
// narrowed to 0700.
Result<Unit> private_folder(const std::string& path) {
  // EEXIST is accepted here, and whatever already has the name is then checked by lstat.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return failed("create the folder " + path, errno);
  struct stat info {};
  // lstat does not follow links, so a link to a folder fails the S_ISDIR test below.
  if (::lstat(path.c_str(), &info) != 0) return failed("read the folder " + path, errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return Error("the drafts folder " + path + " is not a folder of this user");
  // chmod is called only when the mode bits differ from 0700.
  if ((info.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
    return failed("restrict the folder " + path, errno);
  return Unit{};
}


// The whole file; an error when it is not a regular file or is larger than
// a draft may be.
Result<std::string> read_small_file(int folder, const std::string& name) {
  // openat relative to the listed folder; O_NOFOLLOW makes a link named like a draft fail to open.
  UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) return os_error(errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return os_error(errno);
  if (!S_ISREG(info.st_mode)) return Error("not a file");
  // The size is checked before the buffer is allocated.
  if (static_cast<std::size_t>(info.st_size) > kMaxDraftBytes) return Error("too large");
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::read(fd.get(), text.data() + done, text.size() - done);
    // Interrupted reads are retried; a 0 ends early if the file shrank, and the resize below trims
    // the unread tail.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return os_error(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return text;
}

}  // namespace

bool is_draft_id(const std::string& id) {
  // "note_1-a" passes; "../x" and "a.b" fail, so an id can never name another path or a temporary
  // file.
  if (id.empty() || id.size() > kMaxDraftIdLength) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string draft_owner_folder(const DraftOwner& owner) {
  // Each part is preceded by its length, so that no two owners give one text.
  std::string key;
  for (const std::string* part : {&owner.environment, &owner.server, &owner.user})
    key += std::to_string(part->size()) + ":" + *part + "\n";
  unsigned char hash[32];
  // libsodium's generic hash with a 32-byte output and no key; the folder name is its 64 lowercase
  // hex digits.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : hash) {
    // High half first: byte 0x3f gives "3f".
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

Result<std::string> DraftFolder::owner_folder(const DraftOwner& owner, bool create) const {
  const std::string path = root_ + "/" + draft_owner_folder(owner);
  // Without create the path is returned whether or not it exists.
  if (!create) return path;
  // The root first, since creating the owner folder needs its parent.
  if (auto made = private_folder(root_); !made.ok()) return made.error();
  if (auto made = private_folder(path); !made.ok()) return made.error();
  return path;
}

Result<Unit> DraftFolder::write(const DraftOwner& owner, const std::string& id, const std::string& text) const {
  if (!is_draft_id(id)) return Error("the draft's record id is not valid");
  // Both limits are checked before anything is created on disk.
  if (text.size() > kMaxDraftBytes) return Error("the draft is larger than 1 MiB");
  auto folder = owner_folder(owner, /*create=*/true);
  if (!folder.ok()) return folder.error();
  const std::string target = folder.value() + "/" + id + std::string(kSuffix);

  // mkstemp creates the file with mode 0600; the rename keeps it.
  std::string temporary = folder.value() + "/." + id + std::string(kTempMarker) + "XXXXXX";
  // mkstemp fills in the XXXXXX inside temporary, so it holds the real name afterwards for unlink
  // and rename.
  UniqueFd fd(::mkstemp(temporary.data()));
  if (!fd.valid()) return failed("write the draft", errno);
  // Every failure after creation removes the temporary file first, so a failed write leaves
  // nothing behind.
  auto fail = [&temporary](const std::string& what, int error_number) {
    ::unlink(temporary.c_str());
    return failed(what + " the draft", error_number);
  };
  if (::fchmod(fd.get(), 0600) != 0) return fail("restrict", errno);
  if (auto written = write_all(fd.get(), text.data(), text.size()); !written.ok()) {
    ::unlink(temporary.c_str());
    return Error("cannot write the draft: " + written.error().message());
  }
  // The data is flushed before the rename, so the draft's name never points at content not yet
  // written.
  if (::fsync(fd.get()) != 0) return fail("flush", errno);
  fd.reset();
  // rename replaces an existing target in one step, so a reader sees either the old draft or the
  // new one.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("rename", errno);
  // Flushes the folder so the rename itself lasts; a failure here does not fail the write.
  UniqueFd dir(::open(folder.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return Unit{};
}

Result<std::vector<StoredDraft>> DraftFolder::list(const DraftOwner& owner) const {
  auto folder = owner_folder(owner, /*create=*/false);
  if (!folder.ok()) return folder.error();
  UniqueFd dir_fd(::open(folder.value().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
  if (!dir_fd.valid()) {
    // A missing owner folder means no drafts: an empty list, not an error.
    if (errno == ENOENT) return std::vector<StoredDraft>{};
    return failed("read the drafts folder", errno);
  }
  // fdopendir takes the descriptor it is given; the listing keeps its own.
  const int listed = ::dup(dir_fd.get());
  // closedir closes listed, while dir_fd stays open for openat and unlinkat below.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(listed < 0 ? nullptr : ::fdopendir(listed), ::closedir);
  if (!dir) {
    const int error_number = errno;
    // fdopendir did not take the descriptor when it failed, so it is closed here.
    if (listed >= 0) ::close(listed);
    return failed("read the drafts folder", error_number);
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name.starts_with(".") && name.find(kTempMarker) != std::string::npos) {
      // Left by a write that a kill interrupted.
      ::unlinkat(dir_fd.get(), name.c_str(), 0);
      continue;
    }
    // Only names ending in ".json" whose stem is a valid id count; a file named ".json" gives an
    // empty id and is skipped.
    if (!name.ends_with(kSuffix)) continue;
    const std::string id = name.substr(0, name.size() - kSuffix.size());
    if (is_draft_id(id)) names.push_back(id);
  }
  // Sorting fixes the order and decides which kMaxDrafts are returned when more exist.
  std::sort(names.begin(), names.end());
  std::vector<StoredDraft> drafts;
  for (const auto& id : names) {
    if (drafts.size() == kMaxDrafts) break;
    auto text = read_small_file(dir_fd.get(), id + std::string(kSuffix));
    // Unreadable, oversized or non-regular entries are skipped and do not count toward kMaxDrafts.
    if (text.ok()) drafts.push_back({id, std::move(text).value()});
  }
  return drafts;
}

Result<Unit> DraftFolder::remove(const DraftOwner& owner, const std::string& id) const {
  if (!is_draft_id(id)) return Error("the draft's record id is not valid");
  auto folder = owner_folder(owner, /*create=*/false);
  if (!folder.ok()) return folder.error();
  const std::string target = folder.value() + "/" + id + std::string(kSuffix);
  // ENOENT counts as success: removing an absent draft, or one for an owner with no folder,
  // answers OK.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) return failed("remove the draft", errno);
  return Unit{};
}

}  // namespace vantle
