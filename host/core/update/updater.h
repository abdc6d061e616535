// The self-updater: looks for a newer release in the update feed, downloads
// its archive, checks the archive's minisign signature against the configured
// key and that its signed comment names the release offered, and only then
// installs it beside the running program (install_layout.h: the executable
// and its web process extension in a release folder, switched to in one step).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/update/http_client.h"
#include "core/update/install_layout.h"
#include "core/update/minisign.h"
#include "core/update/update_manifest.h"
#include "core/update/updater_settings.h"

namespace vantle {

// The file a system package puts beside the executable: its install
// belongs to the package manager, and the program never replaces itself.
inline constexpr const char* kPackageMarker = "installed-by-package";

// Whether the package manager owns the install in `layout`: the package's
// marker is beside the launcher, or the user cannot write the folder.
bool install_is_managed(const InstallLayout& layout);

class Updater {
 public:
  // `executable` is the running program's real path; the installed layout
  // it belongs to (install_layout.h) is what an install switches.
  Updater(UpdaterSettings settings, std::string current_version, std::string target, const std::string& executable,
          HttpClient& http);

  // Fetches the manifest. Answers none when its version is not newer than
  // ours, else the update object the page holds:
  //   {rid, currentVersion, version, date, body, rawJson, installKind, package}
  // `installKind` is "package" when the system's package manager owns this
  // install (install_is_managed) and "self" otherwise; `package` says
  // whether the feed offers the release as a system package.
  // Fails when the feed cannot be read or the manifest has no usable entry.
  // Blocks; any thread.
  Result<std::optional<nlohmann::json>> check();

  // Downloads the update `rid` named by a check, reporting progress through
  // `on_message` ({"event": "Started" | "Progress" | "Finished", "data": {...}}),
  // verifies it and installs it. Installs nothing when anything fails. Before
  // anything is downloaded, the signature's trusted comment must verify and
  // name exactly "vantle <version> <target> <archive file name>" of this
  // entry, and the version be newer than ours; else it fails with "Update
  // refused: the signature does not match this release".
  // Blocks; any thread; one install at a time.
  using OnMessage = std::function<void(const nlohmann::json&)>;
  Result<Unit> download_and_install(std::uint64_t rid, const OnMessage& on_message);

  // For an install the package manager owns: downloads the system package
  // of the update `rid`, checks its signature as an archive's (the signed
  // comment names "vantle <version> <target> <package file name>") and saves
  // it in `folder` under its file name. Answers the saved file's path.
  // Blocks; any thread.
  Result<std::string> save_package(std::uint64_t rid, const std::string& folder);

  // Whether the system's package manager owns this install.
  bool managed() const { return managed_; }

  // Where save_package puts packages: the user's download folder.
  void set_download_folder(std::string folder) { download_folder_ = std::move(folder); }
  const std::string& download_folder() const { return download_folder_; }

  // Stops a download in progress at its next chunk (it then installs nothing)
  // and refuses new ones: the application is quitting. Any thread.
  void cancel();

 private:
  struct Pending {
    std::string version;
    std::string url;
    std::string signature;
    std::optional<UpdateManifest::Package> package;
  };
  Result<Unit> install(const Pending& update, const OnMessage& on_message);
  Result<std::string> download_package(const Pending& update, const std::string& folder);
  // What can be checked before a signed file is fetched: the build's key,
  // the signature, and its signed comment naming this release of `url`.
  // Faults come back through `fail`; a comment naming another release is
  // the refusal.
  Result<minisign::Verifier> release_verifier(const std::string& version, const std::string& url,
                                              const std::string& signature,
                                              const std::function<Error(const std::string&)>& fail) const;
  // Fetches `url` into `fd`, every byte through `verifier`, at most `limit`
  // bytes (`what` names the file in that error), and succeeds only when the
  // whole announced length arrived; the caller then asks the verifier.
  // `on_length` and `on_chunk` report progress.
  Result<Unit> fetch_signed(const std::string& url, int fd, minisign::Verifier& verifier, std::uint64_t limit,
                            const std::string& what, const std::function<void(std::optional<std::uint64_t>)>& on_length,
                            const std::function<void(std::size_t)>& on_chunk);

  UpdaterSettings settings_;
  std::string current_version_;
  std::string target_;
  InstallLayout layout_;
  bool managed_;
  std::string download_folder_;
  HttpClient& http_;

  std::mutex mutex_;
  std::uint64_t next_rid_ = 1;
  std::map<std::uint64_t, Pending> pending_;
  bool installing_ = false;
  std::atomic<bool> cancelled_{false};
};

}  // namespace vantle
