// Installing a verified update archive. On Linux a release is a
// gzip-compressed tar that holds exactly two regular files:
//
//   vantle                                    the new executable
//   web-extension/libvantle-web-extension.so  its web process extension
//
// They are installed together, as one release folder (install_layout.h),
// because the host and its extension speak one message protocol: a new
// executable beside an old extension may not understand it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace vantle {

inline constexpr std::string_view kArchiveExecutable = "vantle";
inline constexpr std::string_view kArchiveExtension = "web-extension/libvantle-web-extension.so";
// No entry may be larger (the executable is about 25 MiB).
inline constexpr std::uint64_t kArchiveEntryLimit = std::uint64_t{256} << 20;

// The modes the two files of a release get.
struct ReleaseModes {
  mode_t executable = 0755;
  mode_t extension = 0755;
};

// Unpacks the archive read from `archive_fd` (from its current offset) into
// `folder`, an empty folder made for this release: `folder/vantle` and
// `folder/web-extension/libvantle-web-extension.so`, with the given modes.
//
// The archive must have been verified already: this checks its form, not
// where it came from. Each entry must be one of the two files above, a
// regular file of at most `entry_limit` bytes, present once; anything else
// (an absolute path, "..", a link, a device, an unknown name, a second copy, a
// damaged stream) fails with a text naming the entry. On success both files
// and their folders are durable (synced). On failure `folder` may hold part of
// the release: the caller removes it. `after_entry` runs after each file is
// written (tests stop an install there). Blocks; any thread.
Result<Unit> unpack_update_archive(int archive_fd, const std::string& folder, const ReleaseModes& modes,
                                   std::uint64_t entry_limit = kArchiveEntryLimit,
                                   const std::function<void()>& after_entry = {});

}  // namespace vantle
