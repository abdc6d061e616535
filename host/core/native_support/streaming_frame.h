// A captured frame of the streamed window, and its PNG file. Plain logic:
// the capturing engine hands over the pixels as it received them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace vantle {

// 8-bit RGB pixels, rows top to bottom, no padding.
struct RgbFrame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// How a packed 8-bit RGB pixel format lays out one row: bytes per pixel and
// where red, green and blue sit in a pixel (BGRx: 4, 2, 1, 0).
struct PackedLayout {
  int pixel_stride = 4;
  int red = 2;
  int green = 1;
  int blue = 0;
};

// The frame of `width` x `height` pixels whose rows start `row_stride` bytes
// apart in `pixels`. Fails when the sizes do not fit the bytes given.
Result<RgbFrame> rgb_frame_from_packed(std::span<const std::uint8_t> pixels, int width, int height,
                                       std::size_t row_stride, PackedLayout layout);

// Writes `frame` as a PNG file at `path` (replacing any file there).
// On failure the text names the path and the cause.
Result<Unit> write_frame_png(const RgbFrame& frame, const std::string& path);

}  // namespace vantle
