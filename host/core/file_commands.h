// `pick_files` and `read_file_bytes`.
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

#include "core/args.h"
#include "core/result.h"
#include "core/services.h"

namespace vantle {

inline constexpr const char* kPickFilesTitle = "Select files to upload";

// The files the user handed over in this run. Thread-safe.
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

// Reads the whole file. Fails with "<system text> (os error N)" when it cannot
// be opened or read, and without reading anything when the user never chose it.
Result<std::vector<std::uint8_t>> read_file_bytes(const ReadFileBytesArgs& args, const ChosenFiles& chosen);

// Reads a whole file with no check; the shared core of the command above.
Result<std::vector<std::uint8_t>> read_whole_file(const std::string& path);

}  // namespace vantle
