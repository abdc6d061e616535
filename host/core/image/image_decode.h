// Decoding of page images into 8-bit RGB samples.
//
// The format is recognised from the content, never from a name: PNG, JPEG,
// GIF, WebP, TIFF, BMP, ICO, TGA, PNM (P1 to P7), DDS, Radiance HDR, OpenEXR,
// farbfeld and QOI. Any thread; no shared state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/base/result.h"

namespace vantle {

// Leaves new elements uninitialised on resize: decoders overwrite every
// sample, and zero-filling a page first costs as much as copying it.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  using std::allocator<T>::allocator;
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using Samples = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

// Rows top to bottom, 3 bytes (R, G, B) per pixel, no padding.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Samples rgb;
};

// Decoding refuses images whose samples would need more than this, so a
// crafted header cannot make the host allocate without bound.
// The fuzz build lowers it (VANTLE_MAX_DECODED_MIB) to keep each run quick.
#ifndef VANTLE_MAX_DECODED_MIB
#define VANTLE_MAX_DECODED_MIB 512
#endif
inline constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{VANTLE_MAX_DECODED_MIB} << 20;

// Decodes `bytes` and converts the first image (or frame) to 8-bit RGB: an
// alpha channel is dropped (colour values are kept), grey is spread to three
// channels, 16-bit and floating-point samples are scaled to 0..255 (floats
// clamped to 0..1 first). On failure the error is the decoder's description,
// e.g. "The image format could not be determined".
Result<RgbImage> decode_image_rgb8(std::span<const std::uint8_t> bytes);

// The zlib data of an 8-bit RGB, non-interlaced PNG: the image's samples with
// PNG row filters, which a PDF can store as they are (Flate with the PNG
// predictors), sparing a second compression.
struct PngRgbStream {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> zlib;
};

// When `bytes` is such a PNG: decodes every row to check it, so a broken file
// fails with the same text as decode_image_rgb8, and answers its zlib data.
// nullopt for every other image.
std::optional<Result<PngRgbStream>> png_rgb_stream(std::span<const std::uint8_t> bytes);

}  // namespace vantle
