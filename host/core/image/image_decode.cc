// Recognising the format from the first bytes and dispatching to its decoder;
// the simple raster formats read through stb_image, QOI and farbfeld.
#include "core/image/image_decode.h"

#include <stb_image.h>

#include <cstring>
#include <memory>
#include <string_view>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

#include "core/image/image_decoders.h"

namespace vantle {
namespace image {

// Every per-format failure text starts with this prefix. decode_jpeg tests for it to decide
// whether a message already carries its own prefix.
Error decode_error(const char* format, const std::string& detail) {
  return Error(std::string("Format error decoding ") + format + ": " + detail);
}

// Zero-sized images get a "Format error" text. Oversized ones get a text beginning "The image",
// which decode_jpeg also passes through unwrapped.
Result<Unit> check_dimensions(const char* format, std::uint64_t width, std::uint64_t height, unsigned bytes_per_pixel) {
  if (width == 0 || height == 0)
    return decode_error(format,
                        "the image has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  // Each side is compared on its own first, so the product cannot wrap. At the default 512 MiB the
  // sides are at most 2^29, width*height is at most 2^58, and times 16 it stays under 2^64. For
  // example, 20000 x 20000 at 4 bytes is 1.6e9 bytes, which is over 536870912 and so refused.
  if (width > kMaxDecodedBytes || height > kMaxDecodedBytes || width * height * bytes_per_pixel > kMaxDecodedBytes)
    return Error("The image " + std::to_string(width) + " x " + std::to_string(height) +
                 " is too large to decode (limit " + std::to_string(kMaxDecodedBytes >> 20) + " MiB of samples)");
  return Unit{};
}

// std::size_t{width} widens before multiplying, so the product cannot wrap in 32 bits. assign with
// 0 zero-fills despite the default-init allocator, so pixels a decoder never writes (GIF gaps,
// transparent indices) stay black.
RgbImage blank_rgb(std::uint32_t width, std::uint32_t height) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.assign(std::size_t{width} * height * 3, 0);
  return image;
}

namespace {

// Lets unique_ptr hand the stb buffer back to stb on every return path.
struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};

// Caller must guarantee four readable bytes. For example, 00 00 01 00 reads as 256.
std::uint32_t read_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// A function-local static, so stb's global HDR settings are applied once, on the first call, and
// the language synchronises that initialisation.
Result<RgbImage> decode_stb(Bytes bytes, const char* format) {
  // Radiance HDR samples are linear light; like the other float formats they
  // are clamped to 0..1 and scaled, without a gamma curve.
  static const bool linear_hdr = [] {
    stbi_hdr_to_ldr_gamma(1.0f);
    stbi_hdr_to_ldr_scale(1.0f);
    return true;
  }();
  (void)linear_hdr;
  // stb takes the length as an int, so larger inputs are refused before the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return decode_error(format, "the file is too large");
  const auto* data = bytes.data();
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // Reads only the header, so the size check runs before any pixel memory is allocated.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels))
    return decode_error(format, stbi_failure_reason() ? stbi_failure_reason() : "unreadable header");
  // stb_image may hold a float or 16-bit copy beside the 8-bit result.
  if (auto ok = check_dimensions(format, width, height, 16); !ok.ok()) return ok.error();
  // Asking for 3 channels makes stb expand grey and drop alpha. width and height are rewritten by
  // the load, and the copy below uses those values.
  std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 3));
  if (!pixels) return decode_error(format, stbi_failure_reason() ? stbi_failure_reason() : "corrupt image");
  RgbImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  // width*height*3 bytes, e.g. 36 for a 4 x 3 image.
  image.rgb.assign(pixels.get(), pixels.get() + std::size_t{image.width} * image.height * 3);
  return image;
}

Result<RgbImage> decode_qoi(Bytes bytes) {
  // The QOI header is 14 bytes (width at offset 4, height at 8) and the stream ends with an 8-byte
  // marker. This check also keeps the subtraction below from underflowing.
  if (bytes.size() < 14 + 8) return decode_error("QOI", "the file is truncated");
  // Checked at 4 bytes per pixel, before the decoder allocates anything.
  if (auto ok = check_dimensions("QOI", read_be32(bytes.data() + 4), read_be32(bytes.data() + 8), 4); !ok.ok())
    return ok.error();
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return decode_error("QOI", "the file is too large");
  // One chunk byte stands for at most 62 pixels (a run), so shorter data is
  // truncated; the decoder would otherwise fill the rest, and a few bytes
  // could claim hundreds of megabytes.
  const std::uint64_t claimed = std::uint64_t{read_be32(bytes.data() + 4)} * read_be32(bytes.data() + 8);
  // The test file's stream claims 1 x 100597760 pixels but carries 25 bytes, leaving 3 chunk
  // bytes. 3 * 62 = 186 is fewer than the claim, so it is refused here even though the size check
  // passed.
  if ((bytes.size() - 14 - 8) * std::uint64_t{62} < claimed) return decode_error("QOI", "the image data is truncated");
  qoi_desc desc{};
  std::unique_ptr<std::uint8_t, decltype(&std::free)> pixels(
      static_cast<std::uint8_t*>(qoi_decode(bytes.data(), static_cast<int>(bytes.size()), &desc, 3)), &std::free);
  if (!pixels) return decode_error("QOI", "invalid header or image data");
  RgbImage image;
  image.width = desc.width;
  image.height = desc.height;
  // 3 channels were requested, so the buffer holds exactly width*height*3 bytes.
  image.rgb.assign(pixels.get(), pixels.get() + std::size_t{desc.width} * desc.height * 3);
  return image;
}

Result<RgbImage> decode_farbfeld(Bytes bytes) {
  // An 8-byte magic, big-endian width and height at offsets 8 and 12, then pixels from offset 16.
  if (bytes.size() < 16) return decode_error("farbfeld", "the header is truncated");
  const std::uint32_t width = read_be32(bytes.data() + 8);
  const std::uint32_t height = read_be32(bytes.data() + 12);
  // 8 bytes per pixel: four 16-bit channels.
  if (auto ok = check_dimensions("farbfeld", width, height, 8); !ok.ok()) return ok.error();
  const std::size_t pixels = std::size_t{width} * height;
  // check_dimensions bounded pixels*8, so this product cannot wrap. The size is at least 16, so
  // the subtraction cannot underflow.
  if (bytes.size() - 16 < pixels * 8) return decode_error("farbfeld", "the pixel data is truncated");
  RgbImage image = blank_rgb(width, height);
  const std::uint8_t* in = bytes.data() + 16;
  std::uint8_t* out = image.rgb.data();
  for (std::size_t i = 0; i < pixels; ++i, in += 8, out += 3) {
    // 16-bit big-endian samples, scaled to 8 bits with rounding; alpha dropped.
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (unsigned{in[2 * c]} << 8) | in[2 * c + 1];
      // Worked example: a byte written twice, 0x8080 = 32896, gives (8388480 + 32767) / 65535 =
      // 128, the original byte. 0xFFFF maps to 255. The largest product, 65535*255, fits in
      // unsigned.
      out[c] = static_cast<std::uint8_t>((v * 255u + 32767u) / 65535u);
    }
  }
  return image;
}

}  // namespace image

Result<RgbImage> decode_image_rgb8(std::span<const std::uint8_t> bytes) {
  using namespace image;
  // At most 16 bytes. A shorter file gives a shorter head, and substr then truncates, so a
  // signature longer than the file never matches. Empty input matches nothing and falls to the
  // final error.
  const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<std::size_t>(bytes.size(), 16));
  auto starts = [&](std::string_view magic) { return head.substr(0, magic.size()) == magic; };

  if (starts("\x89PNG\r\n\x1a\n")) return decode_png(bytes);
  if (starts("\xff\xd8\xff")) return decode_jpeg(bytes);
  if (starts("GIF87a") || starts("GIF89a")) return decode_gif(bytes);
  // RIFF alone is not enough: the WEBP tag at offset 8 must follow, so other RIFF files fall
  // through.
  if (starts("RIFF") && head.size() >= 12 && head.substr(8, 4) == "WEBP") return decode_webp(bytes);
  // The explicit length is needed because these literals contain NUL, where a plain literal would
  // end. Both byte orders are accepted, each with two version markers.
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
      starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
    return decode_tiff(bytes);
  if (starts("BM")) return decode_stb(bytes, "BMP");
  if (starts(std::string_view("\0\0\1\0", 4))) return decode_ico(bytes);
  if (starts("DDS ")) return decode_dds(bytes);
  if (starts("#?RADIANCE") || starts("#?RGBE")) return decode_stb(bytes, "HDR");
  if (starts("\x76\x2f\x31\x01")) return decode_exr(bytes);
  if (starts("farbfeld")) return decode_farbfeld(bytes);
  if (starts("qoif")) return decode_qoi(bytes);
  // P5 and P6 go to stb; P1 to P4 and P7 go to decode_pnm.
  if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') {
    if (head[1] == '5' || head[1] == '6') return decode_stb(bytes, "PNM");
    return decode_pnm(bytes);
  }
  // TGA has no signature: it is the last guess, when its header is plausible.
  if (bytes.size() >= 18) {
    const std::uint8_t color_map = bytes[1], type = bytes[2];
    const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    if (color_map <= 1 && known_type) return decode_stb(bytes, "TGA");
  }
  return Error("The image format could not be determined");
}

}  // namespace vantle
