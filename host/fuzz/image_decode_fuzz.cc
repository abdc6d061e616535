// Fuzz target: the page image decoding entries, with any bytes.
#include <cstddef>
#include <cstdint>

#include "core/image/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto image = vantle::decode_image_rgb8({data, size});
  if (image.ok() && image->rgb.size() != std::size_t{image->width} * image->height * 3) __builtin_trap();
  // The PNG rows kept as they are must be refused exactly when decoding refuses them.
  if (auto stream = vantle::png_rgb_stream({data, size}); stream && stream->ok() != image.ok()) __builtin_trap();
  return 0;
}
