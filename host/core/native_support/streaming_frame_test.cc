/*
 * Checks the packed-to-RGB conversion across several layouts and row strides, its refusal of sizes
 * that do not fit the bytes, and a PNG round trip through the project's image decoder. It also
 * checks that writing fails for a short frame and for an unwritable path. One 3 x 2 image with six
 * known colours, `kExpected` in plain RGB, serves every case.
 */
#include "core/native_support/streaming_frame.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/image/image_decode.h"

namespace vantle {
namespace {

// A 3 x 2 frame in the layout given, each row padded to `stride` bytes with 0xEE.
std::vector<std::uint8_t> packed(PackedLayout layout, std::size_t stride) {
  const std::uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {0, 0, 0}, {255, 255, 255}};
  std::vector<std::uint8_t> bytes(stride * 2, 0xEE);
  for (int i = 0; i < 6; ++i) {
    // Pixel i sits in row i / 3 and column i % 3. For example, pixel 4 starts at stride +
    // pixel_stride.
    std::uint8_t* pixel =
        bytes.data() + stride * static_cast<std::size_t>(i / 3) + static_cast<std::size_t>(i % 3 * layout.pixel_stride);
    pixel[layout.red] = colours[i][0];
    pixel[layout.green] = colours[i][1];
    pixel[layout.blue] = colours[i][2];
  }
  return bytes;
}

const std::vector<std::uint8_t> kExpected = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 0, 0, 0, 255, 255, 255};

TEST(StreamingFrame, packed_rgb_layouts_with_padded_rows_become_plain_rgb) {
  // The cases differ in pixel size, channel order and padding, yet all must yield the same six
  // colours.
  for (const auto& [layout, stride] : std::vector<std::pair<PackedLayout, std::size_t>>{
           {{4, 2, 1, 0}, 12},  // BGRx, unpadded
           {{4, 2, 1, 0}, 16},  // BGRx, padded rows
           {{4, 1, 2, 3}, 12},  // xRGB
           {{3, 0, 1, 2}, 12},  // RGB, padded
       }) {
    auto frame = rgb_frame_from_packed(packed(layout, stride), 3, 2, stride, layout);
    ASSERT_TRUE(frame.ok()) << frame.error().message();
    EXPECT_EQ(frame->width, 3);
    EXPECT_EQ(frame->height, 2);
    EXPECT_EQ(frame->rgb, kExpected) << layout.pixel_stride << " " << stride;
  }
}

TEST(StreamingFrame, sizes_that_do_not_fit_the_bytes_are_refused) {
  const PackedLayout bgrx{4, 2, 1, 0};
  const auto bytes = packed(bgrx, 12);
  // Three rows would need 12 * 2 + 12 = 36 bytes, but only 24 are given.
  EXPECT_FALSE(rgb_frame_from_packed(bytes, 3, 3, 12, bgrx).ok());  // a row too many
  // Four BGRx pixels need 16 bytes per row, more than the 12-byte stride.
  EXPECT_FALSE(rgb_frame_from_packed(bytes, 4, 2, 12, bgrx).ok());  // rows wider than their stride
  EXPECT_FALSE(rgb_frame_from_packed(bytes, 0, 2, 12, bgrx).ok());
  EXPECT_FALSE(rgb_frame_from_packed(bytes, 3, 2, 12, PackedLayout{2, 2, 1, 0}).ok());  // red past the pixel
  // The last row needs no padding after it.
  EXPECT_TRUE(rgb_frame_from_packed(std::span(bytes).first(12 + 12), 3, 2, 12, bgrx).ok());
}

TEST(StreamingFrame, a_written_png_decodes_to_the_same_pixels) {
  // The process id keeps the folder apart from other runs of this test at the same time.
  const std::string dir = ::testing::TempDir() + "/vantle-frame-" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/frame.png";
  RgbFrame frame{3, 2, kExpected};
  ASSERT_TRUE(write_frame_png(frame, path).ok());
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto decoded = decode_image_rgb8(bytes);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(decoded->width, 3u);
  EXPECT_EQ(decoded->height, 2u);
  EXPECT_EQ(std::vector<std::uint8_t>(decoded->rgb.begin(), decoded->rgb.end()), kExpected);

  // Three bytes cannot hold the 3 * 2 * 3 = 18 that a 3 x 2 frame needs.
  EXPECT_FALSE(write_frame_png(RgbFrame{3, 2, {1, 2, 3}}, dir + "/short.png").ok());
  // The folder "missing" is never created, so opening the file fails and the error text must
  // contain the full path.
  auto unwritable = write_frame_png(frame, dir + "/missing/frame.png");
  ASSERT_FALSE(unwritable.ok());
  EXPECT_NE(unwritable.error().message().find(dir + "/missing/frame.png"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vantle
