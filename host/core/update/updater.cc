#include "core/update/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/base/os_error.h"
#include "core/update/install_layout.h"
#include "core/update/minisign.h"
#include "core/update/staged_file.h"
#include "core/update/update_manifest.h"

namespace vantle {

namespace {

// The largest download taken: both files of an archive at their limit, and room for the tar and gzip framing.
constexpr std::uint64_t kDownloadLimit = 2 * kArchiveEntryLimit + (std::uint64_t{1} << 20);

constexpr std::size_t kManifestLimit = 1 << 20;

Error not_installed(const std::string& why) {
  return Error("The update was not installed: " + why);
}

// An archive signed for another version or target must not install under
// this entry: a feed could otherwise serve an old signed release as a new one.
Error refused() {
  return Error("Update refused: the signature does not match this release");
}

// The largest system package taken.
constexpr std::uint64_t kPackageLimit = std::uint64_t{512} << 20;

}  // namespace

bool install_is_managed(const InstallLayout& layout) {
  const std::string marker = layout.folder + "/" + kPackageMarker;
  if (::access(marker.c_str(), F_OK) == 0) return true;
  return ::access(layout.folder.c_str(), W_OK) != 0;
}

Updater::Updater(UpdaterSettings settings, std::string current_version, std::string target,
                 const std::string& executable, HttpClient& http)
    : settings_(std::move(settings)),
      current_version_(std::move(current_version)),
      target_(std::move(target)),
      layout_(locate_install(executable)),
      managed_(install_is_managed(layout_)),
      http_(http) {}

Result<std::optional<nlohmann::json>> Updater::check() {
  if (settings_.pubkey.empty()) return Error("updates are off in this build: no update public key is configured");
  auto text = http_.fetch_text(settings_.endpoint, kManifestLimit);
  if (!text.ok()) return text.error();
  auto manifest = parse_update_manifest(text.value(), target_);
  if (!manifest.ok()) return manifest.error();
  auto current = SemanticVersion::parse(current_version_);
  if (!current.ok()) return current.error();
  auto offered = SemanticVersion::parse(manifest->version);
  if (!offered.ok()) return offered.error();
  if (compare(offered.value(), current.value()) <= 0) return std::optional<nlohmann::json>();

  std::lock_guard lock(mutex_);
  const std::uint64_t rid = next_rid_++;
  pending_[rid] = {manifest->version, manifest->url, manifest->signature, manifest->package};
  nlohmann::json update = {
      {"rid", rid},
      {"currentVersion", current_version_},
      {"version", manifest->version},
      {"date", manifest->pub_date ? nlohmann::json(*manifest->pub_date) : nlohmann::json(nullptr)},
      {"body", manifest->notes},
      {"rawJson", manifest->raw},
      {"installKind", managed_ ? "package" : "self"},
      {"package", manifest->package.has_value()},
  };
  return std::optional<nlohmann::json>(std::move(update));
}

Result<Unit> Updater::download_and_install(std::uint64_t rid, const OnMessage& on_message) {
  Pending update;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(rid);
    if (found == pending_.end()) return Error("This update is no longer known; check for updates again");
    // The package manager owns these files; replacing them would fight it.
    if (managed_) return Error("Updates come from your system's package manager");
    if (installing_) return Error("An update is already being installed");
    installing_ = true;
    update = found->second;
  }
  // Cleared however the install ends, an exception included.
  struct Finished {
    Updater& self;
    ~Finished() {
      std::lock_guard lock(self.mutex_);
      self.installing_ = false;
    }
  } finished{*this};
  auto done = install(update, on_message);
  if (done.ok()) {
    std::lock_guard lock(mutex_);
    pending_.clear();
  }
  return done;
}

Result<std::string> Updater::save_package(std::uint64_t rid, const std::string& folder) {
  Pending update;
  {
    std::lock_guard lock(mutex_);
    auto found = pending_.find(rid);
    if (found == pending_.end()) return Error("This update is no longer known; check for updates again");
    update = found->second;
  }
  if (!update.package) return Error("This update comes without a system package");
  return download_package(update, folder);
}

Result<std::string> Updater::download_package(const Pending& update, const std::string& folder) {
  auto not_saved = [](const std::string& why) { return Error("The package was not saved: " + why); };
  if (cancelled_) return not_saved("the application is quitting");
  const auto& package = *update.package;
  // The saved name comes from the feed: a plain file name of a package, never a path.
  const std::string name = url_file_name(package.url);
  if (name.size() < 5 || name.substr(name.size() - 4) != ".deb" || name.find('/') != std::string::npos ||
      name[0] == '.')
    return not_saved("the feed names no package file");
  auto verifier = release_verifier(update.version, package.url, package.signature, not_saved);
  if (!verifier.ok()) return verifier.error();
  auto temp = StagedFile::create(folder);
  if (!temp.ok()) return not_saved("cannot write in " + folder + ": " + temp.error().message());
  // A package whose signature fails is removed with its temporary file.
  auto fetched = fetch_signed(
      package.url, temp->fd(), verifier.value(), kPackageLimit, "package", [](std::optional<std::uint64_t>) {},
      [](std::size_t) {});
  if (!fetched.ok()) return not_saved(fetched.error().message());
  auto verified = verifier->finish();
  if (!verified.ok()) return not_saved(verified.error().message());
  const std::string target = folder + "/" + name;
  auto finished = temp->finish(0644);
  if (!finished.ok()) return not_saved(finished.error().message());
  auto kept = temp->rename_over(target);
  if (!kept.ok()) return not_saved(kept.error().message());
  return target;
}

void Updater::cancel() {
  cancelled_ = true;
}

Result<minisign::Verifier> Updater::release_verifier(const std::string& version, const std::string& url,
                                                     const std::string& signature_text,
                                                     const std::function<Error(const std::string&)>& fail) const {
  auto key = minisign::parse_public_key_base64(settings_.pubkey);
  if (!key.ok()) return fail(key.error().message());
  auto signature = minisign::parse_signature_base64(signature_text);
  if (!signature.ok()) return fail(signature.error().message());
  auto verifier = minisign::Verifier::create(key.value(), signature.value());
  if (!verifier.ok()) return fail(verifier.error().message());
  if (!minisign::verify_trusted_comment(key.value(), signature.value()).ok() ||
      signature->trusted_comment != release_trusted_comment(version, target_, url))
    return refused();
  return verifier;
}

Result<Unit> Updater::fetch_signed(const std::string& url, int fd, minisign::Verifier& verifier, std::uint64_t limit,
                                   const std::string& what,
                                   const std::function<void(std::optional<std::uint64_t>)>& on_length,
                                   const std::function<void(std::size_t)>& on_chunk) {
  std::optional<std::uint64_t> expected;
  std::uint64_t received = 0;
  auto downloaded = http_.download(
      url,
      [&](std::optional<std::uint64_t> length) {
        expected = length;
        on_length(length);
      },
      [&](const std::uint8_t* data, std::size_t size) -> Result<Unit> {
        if (cancelled_) return Error("the application is quitting");
        // A feed that sends more than any such file is not filling the disk
        // or memory on our behalf.
        if (received + size > limit)
          return Error("the download is larger than any " + what + " (" + std::to_string(limit >> 20) + " MiB)");
        auto written = write_all(fd, data, size);
        if (!written.ok()) return Error("cannot write the download: " + written.error().message());
        verifier.update(data, size);
        received += size;
        on_chunk(size);
        return Unit{};
      });
  if (!downloaded.ok()) return downloaded.error();
  if (expected && received != *expected)
    return Error("the download ended early (" + std::to_string(received) + " of " + std::to_string(*expected) +
                 " bytes)");
  return Unit{};
}

Result<Unit> Updater::install(const Pending& update, const OnMessage& on_message) {
  if (cancelled_) return not_installed("the application is quitting");
  // Everything that can be checked before the download is checked first;
  // the signed comment names the release, so an old signed release cannot
  // pass as a new one.
  auto verifier = release_verifier(update.version, update.url, update.signature, not_installed);
  if (!verifier.ok()) return verifier.error();
  auto offered = SemanticVersion::parse(update.version);
  auto running = SemanticVersion::parse(current_version_);
  if (!offered.ok() || !running.ok() || compare(offered.value(), running.value()) <= 0) return refused();
  struct stat current {};
  if (::stat(layout_.running.c_str(), &current) != 0)
    return not_installed("cannot find the application at " + layout_.running + ": " + os_error_text(errno));
  // The download waits beside the launcher: the folder is known to be
  // writable once this succeeds, and the file is removed in every case (or,
  // after a kill, at the next start).
  auto temp = StagedFile::create(layout_.folder);
  if (!temp.ok()) return not_installed("cannot write beside the application: " + temp.error().message());

  auto fetched = fetch_signed(
      update.url, temp->fd(), verifier.value(), kDownloadLimit, "update",
      [&](std::optional<std::uint64_t> length) {
        nlohmann::json data = nlohmann::json::object();
        if (length) data["contentLength"] = *length;
        on_message({{"event", "Started"}, {"data", data}});
      },
      [&](std::size_t size) { on_message({{"event", "Progress"}, {"data", {{"chunkLength", size}}}}); });
  if (!fetched.ok()) return not_installed(fetched.error().message());
  on_message({{"event", "Finished"}});

  // Nothing of the archive is looked at before its signature holds.
  auto verified = verifier->finish();
  if (!verified.ok()) return not_installed(verified.error().message());
  if (::lseek(temp->fd(), 0, SEEK_SET) != 0) return not_installed("cannot read the download: " + os_error_text(errno));
  auto installed = install_release(temp->fd(), layout_, update.version);
  if (!installed.ok()) return not_installed(installed.error().message());
  return Unit{};
}

}  // namespace vantle
