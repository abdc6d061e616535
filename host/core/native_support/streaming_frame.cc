/*
 * Converts captured packed pixels into tightly packed 8-bit RGB and saves a frame as a PNG file
 * with libspng. The conversion checks the sizes against the bytes given before it reads any pixel.
 * Writing encodes the whole image into memory first, and only then opens and fills the file. Each
 * failure becomes an error text that names the cause and, for writing, the path.
 */
#include "core/native_support/streaming_frame.h"

#include <spng.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/base/os_error.h"

namespace vantle {

Result<RgbFrame> rgb_frame_from_packed(std::span<const std::uint8_t> pixels, int width, int height,
                                       std::size_t row_stride, PackedLayout layout) {
  // Every channel offset must be non-negative and smaller than pixel_stride, so each read stays
  // inside its pixel. For example {2, 2, 1, 0} is refused because red at 2 falls past a 2-byte
  // pixel.
  const int largest = std::max({layout.red, layout.green, layout.blue});
  if (width <= 0 || height <= 0 || layout.pixel_stride <= largest ||
      std::min({layout.red, layout.green, layout.blue}) < 0)
    return Error("The captured frame has an unusable size or pixel format");
  const std::size_t row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(layout.pixel_stride);
  // The last row needs no padding. For 3 x 2 BGRx with a 16-byte stride: row_bytes = 3 * 4 = 12,
  // so at least 16 * 1 + 12 = 28 bytes are needed, not 32.
  if (row_stride < row_bytes || pixels.size() < row_stride * static_cast<std::size_t>(height - 1) + row_bytes)
    return Error("The captured frame is shorter than its size says");
  RgbFrame frame{width, height, {}};
  frame.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  std::uint8_t* out = frame.rgb.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels.data() + row_stride * static_cast<std::size_t>(y);
    // `row` moves one pixel_stride per pixel, which skips padding bytes and any unused byte such
    // as BGRx's x.
    for (int x = 0; x < width; ++x, row += layout.pixel_stride) {
      *out++ = row[layout.red];
      *out++ = row[layout.green];
      *out++ = row[layout.blue];
    }
  }
  return frame;
}

Result<Unit> write_frame_png(const RgbFrame& frame, const std::string& path) {
  // The buffer must hold exactly width * height * 3 bytes, which is what spng_encode_image expects
  // for 8-bit truecolor.
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.rgb.size() != static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3)
    return Error("Cannot write " + path + ": the frame is empty");
  // The context is freed on every return path below.
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  if (!ctx) return Error("Cannot write " + path + ": out of memory");
  // Encodes into a memory buffer, so the file is opened only after encoding has succeeded.
  spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(frame.width);
  ihdr.height = static_cast<std::uint32_t>(frame.height);
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
  if (int err = spng_set_ihdr(ctx.get(), &ihdr); err != 0)
    return Error("Cannot write " + path + ": " + spng_strerror(err));
  if (int err = spng_encode_image(ctx.get(), frame.rgb.data(), frame.rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
      err != 0)
    return Error("Cannot write " + path + ": " + spng_strerror(err));
  std::size_t size = 0;
  int err = 0;
  // libspng hands the buffer's ownership to the caller, and std::free releases it.
  std::unique_ptr<void, decltype(&std::free)> png(spng_get_png_buffer(ctx.get(), &size, &err), std::free);
  if (!png) return Error("Cannot write " + path + ": " + spng_strerror(err));
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return Error("Cannot write " + path + ": " + os_error_text(errno));
  // A short write or a failed flush is reported with the errno those calls left.
  if (std::fwrite(png.get(), 1, size, file.get()) != size || std::fflush(file.get()) != 0)
    return Error("Cannot write " + path + ": " + os_error_text(errno));
  return Unit{};
}

}  // namespace vantle
