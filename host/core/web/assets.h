// The interface packaged into the executable: an ordered table of
// (request path, Brotli-compressed bytes), generated at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace vantle::assets {

struct Entry {
  std::string_view path;      // e.g. "/index.html"
  const unsigned char* data;  // Brotli stream
  std::size_t size;           // compressed size
  std::size_t original_size;  // size after decompression
};

// An asset ready to be served.
struct Served {
  int status;  // 200 or 404
  std::string content_type;
  std::vector<std::uint8_t> body;
};

// Looks `path` up in `table` ("/" means "/index.html"; a query or fragment is
// ignored) and decompresses it. A path that is not in the table gives a 404
// with a short text body; nothing is ever read from the file system.
Served serve(std::span<const Entry> table, std::string_view path);

// Decompresses one entry. Fails only on a corrupt table.
Result<std::vector<std::uint8_t>> decompress(const Entry& entry);

// The table linked into the executable (see the generated embedded_assets.cc).
std::span<const Entry> embedded_table();

}  // namespace vantle::assets
