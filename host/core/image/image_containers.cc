// Formats simple enough to read by hand: ICO (a directory of PNG or BMP
// images), DDS (uncompressed and BC1 to BC3 blocks), and the PNM forms that
// stb_image leaves out (P1 to P4, PAM).
#include <cctype>
#include <cstring>
#include <string>

#include "core/image/image_decoders.h"

namespace vantle::image {

namespace {

// Reads little-endian values. le32 combines two le16 reads, low half first.
std::uint32_t le16(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::uint32_t le32(const std::uint8_t* p) {
  return le16(p) | (le16(p + 2) << 16);
}
void put_le32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// ---- ICO ----------------------------------------------------------------

Result<RgbImage> decode_ico(Bytes bytes) {
  // Six bytes cover the reserved word, the type and the image count read at offset 4. Each
  // directory entry after them is 16 bytes.
  if (bytes.size() < 6) return decode_error("ICO", "the header is truncated");
  const std::uint32_t count = le16(bytes.data() + 4);
  if (count == 0) return decode_error("ICO", "the directory is empty");
  if (bytes.size() < 6 + std::size_t{count} * 16) return decode_error("ICO", "the directory is truncated");
  // The largest entry, then the deepest colour.
  std::size_t best = 0;
  std::uint64_t best_rank = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = bytes.data() + 6 + std::size_t{i} * 16;
    // A width or height byte of 0 means 256.
    const std::uint64_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // Area fills the high bits and the colour depth's low byte the bottom 8, so area decides
    // first. A 32x32 entry at 32 bits ranks 1024<<8|32 = 262176; a 48x48 entry at 8 bits ranks
    // 2304<<8|8 = 589832 and wins.
    const std::uint64_t rank = (w * h << 8) | (le16(e + 6) & 0xff);
    // The comparison is strict, so among equal ranks the first entry is kept.
    if (i == 0 || rank > best_rank) best = i, best_rank = rank;
  }
  const std::uint8_t* e = bytes.data() + 6 + best * 16;
  const std::uint32_t size = le32(e + 8), offset = le32(e + 12);
  // Checking size against bytes.size() - offset, once offset is known to fit, avoids overflowing
  // offset + size. The minimum of 16 bytes covers the 8-byte signature compare below.
  if (offset > bytes.size() || size > bytes.size() - offset || size < 16)
    return decode_error("ICO", "the image entry lies outside the file");
  Bytes entry = bytes.subspan(offset, size);
  if (std::memcmp(entry.data(), "\x89PNG\r\n\x1a\n", 8) == 0) return decode_png(entry);
  // A BMP without its file header, twice as tall (colour rows, then the mask).
  const std::uint32_t header_size = le32(entry.data());
  // A header of at least 40 bytes that fits in the entry guarantees the reads at offsets 8, 14 and
  // 32.
  if (header_size < 40 || header_size > entry.size()) return decode_error("ICO", "invalid bitmap header");
  const std::uint32_t bits = le16(entry.data() + 14);
  std::uint32_t colours = le32(entry.data() + 32);
  // A palette count of 0 means the full palette for the depth: 8 bits gives 256 entries. Deeper
  // images have no palette.
  if (bits <= 8 && colours == 0) colours = 1u << bits;
  if (bits > 8) colours = 0;
  std::vector<std::uint8_t> bmp(14 + entry.size());
  bmp[0] = 'B', bmp[1] = 'M';
  put_le32(bmp.data() + 2, static_cast<std::uint32_t>(bmp.size()));
  // The pixel data starts after the file header, the bitmap header and the 4-byte palette entries.
  // For 8 bits with a 40-byte header that is 14 + 40 + 1024 = 1078.
  put_le32(bmp.data() + 10, 14 + header_size + colours * 4);
  std::memcpy(bmp.data() + 14, entry.data(), entry.size());
  const auto height = static_cast<std::int32_t>(le32(entry.data() + 8));
  // The stored height counts the colour rows plus the mask rows, so it is halved: 64 becomes 32.
  // The signed cast keeps a negative (top-down) height negative.
  put_le32(bmp.data() + 14 + 8, static_cast<std::uint32_t>(height / 2));
  return decode_stb(bmp, "ICO");
}

// ---- DDS ----------------------------------------------------------------

namespace {

void rgb565(std::uint32_t c, std::uint8_t out[3]) {
  const std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Expands 5 and 6-bit channels to 8 bits with rounding: r = 31 gives 7920 / 31 = 255, and r = 16
  // gives 4095 / 31 = 132.
  out[0] = static_cast<std::uint8_t>((r * 255 + 15) / 31);
  out[1] = static_cast<std::uint8_t>((g * 255 + 31) / 63);
  out[2] = static_cast<std::uint8_t>((b * 255 + 15) / 31);
}

// One 4 x 4 colour block; `four_colour` forces the four-colour mode of BC2/BC3.
void decode_colour_block(const std::uint8_t* block, bool four_colour, RgbImage& image, std::uint32_t bx,
                         std::uint32_t by) {
  std::uint8_t palette[4][3];
  const std::uint32_t c0 = le16(block), c1 = le16(block + 2);
  rgb565(c0, palette[0]);
  rgb565(c1, palette[1]);
  for (int c = 0; c < 3; ++c) {
    // A block whose first colour is not above the second uses the three-colour mode: a midpoint
    // and black.
    if (four_colour || c0 > c1) {
      palette[2][c] = static_cast<std::uint8_t>((2 * palette[0][c] + palette[1][c]) / 3);
      palette[3][c] = static_cast<std::uint8_t>((palette[0][c] + 2 * palette[1][c]) / 3);
    } else {
      palette[2][c] = static_cast<std::uint8_t>((palette[0][c] + palette[1][c]) / 2);
      palette[3][c] = 0;  // transparent black
    }
  }
  const std::uint32_t indices = le32(block + 4);
  for (std::uint32_t i = 0; i < 16; ++i) {
    // Each index takes 2 bits, pixel i at bits 2i, in row order within the block. Pixels past the
    // image edge are skipped, so a width of 5 uses 2 block columns with 3 columns of the second
    // block dropped.
    const std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
    if (x >= image.width || y >= image.height) continue;
    std::memcpy(&image.rgb[(std::size_t{y} * image.width + x) * 3], palette[(indices >> (2 * i)) & 3], 3);
  }
}

// Moves the masked field down to bit 0 and scales it to 0..255. A 0xF800 mask has a shift of 11
// and a max of 31, so a full field gives 255. A zero mask gives 0.
std::uint8_t masked(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const std::uint32_t max = mask >> shift;
  return static_cast<std::uint8_t>(((value & mask) >> shift) * 255 / max);
}

}  // namespace

Result<RgbImage> decode_dds(Bytes bytes) {
  if (bytes.size() < 128) return decode_error("DDS", "the header is truncated");
  // Skips the 4-byte magic. The 124-byte header follows, so pixel data starts at byte 128.
  const std::uint8_t* h = bytes.data() + 4;
  const std::uint32_t height = le32(h + 8), width = le32(h + 12);
  const std::uint8_t* pf = h + 72;
  const std::uint32_t pf_flags = le32(pf + 4);
  if (auto ok = check_dimensions("DDS", width, height, 3); !ok.ok()) return ok.error();
  Bytes data = bytes.subspan(128);
  RgbImage image = blank_rgb(width, height);
  if (pf_flags & 0x4) {  // compressed, named by a four-character code
    const std::string code(reinterpret_cast<const char*>(pf + 8), 4);
    std::size_t block_size;
    if (code == "DXT1")
      block_size = 8;
    else if (code == "DXT2" || code == "DXT3" || code == "DXT4" || code == "DXT5")
      block_size = 16;
    else
      return decode_error("DDS", "unsupported compression " + code);
    const std::uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    // Comparing by division avoids overflowing block count times block size.
    if (data.size() / block_size < std::uint64_t{bw} * bh) return decode_error("DDS", "the image data is truncated");
    const std::uint8_t* block = data.data();
    for (std::uint32_t by = 0; by < bh; ++by)
      for (std::uint32_t bx = 0; bx < bw; ++bx, block += block_size)
        decode_colour_block(block + block_size - 8, block_size == 16, image, bx, by);
    return image;
  }
  const std::uint32_t bits = le32(pf + 12);
  // A pixel format flagged neither 0x40 nor 0x20000 is refused. Only whole-byte pixel sizes from 1
  // to 4 are read.
  if (!(pf_flags & (0x40 | 0x20000)) || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return decode_error("DDS", "unsupported pixel format");
  const std::uint32_t bytes_per_pixel = bits / 8;
  const std::uint32_t rmask = le32(pf + 16), gmask = le32(pf + 20), bmask = le32(pf + 24);
  if (data.size() / bytes_per_pixel < std::uint64_t{width} * height)
    return decode_error("DDS", "the image data is truncated");
  // Without the 0x40 flag the red mask gives a grey value, which is copied to all three channels.
  const bool luminance = !(pf_flags & 0x40);
  const std::uint8_t* in = data.data();
  std::uint8_t* out = image.rgb.data();
  for (std::size_t i = 0, n = std::size_t{width} * height; i < n; ++i, in += bytes_per_pixel, out += 3) {
    std::uint32_t v = 0;
    // Samples are little-endian, at most 4 bytes.
    for (std::uint32_t b = 0; b < bytes_per_pixel; ++b) v |= std::uint32_t{in[b]} << (8 * b);
    out[0] = masked(v, rmask);
    out[1] = luminance ? out[0] : masked(v, gmask);
    out[2] = luminance ? out[0] : masked(v, bmask);
  }
  return image;
}

// ---- PNM: P1 to P4 and PAM ------------------------------------------------

namespace {

class PnmReader {
 public:
  explicit PnmReader(Bytes bytes) : bytes_(bytes) {}
  // The next whitespace-separated token, skipping comments.
  std::string token() {
    while (pos_ < bytes_.size()) {
      const char c = static_cast<char>(bytes_[pos_]);
      if (c == '#') {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++pos_;
      } else {
        break;
      }
    }
    std::string t;
    // A token stops at whitespace or '#' and at 32 characters, so an overlong word is split
    // instead of growing without end.
    while (pos_ < bytes_.size() && !std::isspace(bytes_[pos_]) && bytes_[pos_] != '#' && t.size() < 32)
      t += static_cast<char>(bytes_[pos_++]);
    return t;
  }
  bool number(std::uint64_t& out) {
    const std::string t = token();
    // At most 10 digits keeps stoull within 64 bits and avoids its exceptions.
    if (t.empty() || t.size() > 10 || t.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stoull(t);
    return true;
  }
  // A P1 digit: ones and zeros may be written without separators.
  bool bit(std::uint8_t& out) {
    while (pos_ < bytes_.size() && (std::isspace(bytes_[pos_]) || bytes_[pos_] == '#')) {
      if (bytes_[pos_] == '#')
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      else
        ++pos_;
    }
    if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return false;
    out = bytes_[pos_++] == '1';
    return true;
  }
  // Binary data starts after exactly one whitespace byte following the header.
  Bytes rest_after_one_space() { return bytes_.subspan(std::min(pos_ + 1, bytes_.size())); }

 private:
  Bytes bytes_;
  // Starts past the two-byte magic such as "P1".
  std::size_t pos_ = 2;
};

}  // namespace

Result<RgbImage> decode_pnm(Bytes bytes) {
  PnmReader r(bytes);
  // The second magic byte picks the form. '7' is PAM with keyed header lines; the others have a
  // positional width, height and, for '2' and '3', a maximum value.
  const char kind = static_cast<char>(bytes[1]);
  std::uint64_t width = 0, height = 0, maxval = 1, depth = 0;
  if (kind == '7') {
    for (std::string key = r.token(); key != "ENDHDR"; key = r.token()) {
      if (key.empty()) return decode_error("PNM", "the PAM header has no ENDHDR");
      std::uint64_t* field = key == "WIDTH"    ? &width
                             : key == "HEIGHT" ? &height
                             : key == "DEPTH"  ? &depth
                             : key == "MAXVAL" ? &maxval
                                               : nullptr;
      if (field && !r.number(*field)) return decode_error("PNM", "invalid " + key + " in the PAM header");
      if (!field && key != "TUPLTYPE") return decode_error("PNM", "unknown PAM header line " + key);
      // TUPLTYPE's value is read and ignored.
      if (key == "TUPLTYPE") r.token();
    }
    if (depth < 1 || depth > 4) return decode_error("PNM", "unsupported PAM depth " + std::to_string(depth));
  } else {
    if (!r.number(width) || !r.number(height)) return decode_error("PNM", "invalid size in the header");
    if ((kind == '2' || kind == '3') && !r.number(maxval)) return decode_error("PNM", "invalid maximum value");
    depth = kind == '3' ? 3 : 1;
  }
  // maxval stays 1 for the bit forms. Two-byte PAM samples need a maximum above 255, up to 65535.
  if (maxval < 1 || maxval > 65535) return decode_error("PNM", "invalid maximum value");
  if (auto ok = check_dimensions("PNM", width, height, 3); !ok.ok()) return ok.error();
  RgbImage image = blank_rgb(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  const std::size_t pixels = std::size_t(width) * height;
  // Clamps a sample to maxval, then scales it to 0..255: with maxval 15, a value of 7 gives 7 *
  // 255 / 15 = 119.
  auto scale = [maxval](std::uint64_t v) { return static_cast<std::uint8_t>(std::min(v, maxval) * 255 / maxval); };
  auto put = [&](std::size_t i, const std::uint8_t* rgb) { std::memcpy(&image.rgb[i * 3], rgb, 3); };
  if (kind == '1' || kind == '4') {
    Bytes data = kind == '4' ? r.rest_after_one_space() : Bytes{};
    // Each P4 row is padded to whole bytes: a width of 10 takes 2 bytes.
    const std::size_t stride = (width + 7) / 8;
    if (kind == '4' && data.size() / stride < height) return decode_error("PNM", "the image data is truncated");
    for (std::size_t i = 0; i < pixels; ++i) {
      std::uint8_t black = 0;
      if (kind == '4')
        black = (data[(i / width) * stride + (i % width) / 8] >> (7 - (i % width) % 8)) & 1;
      else if (!r.bit(black))
        return decode_error("PNM", "the image data is truncated or invalid");
      const std::uint8_t v = black ? 0 : 255, rgb[3] = {v, v, v};
      put(i, rgb);
    }
    return image;
  }
  if (kind == '2' || kind == '3') {
    for (std::size_t i = 0; i < pixels; ++i) {
      std::uint8_t rgb[3];
      for (std::uint64_t c = 0; c < depth; ++c) {
        std::uint64_t v = 0;
        if (!r.number(v)) return decode_error("PNM", "the image data is truncated or invalid");
        rgb[c] = scale(v);
      }
      if (depth == 1) rgb[1] = rgb[2] = rgb[0];
      put(i, rgb);
    }
    return image;
  }
  // PAM: binary samples, 1 or 2 bytes each (big-endian).
  Bytes data = r.rest_after_one_space();
  const std::size_t sample_bytes = maxval > 255 ? 2 : 1;
  // Dividing avoids overflow in the byte count. With depth 2 or 4, the last sample of each pixel
  // is read but not used.
  if (data.size() / (sample_bytes * depth) < pixels) return decode_error("PNM", "the image data is truncated");
  const std::uint8_t* in = data.data();
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint8_t s[4] = {0, 0, 0, 0};
    for (std::uint64_t c = 0; c < depth; ++c, in += sample_bytes)
      s[c] = scale(sample_bytes == 2 ? (std::uint64_t{in[0]} << 8) | in[1] : in[0]);
    // Grey (with or without alpha) is spread; colour keeps its three channels.
    const std::uint8_t rgb[3] = {s[0], depth >= 3 ? s[1] : s[0], depth >= 3 ? s[2] : s[0]};
    put(i, rgb);
  }
  return image;
}

}  // namespace vantle::image
