#include "core/web/assets.h"

#include <brotli/decode.h>

#include "core/web/mime.h"

namespace vantle::assets {

Result<std::vector<std::uint8_t>> decompress(const Entry& entry) {
  std::vector<std::uint8_t> out(entry.original_size);
  std::size_t decoded = out.size();
  BrotliDecoderResult r = BrotliDecoderDecompress(entry.size, entry.data, &decoded, out.data());
  if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.original_size)
    return Error("the packaged file " + std::string(entry.path) + " is corrupt");
  return out;
}

Served serve(std::span<const Entry> table, std::string_view path) {
  std::size_t cut = path.find_first_of("?#");
  if (cut != std::string_view::npos) path = path.substr(0, cut);
  if (path.empty() || path == "/") path = "/index.html";
  for (const Entry& entry : table) {
    if (entry.path != path) continue;
    auto bytes = decompress(entry);
    if (!bytes.ok()) {
      std::string text = bytes.error().message();
      return {500, "text/plain; charset=utf-8", {text.begin(), text.end()}};
    }
    return {200, std::string(content_type_for(path)), std::move(bytes).value()};
  }
  std::string text = "not found: " + std::string(path);
  return {404, "text/plain; charset=utf-8", {text.begin(), text.end()}};
}

}  // namespace vantle::assets
