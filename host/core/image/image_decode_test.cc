// Each accepted format, written by its own library (or by hand for the
// trivial ones), decodes to the same 8-bit RGB samples; broken input fails
// with a text instead of crashing.
#include "core/image/image_decode.h"

#include <ImfRgbaFile.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <qoi.h>
#include <stb_image_write.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace vantle {
namespace {

using Bytes = std::vector<std::uint8_t>;
// A small image keeps every encoder fast while still giving 12 distinct pixels.
constexpr int kW = 4, kH = 3;

// The expected samples: every pixel different.
std::uint8_t sample(int x, int y, int c) {
  // Worked example: x=3, y=2 gives {190, 220, 80}. For x<4 and y<3 every value lies in 10..250, so
  // the cast never wraps.
  const int v[3] = {x * 60 + 10, y * 100 + 20, 250 - x * 50 - y * 10};
  return static_cast<std::uint8_t>(v[c]);
}
// Callers choose alpha: 0 checks that colour survives full transparency, 1 is for WebP, 7 for QOI.
// The decoder must drop alpha either way.
Bytes rgba(std::uint8_t alpha = 255) {
  Bytes out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.insert(out.end(), {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2), alpha});
  return out;
}
Bytes rgb() {
  Bytes out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out.insert(out.end(), {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)});
  return out;
}

// Matches stb's write-callback shape, and gif_write reuses it.
void append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}
void be32(Bytes& out, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void le32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The process id keeps concurrent test runs from sharing a file.
std::filesystem::path temp_path(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string("vantle-decode-") + std::to_string(::getpid()) + name);
}

Bytes png_rgba() {
  Bytes o;
  // Fully transparent pixels must still decode to their written colours.
  stbi_write_png_to_func(append, &o, kW, kH, 4, rgba(0).data(), kW * 4);
  return o;
}
Bytes png_rgb() {
  Bytes o;
  stbi_write_png_to_func(append, &o, kW, kH, 3, rgb().data(), kW * 3);
  return o;
}
Bytes bmp() {
  Bytes o;
  stbi_write_bmp_to_func(append, &o, kW, kH, 3, rgb().data());
  return o;
}
Bytes tga() {
  Bytes o;
  stbi_write_tga_to_func(append, &o, kW, kH, 4, rgba().data());
  return o;
}
// Samples are written as floats v/255. The Radiance shared-exponent encoding loses precision,
// which the tolerance of 2 in the table allows.
Bytes hdr() {
  std::vector<float> f;
  for (std::uint8_t v : rgb()) f.push_back(v / 255.0f);
  Bytes o;
  stbi_write_hdr_to_func(append, &o, kW, kH, 3, f.data());
  return o;
}
Bytes qoi() {
  // Width, height, 4 channels, sRGB. The decoder asks for 3 channels and drops the alpha of 7.
  qoi_desc desc{kW, kH, 4, QOI_SRGB};
  int size = 0;
  void* data = qoi_encode(rgba(7).data(), &desc, &size);
  Bytes o(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
  std::free(data);
  return o;
}
Bytes farbfeld() {
  Bytes o{'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd'};
  be32(o, kW), be32(o, kH);
  // Writes all four channels, alpha included, which decode_farbfeld skips. For example, 190
  // becomes 0xBEBE.
  for (std::size_t i = 0; i < rgba().size(); ++i) o.insert(o.end(), {rgba()[i], rgba()[i]});  // v * 257
  return o;
}
Bytes pnm_binary() {
  // The comment line checks that the binary header is read past it.
  std::string h = "P6\n# comment\n4 3\n255\n";
  Bytes o(h.begin(), h.end());
  auto px = rgb();
  o.insert(o.end(), px.begin(), px.end());
  return o;
}
Bytes pnm_ascii() {
  // ASCII P3 is routed to decode_pnm, not stb.
  std::string t = "P3 4 3 255\n";
  for (std::uint8_t v : rgb()) t += std::to_string(v) + " ";
  return Bytes(t.begin(), t.end());
}
Bytes pam() {
  // PAM with an alpha channel of 0, to check that the colour is kept.
  std::string h = "P7\nWIDTH 4\nHEIGHT 3\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  Bytes o(h.begin(), h.end());
  auto px = rgba(0);
  o.insert(o.end(), px.begin(), px.end());
  return o;
}
Bytes webp() {
  std::uint8_t* out = nullptr;
  // Alpha 1, not 0: the encoder may discard the colour of fully clear pixels.
  const std::size_t size = WebPEncodeLosslessRGBA(rgba(1).data(), kW, kH, kW * 4, &out);
  Bytes o(out, out + size);
  WebPFree(out);
  return o;
}
// Returning the full length tells giflib every byte was written.
int gif_write(GifFileType* gif, const GifByteType* data, int length) {
  append(gif->UserData, const_cast<GifByteType*>(data), length);
  return length;
}
Bytes gif() {
  Bytes o;
  int error = 0;
  GifFileType* g = EGifOpen(&o, gif_write, &error);
  std::vector<GifColorType> colours;
  // One table entry per pixel colour, padded to 16 entries so the table size is a power of two.
  // Each pixel then indexes its own entry, y*kW+x.
  for (std::size_t i = 0; i < rgb().size(); i += 3) colours.push_back({rgb()[i], rgb()[i + 1], rgb()[i + 2]});
  colours.resize(16);
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  EGifPutScreenDesc(g, kW, kH, 8, 0, map);
  EGifPutImageDesc(g, 0, 0, kW, kH, false, nullptr);
  for (int y = 0; y < kH; ++y) {
    GifPixelType line[kW];
    for (int x = 0; x < kW; ++x) line[x] = static_cast<GifPixelType>(y * kW + x);
    EGifPutLine(g, line, kW);
  }
  EGifCloseFile(g, &error);
  GifFreeMapObject(map);
  return o;
}
Bytes tiff() {
  // libtiff writes to a path, so the image goes through a temporary file that is read back and
  // removed.
  const auto path = temp_path(".tif");
  TIFF* t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
  auto px = rgb();
  for (int y = 0; y < kH; ++y) TIFFWriteScanline(t, px.data() + y * kW * 3, y, 0);
  TIFFClose(t);
  Bytes o = read_file(path);
  std::filesystem::remove(path);
  return o;
}
Bytes exr() {
  const auto path = temp_path(".exr");
  std::vector<Imf::Rgba> px;
  auto c = rgb();
  // Alpha 0 checks colour survives transparency. Half-float storage needs the tolerance of 1 given
  // in the table.
  for (std::size_t i = 0; i < c.size(); i += 3)
    px.emplace_back(c[i] / 255.0f, c[i + 1] / 255.0f, c[i + 2] / 255.0f, 0.0f);
  {
    Imf::RgbaOutputFile file(path.c_str(), kW, kH, Imf::WRITE_RGBA);
    // An x stride of 1 pixel and a y stride of kW pixels.
    file.setFrameBuffer(px.data(), 1, kW);
    file.writePixels(kH);
  }
  Bytes o = read_file(path);
  std::filesystem::remove(path);
  return o;
}
Bytes ico() {
  Bytes png = png_rgba();
  // The PNG's offset, 22, is the length of this header: 14 literal bytes plus the two 32-bit
  // fields appended next.
  Bytes o{0, 0, 1, 0, 1, 0, kW, kH, 0, 0, 1, 0, 32, 0};
  le32(o, static_cast<std::uint32_t>(png.size()));
  le32(o, 22);
  o.insert(o.end(), png.begin(), png.end());
  return o;
}
Bytes dds() {
  Bytes o{'D', 'D', 'S', ' '};
  le32(o, 124), le32(o, 0x100f), le32(o, kH), le32(o, kW), le32(o, kW * 4), le32(o, 0), le32(o, 1);
  for (int i = 0; i < 11; ++i) le32(o, 0);
  le32(o, 32), le32(o, 0x41), le32(o, 0), le32(o, 32);
  le32(o, 0x00ff0000), le32(o, 0x0000ff00), le32(o, 0x000000ff), le32(o, 0xff000000);
  le32(o, 0x1000), le32(o, 0), le32(o, 0), le32(o, 0), le32(o, 0);
  auto px = rgba(0);
  // Pixels are written blue, green, red, alpha, with alpha 0.
  for (std::size_t i = 0; i < px.size(); i += 4) o.insert(o.end(), {px[i + 2], px[i + 1], px[i], px[i + 3]});
  return o;
}

// tolerance is the allowed per-sample difference for formats whose encoding is not exact.
struct Format {
  const char* name;
  std::function<Bytes()> encode;
  int tolerance;
};

class Formats : public ::testing::TestWithParam<Format> {};

// Checks size and sample count first, so the per-sample loop never reads past the decoded buffer.
TEST_P(Formats, decode_to_the_written_samples_without_alpha) {
  const Bytes encoded = GetParam().encode();
  auto image = decode_image_rgb8(encoded);
  ASSERT_TRUE(image.ok()) << image.error().message();
  ASSERT_EQ(image->width, std::uint32_t{kW});
  ASSERT_EQ(image->height, std::uint32_t{kH});
  ASSERT_EQ(image->rgb.size(), std::size_t{kW * kH * 3});
  const Bytes want = rgb();
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(image->rgb[i], want[i], GetParam().tolerance) << "sample " << i;
}

TEST_P(Formats, truncated_or_corrupted_files_fail_with_a_text) {
  const Bytes encoded = GetParam().encode();
  // Cuts at half, 20 and 4 bytes, and min copes with files shorter than 20. A cut may still
  // decode; only a failure must carry text.
  for (std::size_t keep : {encoded.size() / 2, std::size_t{20}, std::size_t{4}}) {
    Bytes cut(encoded.begin(), encoded.begin() + std::min(keep, encoded.size()));
    auto image = decode_image_rgb8(cut);
    if (!image.ok()) {
      EXPECT_FALSE(image.error().message().empty());
    }
  }
  Bytes flipped = encoded;
  // Starts at byte 16, so the head used for dispatch is untouched and the same decoder meets the
  // damaged bytes.
  for (std::size_t i = 16; i < flipped.size(); i += 7) flipped[i] ^= 0x5a;
  auto image = decode_image_rgb8(flipped);  // must not crash; may or may not decode
  if (!image.ok()) {
    EXPECT_FALSE(image.error().message().empty());
  }
}

// The test names come from each Format's name.
INSTANTIATE_TEST_SUITE_P(All, Formats,
                         ::testing::Values(Format{"png_rgba", png_rgba, 0}, Format{"png_rgb", png_rgb, 0},
                                           Format{"bmp", bmp, 0}, Format{"tga", tga, 0}, Format{"hdr", hdr, 2},
                                           Format{"qoi", qoi, 0}, Format{"farbfeld", farbfeld, 0},
                                           Format{"pnm_binary", pnm_binary, 0}, Format{"pnm_ascii", pnm_ascii, 0},
                                           Format{"pam", pam, 0}, Format{"webp", webp, 0}, Format{"gif", gif, 0},
                                           Format{"tiff", tiff, 0}, Format{"exr", exr, 1}, Format{"ico", ico, 0},
                                           Format{"dds", dds, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeImage, unknown_content_is_refused_by_its_format) {
  // An empty file, a 4-byte non-image and 64 spaces. The spaces reach the TGA guess but fail it,
  // since byte 2 is not a listed type.
  for (const Bytes& bytes : {Bytes{}, Bytes{'%', 'P', 'D', 'F'}, Bytes(64, 0x20)})
    EXPECT_EQ(decode_image_rgb8(bytes).error().message(), "The image format could not be determined");
}

TEST(DecodeImage, headers_claiming_huge_sizes_are_refused_before_allocating) {
  Bytes ff{'f', 'a', 'r', 'b', 'f', 'e', 'l', 'd'};
  // 100000 x 100000 at 8 bytes per pixel is 8e10 bytes, refused by check_dimensions before any
  // allocation.
  be32(ff, 100000), be32(ff, 100000);
  auto image = decode_image_rgb8(ff);
  ASSERT_FALSE(image.ok());
  EXPECT_NE(image.error().message().find("too large"), std::string::npos) << image.error().message();
}

TEST(DecodeImage, a_few_bytes_cannot_claim_a_huge_qoi_image) {
  Bytes q{'q', 'o', 'i', 'f'};
  // A height of 0x05ff0000 passes the size check at 4 bytes per pixel under the default limit.
  // That leaves only the chunk-count check to refuse the 3 data bytes.
  be32(q, 1), be32(q, 0x05ff0000);
  q.insert(q.end(), {4, 0, 0xfe, 0, 0x3d, 0, 0, 0, 0, 0, 0, 0, 1});
  auto image = decode_image_rgb8(q);
  ASSERT_FALSE(image.ok());
  EXPECT_EQ(image.error().message(), "Format error decoding QOI: the image data is truncated");
}

TEST(DecodeImage, a_jpeg_keeps_its_colour) {
  Bytes o;
  Bytes px;
  // A uniform colour keeps JPEG error small, which the tolerance of 3 allows.
  for (int i = 0; i < 16 * 16; ++i) px.insert(px.end(), {40, 120, 200});
  stbi_write_jpg_to_func(append, &o, 16, 16, 3, px.data(), 95);
  auto image = decode_image_rgb8(o);
  ASSERT_TRUE(image.ok()) << image.error().message();
  EXPECT_NEAR(image->rgb[0], 40, 3);
  EXPECT_NEAR(image->rgb[1], 120, 3);
  EXPECT_NEAR(image->rgb[2], 200, 3);
}

}  // namespace
}  // namespace vantle

namespace vantle {
namespace {

TEST(PngRgbStream, only_8_bit_rgb_pngs_keep_their_rows_and_they_fail_like_the_decoder) {
  // An RGBA PNG and a non-PNG both answer nullopt, not an error.
  EXPECT_FALSE(png_rgb_stream(png_rgba()).has_value());
  EXPECT_FALSE(png_rgb_stream(bmp()).has_value());
  auto stream = png_rgb_stream(png_rgb());
  ASSERT_TRUE(stream.has_value() && stream->ok());
  EXPECT_EQ(stream->value().width, std::uint32_t{kW});
  EXPECT_EQ(stream->value().height, std::uint32_t{kH});
  // A damaged file: both entries refuse it with the same text.
  for (std::size_t at : {std::size_t{40}, png_rgb().size() - 20, png_rgb().size() / 2}) {
    Bytes broken = png_rgb();
    broken.resize(at);
    auto passed = png_rgb_stream(broken);
    auto decoded = decode_image_rgb8(broken);
    ASSERT_TRUE(passed.has_value());
    ASSERT_FALSE(decoded.ok()) << at;
    ASSERT_FALSE(passed->ok()) << at;
    EXPECT_EQ(passed->error().message(), decoded.error().message());
  }
}

}  // namespace
}  // namespace vantle
