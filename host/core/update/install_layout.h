// Where vantle is installed, and how a release replaces another in one step.
//
// An installed program is a folder holding one symbolic link and one folder
// per release:
//
//   <folder>/vantle -> releases/<version>/vantle       what the user starts
//   <folder>/releases/<version>/vantle
//   <folder>/releases/<version>/web-extension/libvantle-web-extension.so
//
// The extension is found beside the running executable's real path, so an
// executable and its extension always come from the same release. An install
// writes the new release folder completely, then switches the link with one
// `rename`: a crash at any moment leaves the whole old or the whole new
// release. A build (`make`) runs from a plain folder (`vantle` and
// `web-extension/` as files); its first install replaces that `vantle` by the
// link, in the same one step.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/update/update_archive.h"

namespace vantle {

// Temporary files and folders of a download or an install start with this
// name; whatever carries it at a start was left by an interrupted one.
inline constexpr std::string_view kUpdateTempPrefix = ".vantle-update-";
inline constexpr std::string_view kReleasesFolder = "releases";

struct InstallLayout {
  std::string folder;    // holds the launcher (and the releases folder)
  std::string launcher;  // <folder>/vantle: what the user starts and a restart runs
  std::string running;   // the running executable's real path
};

// The layout that `running` (this process's real executable path, as
// /proc/self/exe gives it) belongs to: a release folder when it sits in
// "<folder>/releases/<name>/" and "<folder>/vantle" is a link, else a plain
// folder whose launcher is `running` itself.
InstallLayout locate_install(const std::string& running);

// Called after each step of an install, with the step's number from 1; tests
// end the process there to show that every stop leaves a whole release.
using InstallHook = std::function<void(int step)>;

// Installs the verified archive read from `archive_fd` as release `version`
// and points the launcher at it. The new files keep the running executable's
// mode (plus the owner's execute bit) and the running extension's mode (0755
// when there is none). Every step before the final rename writes only
// temporary or unused names, removed again when the install fails. Fails with
// the archive's or the system's text. Blocks; any thread.
Result<Unit> install_release(int archive_fd, const InstallLayout& layout, std::string_view version,
                             std::uint64_t entry_limit = kArchiveEntryLimit, const InstallHook& hook = {});

// At start: removes what an interrupted download or install left (names
// starting with kUpdateTempPrefix in the folder and its releases folder) and
// every release folder that is neither the launcher's nor the running one: the
// previous release is kept until the new one has started once. When the
// running release is the launcher's, a plain layout's old extension goes too.
// Best effort; answers the paths it removed.
std::vector<std::string> clean_install(const InstallLayout& layout);

}  // namespace vantle
