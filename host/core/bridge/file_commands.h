// `pick_files`, `read_file_bytes` and `read_file_range`.
//
// A script in the page must not be able to read arbitrary files, so
// `read_file_bytes` reads only files that the user handed to the program in
// this run: chosen in the file dialog or dropped onto the window.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/bridge/args.h"
#include "core/bridge/command.h"
#include "core/services/services.h"

namespace vantle {

inline constexpr const char* kPickFilesTitle = "Select files to upload";

// The files the user handed over in this run (chosen in the file dialog,
// dropped on the window) and those the app wrote where the user said (an
// exported report). Thread-safe.
class ChosenFiles {
 public:
  void add(const std::string& path);
  bool contains(const std::string& path) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::string> paths_;
};

// Shows the file dialog (worker thread); an empty list when cancelled.
std::vector<std::string> pick_files(FileDialog& dialog, ChosenFiles& chosen);

struct ReadFileBytesArgs {
  std::string path;
  static ReadFileBytesArgs decode(ArgReader& r) { return {r.text("path").value_or("")}; }
};

// Opens a file the user chose, read-only. Fails with "<system text> (os error N)"
// when it cannot be opened or is a folder, and without opening anything when
// the user never chose it.
Result<OpenedFile> open_chosen_file(const ReadFileBytesArgs& args, const ChosenFiles& chosen);

// Reads everything from `fd`'s current position to its end. Fails with
// "<system text> (os error N)".
Result<std::vector<std::uint8_t>> read_to_end(int fd);

// Opens and reads the whole file; fails like the two functions above.
Result<std::vector<std::uint8_t>> read_file_bytes(const ReadFileBytesArgs& args, const ChosenFiles& chosen);

// The most `read_file_range` answers at once.
inline constexpr std::uint64_t kMaxRangeBytes = std::uint64_t{16} << 20;

struct ReadFileRangeArgs {
  std::string path;
  double offset = 0;
  double length = 0;
  static ReadFileRangeArgs decode(ArgReader& r) {
    auto path = r.text("path");
    auto offset = r.number("offset");
    auto length = r.number("length");
    return {path.value_or(""), offset.value_or(0), length.value_or(0)};
  }
};

// The bytes of a chosen file from `offset`, at most `length` of them (fewer
// when the file ends first, none from past its end), copied into a new
// anonymous file that holds exactly them, open at its start, so that they
// travel like a whole file's bytes. Refuses an offset or length that is not
// a whole number of bytes, a length over kMaxRangeBytes, and files the user
// never handed over (as open_chosen_file); fails with
// "<system text> (os error N)" when the file cannot be read.
Result<OpenedFile> read_file_range(const ReadFileRangeArgs& args, const ChosenFiles& chosen);

}  // namespace vantle
