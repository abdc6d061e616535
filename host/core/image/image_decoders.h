// The per-format decoders behind decode_image_rgb8 (image_decode.h). Each
// takes the whole encoded image and answers 8-bit RGB or the library's
// description of the failure, prefixed with the format's name.
#pragma once

#include <span>
#include <string>

#include "core/image/image_decode.h"

namespace vantle::image {

using Bytes = std::span<const std::uint8_t>;

// "Format error decoding <format>: <detail>".
Error decode_error(const char* format, const std::string& detail);
// Refuses sizes that are zero or over kMaxDecodedBytes at `bytes_per_pixel`.
Result<Unit> check_dimensions(const char* format, std::uint64_t width, std::uint64_t height,
                              unsigned bytes_per_pixel = 4);
// An image of the given size with zeroed samples. REQUIRES: check_dimensions passed.
RgbImage blank_rgb(std::uint32_t width, std::uint32_t height);

Result<RgbImage> decode_png(Bytes bytes);
Result<RgbImage> decode_jpeg(Bytes bytes);
Result<RgbImage> decode_gif(Bytes bytes);
Result<RgbImage> decode_webp(Bytes bytes);
Result<RgbImage> decode_tiff(Bytes bytes);
Result<RgbImage> decode_exr(Bytes bytes);
// BMP, TGA, Radiance HDR and binary PNM (P5, P6), through stb_image.
Result<RgbImage> decode_stb(Bytes bytes, const char* format);
Result<RgbImage> decode_qoi(Bytes bytes);
Result<RgbImage> decode_farbfeld(Bytes bytes);
// PNM forms stb_image does not read: P1 to P4 and PAM (P7).
Result<RgbImage> decode_pnm(Bytes bytes);
Result<RgbImage> decode_ico(Bytes bytes);
Result<RgbImage> decode_dds(Bytes bytes);

}  // namespace vantle::image
