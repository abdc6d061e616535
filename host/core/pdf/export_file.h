// Writing an export so that the file it replaces is never left half written:
// the bytes go to a temporary file in the target's folder, are synced, and
// one rename puts them in place. Exports in progress are recorded in a folder
// of the data folder, so that a start after a crash or kill removes the
// temporary files they left, wherever the user chose to save.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace vantle {

// Temporary export files are named "<folder>/.vantle-export-XXXXXX".
inline constexpr std::string_view kExportTempPrefix = ".vantle-export-";

// The record of exports in progress: one symbolic link per export, in
// `folder`, pointing at its temporary file. Thread-safe (each export has its
// own record).
class ExportJournal {
 public:
  explicit ExportJournal(std::string folder) : folder_(std::move(folder)) {}

  // At start: removes each recorded temporary file that is still there (only
  // files named like one) and every record. Best effort; answers the removed
  // temporary files.
  std::vector<std::string> clean() const;

  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

// Writes `path` through a temporary file beside it: `write` fills the file
// given its descriptor, which is then synced, given the replaced file's mode
// (0666 less the umask for a new one) and renamed over `path`. On failure
// (of `write` or of the system) `path` is as it was and the temporary file is
// gone; a system failure answers "<system text> (os error N)". With a
// `journal`, the export is recorded there until it ends. `before_rename`, when
// given, runs just before the rename (tests stop the process there). Blocks;
// any thread.
Result<Unit> write_replacing(const std::string& path, const std::function<Result<Unit>(int fd)>& write,
                             const ExportJournal* journal = nullptr, const std::function<void()>& before_rename = {});

}  // namespace vantle
