/*
 * Checks a signed update manifest for a newer version and installs it by replacing the running
 * executable in place. check fetches and parses the manifest for this target and compares
 * versions. It records each newer offer in pending_ under a fresh numeric id. download_and_install
 * takes one of those ids, marks an install as running under mutex_, and calls install outside the
 * lock. install prepares the signature verifier and a temporary file beside the executable,
 * streams the download into both, then checks the length and the signature before renaming the
 * file over the executable.
 */
#include "core/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "core/minisign.h"
#include "core/os_error.h"
#include "core/unique_fd.h"
#include "core/update_manifest.h"

namespace vantle {

namespace {

// Size cap handed to fetch_text for the manifest: 1 << 20 bytes.
constexpr std::size_t kManifestLimit = 1 << 20;

// Prefix shared by every install failure, so the page sees one wording whichever step failed.
Error not_installed(const std::string& why) { return Error("The update was not installed: " + why); }

// Folder part of a path: "/usr/bin/app" gives "/usr/bin", a bare "app" gives ".", and "/app" gives
// "/" rather than an empty string.
std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Result<Unit> write_all(int fd, const std::uint8_t* data, std::size_t size) {
  // write may take fewer bytes than asked, so the loop advances past what was taken; 10 bytes with
  // 4 written leaves 6 for the next pass. A write interrupted by a signal is retried.
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_error(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Unit{};
}

// A temporary file beside the executable, removed unless it was renamed into place.
class TempFile {
 public:
  static Result<TempFile> create(const std::string& folder) {
    // mkostemp replaces the trailing X characters in place, so the name must be a writable string.
    // The file sits in the executable's own folder so the later rename stays within one file
    // system.
    std::string path = folder + "/.vantle-update-XXXXXX";
    int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return Error("cannot write beside the application in " + folder + ": " + os_error_text(errno));
    return TempFile(std::move(path), UniqueFd(fd));
  }
  // The moved-from object gets an empty path, so only the new owner unlinks the file.
  TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::move(other.fd_)) { other.path_.clear(); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // An empty path means the file was renamed into place or moved away; otherwise the partial
  // download is deleted.
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // Makes the file durable with `mode`, then renames it over `target`.
  Result<Unit> commit_over(const std::string& target, mode_t mode) {
    // Permissions are set and data flushed before the rename, so the replacement never appears
    // with missing bytes or without its mode.
    if (::fchmod(fd_.get(), mode) != 0 || ::fsync(fd_.get()) != 0) return os_error(errno);
    fd_.reset();
    if (::rename(path_.c_str(), target.c_str()) != 0) return os_error(errno);
    // After a successful rename the temporary name is gone, so the destructor must skip it; if
    // rename fails, path_ stays set and the destructor removes the file.
    path_.clear();
    // The rename itself is durable once the folder is synced.
    UniqueFd folder(::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Failing to open or sync the folder does not fail the commit.
    if (folder.valid()) ::fsync(folder.get());
    return Unit{};
  }

 private:
  TempFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  std::string path_;
  UniqueFd fd_;
};

}  // namespace

Updater::Updater(UpdaterSettings settings, std::string current_version, std::string target, std::string executable,
                 HttpClient& http)
    : settings_(std::move(settings)),
      current_version_(std::move(current_version)),
      target_(std::move(target)),
      executable_(std::move(executable)),
      http_(http) {}

Result<std::optional<nlohmann::json>> Updater::check() {
  // An empty key turns updates off before any network traffic.
  if (settings_.pubkey.empty()) return Error("updates are off in this build: no update public key is configured");
  auto text = http_.fetch_text(settings_.endpoint, kManifestLimit);
  if (!text.ok()) return text.error();
  auto manifest = parse_update_manifest(text.value(), target_);
  if (!manifest.ok()) return manifest.error();
  auto current = SemanticVersion::parse(current_version_);
  if (!current.ok()) return current.error();
  auto offered = SemanticVersion::parse(manifest->version);
  if (!offered.ok()) return offered.error();
  // An offer equal to or older than the running version yields an empty optional, not an error.
  if (compare(offered.value(), current.value()) <= 0) return std::optional<nlohmann::json>();

  std::lock_guard lock(mutex_);
  // Ids come from a counter under the mutex, so overlapping checks still get distinct ids; the
  // page passes this rid back to download_and_install.
  const std::uint64_t rid = next_rid_++;
  pending_[rid] = {manifest->version, manifest->url, manifest->signature};
  nlohmann::json update = {
      {"rid", rid},
      {"currentVersion", current_version_},
      {"version", manifest->version},
      {"date", manifest->pub_date ? nlohmann::json(*manifest->pub_date) : nlohmann::json(nullptr)},
      {"body", manifest->notes},
      {"rawJson", manifest->raw},
  };
  return std::optional<nlohmann::json>(std::move(update));
}

Result<Unit> Updater::download_and_install(std::uint64_t rid, const OnMessage& on_message) {
  // Copied out under the lock so install works on its own copy while the lock is released.
  Pending update;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(rid);
    if (found == pending_.end()) return Error("This update is no longer known; check for updates again");
    // Only one install at a time; a second call fails at once instead of waiting.
    if (installing_) return Error("An update is already being installed");
    installing_ = true;
    update = found->second;
  }
  // Runs without the lock so check can proceed during a long download.
  auto done = install(update, on_message);
  std::lock_guard lock(mutex_);
  installing_ = false;
  // After a success every recorded offer is dropped, so old ids fail with "no longer known"; after
  // a failure they stay and the same rid can be retried.
  if (done.ok()) pending_.clear();
  return done;
}

// Key, signature and verifier are all prepared before any byte is fetched, so a malformed
// signature fails without downloading.
Result<Unit> Updater::install(const Pending& update, const OnMessage& on_message) {
  // Everything that can be checked before the download is checked first.
  auto key = minisign::parse_public_key_base64(settings_.pubkey);
  if (!key.ok()) return not_installed(key.error().message());
  auto signature = minisign::parse_signature_base64(update.signature);
  if (!signature.ok()) return not_installed(signature.error().message());
  auto verifier = minisign::Verifier::create(key.value(), signature.value());
  if (!verifier.ok()) return not_installed(verifier.error().message());
  struct stat current {};
  if (::stat(executable_.c_str(), &current) != 0)
    return not_installed("cannot find the application at " + executable_ + ": " + os_error_text(errno));
  // Created before the download so an unwritable folder is reported first; every return before
  // commit_over succeeds removes the file.
  auto temp = TempFile::create(folder_of(executable_));
  if (!temp.ok()) return not_installed(temp.error().message());

  std::optional<std::uint64_t> expected;
  std::uint64_t received = 0;
  auto downloaded = http_.download(
      update.url,
      [&](std::optional<std::uint64_t> length) {
        // The announced length, if any, is kept for the final check; contentLength is left out of
        // "Started" when it is unknown.
        expected = length;
        nlohmann::json data = nlohmann::json::object();
        if (length) data["contentLength"] = *length;
        on_message({{"event", "Started"}, {"data", data}});
      },
      [&](const std::uint8_t* data, std::size_t size) -> Result<Unit> {
        // Each chunk goes both to disk and into the verifier, so the signature covers exactly the
        // bytes written.
        auto written = write_all(temp->fd(), data, size);
        if (!written.ok()) return Error("cannot write the download: " + written.error().message());
        verifier->update(data, size);
        received += size;
        on_message({{"event", "Progress"}, {"data", {{"chunkLength", size}}}});
        return Unit{};
      });
  if (!downloaded.ok()) return not_installed(downloaded.error().message());
  // The length check applies only when the server announced one.
  if (expected && received != *expected)
    return not_installed("the download ended early (" + std::to_string(received) + " of " +
                         std::to_string(*expected) + " bytes)");
  on_message({{"event", "Finished"}});

  auto verified = verifier->finish();
  if (!verified.ok()) return not_installed(verified.error().message());
  // Keeps every permission bit of the old file and adds owner execute: 0644 becomes 0744, 0755
  // stays 0755.
  auto placed = temp->commit_over(executable_, (current.st_mode & 07777) | S_IXUSR);
  if (!placed.ok()) return not_installed("cannot replace " + executable_ + ": " + placed.error().message());
  return Unit{};
}

}  // namespace vantle
