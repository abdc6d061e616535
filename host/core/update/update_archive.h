// Installing a verified update archive. On Linux a release is a
// gzip-compressed tar that holds exactly two regular files:
//
//   vantle                                    the new executable
//   web-extension/libvantle-web-extension.so  its web process extension
//
// Both are replaced together, because the host and its extension speak one
// message protocol: a new executable beside an old extension may not
// understand it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace vantle {

inline constexpr std::string_view kArchiveExecutable = "vantle";
inline constexpr std::string_view kArchiveExtension = "web-extension/libvantle-web-extension.so";
// No entry may be larger (the executable is about 25 MiB).
inline constexpr std::uint64_t kArchiveEntryLimit = std::uint64_t{256} << 20;

// Unpacks the archive read from `archive_fd` (from its current offset) and
// installs its files in place of `executable` and of the extension in the
// `web-extension` folder beside it (made when missing).
//
// The archive must have been verified already: this checks its form, not
// where it came from. Each entry must be one of the two files above, a
// regular file of at most `entry_limit` bytes, present once; anything else
// (an absolute path, "..", a link, a device, an unknown name, a second copy, a
// damaged stream) fails with a text naming the entry. Each file is written
// beside its target under a temporary name and made durable; only when both
// are, the extension and then the executable are renamed over the old ones.
//
// On failure before the renames nothing of the installed program changed and
// no temporary file is left. The new executable keeps the old one's mode
// (plus the owner's execute bit); the extension keeps the old extension's
// mode, 0755 when there was none. Blocks; any thread.
Result<Unit> install_update_archive(int archive_fd, const std::string& executable,
                                    std::uint64_t entry_limit = kArchiveEntryLimit);

}  // namespace vantle
