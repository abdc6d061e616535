// TIFF (libtiff) and OpenEXR, both read from memory.
#include <ImfArray.h>
#include <ImfIO.h>
#include <ImfRgbaFile.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "core/image/image_decoders.h"

namespace vantle::image {

// ---- TIFF ---------------------------------------------------------------

namespace {

// The handle given to every libtiff callback. It holds the whole input, the read position shared
// by tiff_read and tiff_seek, and the first error text, which replaces the fallback text in the
// decode error.
struct TiffSource {
  Bytes bytes;
  toff_t offset = 0;
  std::string first_error;
};

// Copies at most what remains after the offset. It returns 0 at or past the end, or for a
// non-positive size. For example, with 100 bytes, offset 90 and size 16, it copies 10 bytes and
// leaves the offset at 100.
tmsize_t tiff_read(thandle_t handle, void* buffer, tmsize_t size) {
  auto* s = static_cast<TiffSource*>(handle);
  if (size <= 0 || s->offset >= s->bytes.size()) return 0;
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), s->bytes.size() - s->offset);
  std::memcpy(buffer, s->bytes.data() + s->offset, n);
  s->offset += n;
  return static_cast<tmsize_t>(n);
}
// The file is opened for reading only, so writes report zero bytes.
tmsize_t tiff_write(thandle_t, void*, tmsize_t) {
  return 0;
}
// SEEK_SET and any other whence count from 0. The offset may land past the end, and tiff_read then
// returns 0.
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto* s = static_cast<TiffSource*>(handle);
  toff_t base = whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->bytes.size() : 0;
  s->offset = base + offset;
  return s->offset;
}
int tiff_close(thandle_t) {
  return 0;
}
toff_t tiff_size(thandle_t handle) {
  return static_cast<TiffSource*>(handle)->bytes.size();
}
// Exposes the whole input as one block and returns 1 for success. The const_cast only fits
// libtiff's signature.
int tiff_map(thandle_t handle, void** base, toff_t* size) {
  auto* s = static_cast<TiffSource*>(handle);
  *base = const_cast<std::uint8_t*>(s->bytes.data());
  *size = s->bytes.size();
  return 1;
}
void tiff_unmap(thandle_t, void*, toff_t) {}

// Only the first error is kept, cut to fit 512 bytes by vsnprintf, and later errors are dropped.
// Returning 1 tells libtiff the message was handled.
int tiff_error(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* s = static_cast<TiffSource*>(user);
  if (s->first_error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    s->first_error = text;
  }
  return 1;
}
// Warnings are discarded and do not fail the decode.
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

Result<RgbImage> decode_tiff(Bytes bytes) {
  TiffSource source{bytes, 0, {}};
  // The options object is freed on every return. Both handlers receive `&source`, so errors land
  // in this call's `first_error`.
  std::unique_ptr<TIFFOpenOptions, decltype(&TIFFOpenOptionsFree)> options(TIFFOpenOptionsAlloc(),
                                                                           &TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiff_error, &source);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiff_warning, &source);
  // Caps any single allocation libtiff makes while decoding.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kMaxDecodedBytes));
  auto failed = [&](const char* fallback) {
    return decode_error("TIFF", source.first_error.empty() ? fallback : source.first_error);
  };
  // TIFFClose runs on every return path once the open has succeeded.
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(
      TIFFClientOpenExt("image", "rm", &source, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                        tiff_unmap, options.get()),
      &TIFFClose);
  if (!tif) return failed("cannot read the header");
  // A missing width or height tag leaves the value 0, and check_dimensions then rules on it.
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  if (auto ok = check_dimensions("TIFF", width, height, 4); !ok.ok()) return ok.error();
  char reason[1024] = {0};
  // TIFFRGBAImageOK writes why the layout cannot be converted into `reason`, which becomes the
  // error text.
  if (!TIFFRGBAImageOK(tif.get(), reason)) return decode_error("TIFF", reason);
  // The size is computed in size_t so the product does not wrap. For example, 1000 by 1000 gives
  // 1,000,000 packed pixels.
  std::vector<std::uint32_t> raster(std::size_t{width} * height);
  // ORIENTATION_TOPLEFT puts the top row first whatever the file's orientation tag says. The final
  // 1 stops the read at the first error.
  if (!TIFFReadRGBAImageOriented(tif.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1))
    return failed("cannot read the image data");
  RgbImage image = blank_rgb(width, height);
  std::uint8_t* out = image.rgb.data();
  // Each packed pixel is split into red, green and blue, and alpha is dropped.
  for (std::uint32_t pixel : raster) {
    *out++ = static_cast<std::uint8_t>(TIFFGetR(pixel));
    *out++ = static_cast<std::uint8_t>(TIFFGetG(pixel));
    *out++ = static_cast<std::uint8_t>(TIFFGetB(pixel));
  }
  return image;
}

// ---- OpenEXR ------------------------------------------------------------

namespace {

// An OpenEXR input stream over the in-memory bytes. A read that would pass the end throws instead
// of returning short.
class MemoryStream final : public Imf::IStream {
 public:
  explicit MemoryStream(Bytes bytes) : Imf::IStream("image"), bytes_(bytes) {}
  bool read(char c[], int n) override {
    // The remaining count is size minus min(offset, size), so an offset past the end gives 0
    // rather than wrapping. For example, size 100, offset 96 and n 8 leave 4 bytes, so the read
    // throws.
    if (n < 0 || static_cast<std::uint64_t>(n) > bytes_.size() - std::min<std::uint64_t>(offset_, bytes_.size()))
      throw std::runtime_error("unexpected end of file");
    std::memcpy(c, bytes_.data() + offset_, static_cast<std::size_t>(n));
    offset_ += static_cast<std::uint64_t>(n);
    // Returns false once the read ends exactly at the last byte.
    return offset_ < bytes_.size();
  }
  std::uint64_t tellg() override { return offset_; }
  void seekg(std::uint64_t position) override { offset_ = position; }

 private:
  Bytes bytes_;
  std::uint64_t offset_ = 0;
};

std::uint8_t linear_to_8bit(float v) {
  // Any value that is not above 0, NaN included, maps to 0. Values of 1 or more map to 255. In
  // between, the value is scaled and rounded, for example 0.5 gives 127.5, which rounds to 128. No
  // transfer curve is applied.
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

Result<RgbImage> decode_exr(Bytes bytes) {
  try {
    MemoryStream stream(bytes);
    // Zero threads keep all decoding on the calling thread.
    Imf::RgbaInputFile file(stream, /*numThreads=*/0);
    const Imath::Box2i window = file.dataWindow();
    // Computed in 64 bits so that max - min + 1 cannot overflow int. For example, min 0 and max
    // 1919 give 1920.
    const std::int64_t width = std::int64_t{window.max.x} - window.min.x + 1;
    const std::int64_t height = std::int64_t{window.max.y} - window.min.y + 1;
    if (width <= 0 || height <= 0) return decode_error("OpenEXR", "the data window is empty");
    if (auto ok =
            check_dimensions("OpenEXR", static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 11);
        !ok.ok())
      return ok.error();
    // Array2D is indexed [row][column], so it is sized height by width.
    Imf::Array2D<Imf::Rgba> pixels(height, width);
    // OpenEXR addresses the buffer by absolute coordinates, at base + x + y * width. Shifting the
    // base maps the window's corner to pixels[0][0]. For example, with min (10, 5) and width 100,
    // pixel (10, 5) lands at base + 10 + 500, which is &pixels[0][0].
    file.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, static_cast<std::size_t>(width));
    file.readPixels(window.min.y, window.max.y);
    RgbImage image = blank_rgb(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    std::uint8_t* out = image.rgb.data();
    for (std::int64_t y = 0; y < height; ++y)
      for (std::int64_t x = 0; x < width; ++x) {
        const Imf::Rgba& p = pixels[y][x];
        *out++ = linear_to_8bit(p.r);
        *out++ = linear_to_8bit(p.g);
        *out++ = linear_to_8bit(p.b);
      }
    return image;
  } catch (const std::exception& e) {
    return decode_error("OpenEXR", e.what());
  }
}

}  // namespace vantle::image
