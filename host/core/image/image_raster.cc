// PNG (libspng), JPEG (libjpeg-turbo), GIF (giflib) and WebP (libwebp).
// jpeglib.h uses FILE without including <cstdio>, so that comes first.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gif_lib.h>
#include <spng.h>
#include <webp/decode.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "core/image/image_decoders.h"

namespace vantle::image {

// ---- PNG ----------------------------------------------------------------

Result<RgbImage> decode_png(Bytes bytes) {
  // Owning the context with spng_ctx_free releases it on every early return.
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  if (!ctx) return decode_error("PNG", "out of memory");
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  // Caps both the size of a single chunk and the total cached chunk data at 64 MiB.
  spng_set_chunk_limits(ctx.get(), 64u << 20, 64u << 20);
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return decode_error("PNG", spng_strerror(e));
  // Checked at 4 bytes per pixel because the RGBA path holds that much before compaction.
  if (auto ok = check_dimensions("PNG", ihdr.width, ihdr.height, 4); !ok.ok()) return ok.error();
  // Straight to RGB when libspng converts this colour type itself (it drops
  // alpha and keeps the colour values); otherwise through RGBA.
  int format = SPNG_FMT_RGB8;
  std::size_t size = 0;
  // Asking the size for RGB8 fails when libspng cannot produce that format from this colour type,
  // and that failure selects the RGBA path.
  if (spng_decoded_image_size(ctx.get(), format, &size) != 0) {
    format = SPNG_FMT_RGBA8;
    if (int e = spng_decoded_image_size(ctx.get(), format, &size)) return decode_error("PNG", spng_strerror(e));
  }
  RgbImage image;
  image.width = ihdr.width;
  image.height = ihdr.height;
  // The allocator leaves these bytes uninitialised; spng_decode_image writes all of them.
  image.rgb.resize(size);
  if (int e = spng_decode_image(ctx.get(), image.rgb.data(), size, format, 0))
    return decode_error("PNG", spng_strerror(e));
  if (format == SPNG_FMT_RGBA8) {
    const std::size_t pixels = std::size_t{image.width} * image.height;
    std::uint8_t* out = image.rgb.data();
    const std::uint8_t* in = image.rgb.data();
    // Compaction in place. Pixel i moves from 4i to 3i, so writes only land on bytes already read;
    // for example, pixel 1 moves from 4..6 to 3..5. memmove covers the overlap within a pixel.
    for (std::size_t i = 0; i < pixels; ++i, in += 4, out += 3) std::memmove(out, in, 3);
    image.rgb.resize(pixels * 3);
    image.rgb.shrink_to_fit();
  }
  return image;
}

}  // namespace vantle::image

namespace vantle {

std::optional<Result<PngRgbStream>> png_rgb_stream(std::span<const std::uint8_t> bytes) {
  using image::decode_error;
  // No bounds check here; the chunk loop keeps at+12 within the buffer before calling it.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  // Signature, then IHDR: depth 8, colour type 2 (RGB), no interlacing.
  if (bytes.size() < 33 || std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) != 0 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return std::nullopt;
  // IHDR data starts at 16 (signature, length, type), so width and height fill 16..23 and the
  // three tested bytes fall at 24, 25 and 28. The 33-byte minimum covers the chunk and its CRC.
  if (bytes[24] != 8 || bytes[25] != 2 || bytes[28] != 0) return std::nullopt;

  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
  if (!ctx) return Result<PngRgbStream>(decode_error("PNG", "out of memory"));
  spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size());
  spng_set_chunk_limits(ctx.get(), 64u << 20, 64u << 20);
  spng_ihdr ihdr{};
  if (int e = spng_get_ihdr(ctx.get(), &ihdr)) return Result<PngRgbStream>(decode_error("PNG", spng_strerror(e)));
  // The same checks and texts as decode_png, so a failure reads the same from both entries.
  if (auto ok = image::check_dimensions("PNG", ihdr.width, ihdr.height, 4); !ok.ok())
    return Result<PngRgbStream>(ok.error());
  std::size_t size = 0;
  if (int e = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGB8, &size))
    return Result<PngRgbStream>(decode_error("PNG", spng_strerror(e)));
  // All RGB8 rows are equal in length; for example, 4 x 3 gives 36 bytes and rows of 12.
  const std::size_t row_size = size / ihdr.height;
  // Progressive mode with no buffer: rows are pulled one at a time below, so only one row is ever
  // held.
  if (int e = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE))
    return Result<PngRgbStream>(decode_error("PNG", spng_strerror(e)));
  std::vector<std::uint8_t> row(row_size);
  while (true) {
    const int e = spng_decode_row(ctx.get(), row.data(), row.size());
    // SPNG_EOI follows the last row; any other nonzero code is a failure with libspng's text.
    if (e == SPNG_EOI) break;
    if (e) return Result<PngRgbStream>(decode_error("PNG", spng_strerror(e)));
  }
  // The rows decoded, so the chunks are sound: gather the IDAT data.
  PngRgbStream stream;
  stream.width = ihdr.width;
  stream.height = ihdr.height;
  // Each chunk is a 4-byte length, 4-byte type, the data and a 4-byte CRC, hence the 12 + length
  // step from offset 8. The IDAT payloads are concatenated in file order.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::uint32_t length = be32(at);
    // The loop condition keeps at+12 within the size, so this subtraction cannot underflow, and
    // comparing this way avoids overflowing at+length.
    if (length > bytes.size() - at - 12) break;
    if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0)
      stream.zlib.insert(stream.zlib.end(), bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
    if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) break;
    at += 12 + std::size_t{length};
  }
  return Result<PngRgbStream>(std::move(stream));
}

}  // namespace vantle

namespace vantle::image {

// ---- JPEG ---------------------------------------------------------------

namespace {

// mgr must stay the first member: info->err points at it, and jpeg_fail casts that pointer back to
// the whole struct.
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg calls this on a fatal error. It saves the text, then jumps back to the setjmp in
// jpeg_decode_into and never returns.
void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Discards libjpeg's warning messages.
void jpeg_quiet(j_common_ptr, int) {}

// Decodes into `out` (sized here). Only trivially destructible objects live in
// this frame, because libjpeg reports errors by jumping out of it.
bool jpeg_decode_into(const std::uint8_t* data, std::size_t size, RgbImage* out, JpegErrors* errors,
                      std::string* failure) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors->mgr);
  errors->mgr.error_exit = jpeg_fail;
  errors->mgr.emit_message = jpeg_quiet;
  // Nonzero only when jpeg_fail jumped here: the saved text is handed back and the decompressor
  // destroyed.
  if (setjmp(errors->jump)) {
    *failure = errors->message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // CMYK and YCCK are requested as CMYK and turned into RGB by hand below.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Runs after the header and before jpeg_start_decompress, so nothing large is allocated for a
  // refused size.
  if (auto ok = check_dimensions("JPEG", info.image_width, info.image_height, 4); !ok.ok()) {
    *failure = ok.error().message();
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  out->width = info.output_width;
  out->height = info.output_height;
  out->rgb.resize(std::size_t{out->width} * out->height * 3);
  // The 4-byte-per-pixel CMYK row lives in libjpeg's image pool and is released with the
  // decompressor, keeping the frame free of C++ objects.
  JSAMPLE* row = cmyk ? static_cast<JSAMPLE*>((*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info),
                                                                        JPOOL_IMAGE, out->width * 4, 1)[0])
                      : nullptr;
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    // RGB rows are decoded straight into their final place in the output.
    std::uint8_t* dest = out->rgb.data() + std::size_t{info.output_scanline} * out->width * 3;
    if (!cmyk) {
      JSAMPROW rows[1] = {dest};
      jpeg_read_scanlines(&info, rows, 1);
      continue;
    }
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    for (std::uint32_t x = 0; x < out->width; ++x) {
      unsigned c = row[4 * x], m = row[4 * x + 1], y = row[4 * x + 2], k = row[4 * x + 3];
      // Adobe writes CMYK inverted; plain CMYK is converted the usual way.
      if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
      // Worked example: after inversion, c=200 and k=128 give 200*128/255 = 100. With k=255 the
      // value stays c.
      dest[3 * x] = static_cast<std::uint8_t>(c * k / 255);
      dest[3 * x + 1] = static_cast<std::uint8_t>(m * k / 255);
      dest[3 * x + 2] = static_cast<std::uint8_t>(y * k / 255);
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

Result<RgbImage> decode_jpeg(Bytes bytes) {
  RgbImage image;
  JpegErrors errors{};
  std::string failure;
  if (!jpeg_decode_into(bytes.data(), bytes.size(), &image, &errors, &failure)) {
    // check_dimensions texts already carry their own prefix, so only libjpeg messages are wrapped.
    if (failure.rfind("The image", 0) == 0 || failure.rfind("Format error", 0) == 0) return Error(failure);
    return decode_error("JPEG", failure);
  }
  return image;
}

// ---- GIF ----------------------------------------------------------------

namespace {

struct GifSource {
  Bytes bytes;
  std::size_t offset = 0;
};

// Copies at most the bytes left. offset never exceeds the size, so the subtraction is safe, and a
// short count tells giflib the data ran out.
int gif_read(GifFileType* gif, GifByteType* buffer, int length) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), source->bytes.size() - source->offset);
  std::memcpy(buffer, source->bytes.data() + source->offset, n);
  source->offset += n;
  return static_cast<int>(n);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    // The close status is ignored; the decode result is already decided.
    DGifCloseFile(gif, &ignored);
  }
};

Error gif_error(int code) {
  const char* text = GifErrorString(code);
  return decode_error("GIF", text ? text : "unknown error");
}

}  // namespace

// The first frame, drawn on the logical screen; pixels outside it or of the
// transparent colour are black (their alpha would be zero).
Result<RgbImage> decode_gif(Bytes bytes) {
  GifSource source{bytes};
  int error = 0;
  std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, gif_read, &error));
  if (!gif) return gif_error(error);
  // The logical screen is the output size, checked at 3 bytes per pixel.
  if (auto ok = check_dimensions("GIF", gif->SWidth, gif->SHeight, 3); !ok.ok()) return ok.error();
  int transparent = -1;
  while (true) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return decode_error("GIF", "the file has no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return gif_error(gif->Error);
      // In a graphics control block, ext[0] is the length and bit 0 of ext[1] flags transparency,
      // with the index in ext[4]. A later block replaces an earlier index.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      // Drains the remaining sub-blocks, so the next record type is read from the right place.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return gif_error(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error(gif->Error);
    const GifImageDesc& desc = gif->Image;
    // A frame's local colour table takes precedence over the global one.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return decode_error("GIF", "the image has no colour table");
    if (desc.Width <= 0 || desc.Height <= 0) return decode_error("GIF", "the frame has no pixels");
    // Zeroed, so pixels the frame does not cover, or that are transparent, stay black.
    RgbImage image = blank_rgb(static_cast<std::uint32_t>(gif->SWidth), static_cast<std::uint32_t>(gif->SHeight));
    std::vector<GifByteType> line(static_cast<std::size_t>(desc.Width));
    auto paint = [&](int y) {
      const int row = desc.Top + y;
      if (row < 0 || row >= gif->SHeight) return;
      std::uint8_t* out = image.rgb.data() + std::size_t(row) * image.width * 3;
      for (int x = 0; x < desc.Width; ++x) {
        const int col = desc.Left + x;
        const int index = line[std::size_t(x)];
        // Off-screen columns, the transparent index and indices past a short table are skipped.
        if (col < 0 || col >= gif->SWidth || index == transparent || index >= map->ColorCount) continue;
        out[3 * col] = map->Colors[index].Red;
        out[3 * col + 1] = map->Colors[index].Green;
        out[3 * col + 2] = map->Colors[index].Blue;
      }
    };
    if (desc.Interlace) {
      // Rows arrive in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every
      // 2nd from 1. For example, height 5 gives 0, 4, 2, 1, 3.
      const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < desc.Height; y += step[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gif_error(gif->Error);
          paint(y);
        }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gif_error(gif->Error);
        paint(y);
      }
    }
    // Returns after the first image record; later frames are never read.
    return image;
  }
}

// ---- WebP ---------------------------------------------------------------

namespace {

const char* webp_status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "invalid bitstream";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
      return "decoding suspended";
    case VP8_STATUS_USER_ABORT:
      return "decoding aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "the file is truncated";
    default:
      return "unknown error";
  }
}

}  // namespace

Result<RgbImage> decode_webp(Bytes bytes) {
  WebPBitstreamFeatures features{};
  // Reads only the header, so the size check precedes allocation.
  if (VP8StatusCode s = WebPGetFeatures(bytes.data(), bytes.size(), &features); s != VP8_STATUS_OK)
    return decode_error("WebP", webp_status_text(s));
  if (auto ok = check_dimensions("WebP", features.width, features.height, 4); !ok.ok()) return ok.error();
  RgbImage image = blank_rgb(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return decode_error("WebP", "library version mismatch");
  config.output.colorspace = MODE_RGB;
  // Decoding writes into image.rgb at a stride of width*3, as RGB without alpha.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.rgb.data();
  config.output.u.RGBA.stride = static_cast<int>(image.width * 3);
  config.output.u.RGBA.size = image.rgb.size();
  VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  // Called on both success and failure, before the status is checked.
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) return decode_error("WebP", webp_status_text(status));
  return image;
}

}  // namespace vantle::image
