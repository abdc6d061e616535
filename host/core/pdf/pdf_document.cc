/*
 * Builds a PDF in memory with qpdf and streams it to a file descriptor. create fills the Info
 * dictionary and an /OCProperties dictionary whose /OCGs and /D /Order hold the same State::layers
 * array, which each page then appends its layer to. The two public add_page overloads turn a page
 * into ImageData: raw RGB is compressed here with libdeflate, and PNG rows pass through with
 * predictor parameters. The private add_page then makes the image XObject, content stream and
 * page. write_to sends everything through FdPipeline, and every exception becomes an Error.
 */
#include "core/pdf/pdf_document.h"

// qpdf 11: use std::shared_ptr, not its legacy PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <libdeflate.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>
#include <vector>

#include "core/base/os_error.h"

namespace vantle {

namespace {

// Report pages are mostly flat colour: a low level already compresses them
// well and keeps the export fast.
constexpr int kFlateLevel = 4;

// qpdf's output sink: the document's bytes, written to a descriptor in 8 KiB pieces.
class FdPipeline final : public Pipeline {
 public:
  // Reserving the full size up front means inserts never reallocate.
  explicit FdPipeline(int fd) : Pipeline("PDF file", nullptr), fd_(fd) { buffer_.reserve(kBufferSize); }
  void write(unsigned char const* data, size_t length) override {
    while (length > 0) {
      // n is capped by the buffer's free room. For 20000 bytes into an empty buffer, 8192 are
      // flushed twice and 3616 wait for the next write or finish.
      const std::size_t n = std::min(length, kBufferSize - buffer_.size());
      buffer_.insert(buffer_.end(), data, data + n);
      data += n;
      length -= n;
      if (buffer_.size() == kBufferSize) flush();
    }
  }
  // Called by qpdf once at the end of writing; without it the last partial buffer would never
  // reach the descriptor.
  void finish() override { flush(); }

 private:
  static constexpr std::size_t kBufferSize = 8192;
  void flush() {
    const unsigned char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      const ssize_t n = ::write(fd_, p, left);
      // An interrupted write is retried as is, and a short write advances p so the rest goes next.
      if (n < 0 && errno == EINTR) continue;
      // Pipeline::write has no way to return a failure, so it throws; write_to catches the
      // exception as an Error.
      if (n < 0) throw std::runtime_error(os_error_text(errno));
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }
  int fd_;
  std::vector<unsigned char> buffer_;
};

struct CompressorFree {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

std::string number(float value) {
  char text[32];
  // %.4f never uses exponent notation: 612 becomes "612.0000".
  std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
  return text;
}

}  // namespace

DrawnSize drawn_size(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t page_width_px,
                     std::uint32_t page_height_px) {
  // One scale for both axes keeps the aspect ratio. A 1632x2112 image on an 816x1056 px page gives
  // scale 0.5, so 816x1056 px, and times 72/96 that is 612x792 pt, the full Letter page.
  const float scale = std::min(static_cast<float>(page_width_px) / static_cast<float>(image_width),
                               static_cast<float>(page_height_px) / static_cast<float>(image_height));
  return {static_cast<float>(image_width) * scale * 72.0f / 96.0f,
          static_cast<float>(image_height) * scale * 72.0f / 96.0f};
}

struct PdfDocument::State {
  QPDF pdf;
  // The same handle goes under /OCGs and /D /Order in create, so each layer appended later shows
  // up in both.
  QPDFObjectHandle layers = QPDFObjectHandle::newArray();
  // Null when allocation fails; create checks this before using it.
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor{libdeflate_alloc_compressor(kFlateLevel)};
  // Reused between pages and never zero-filled, so only the bytes the
  // compressor writes become resident.
  Samples scratch;
};

PdfDocument::PdfDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
PdfDocument::~PdfDocument() = default;

Result<std::unique_ptr<PdfDocument>> PdfDocument::create(const std::string& title) {
  try {
    auto state = std::make_unique<State>();
    if (!state->compressor) return Error("cannot create the PDF compressor: out of memory");
    // Starts from an empty document with a catalog and an empty page tree for addPage to extend.
    state->pdf.emptyPDF();
    auto info = state->pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Vantle"));
    state->pdf.getTrailer().replaceKey("/Info", info);
    auto properties = QPDFObjectHandle::newDictionary();
    properties.replaceKey("/OCGs", state->layers);
    auto defaults = QPDFObjectHandle::newDictionary();
    defaults.replaceKey("/Order", state->layers);
    properties.replaceKey("/D", defaults);
    state->pdf.getRoot().replaceKey("/OCProperties", properties);
    return std::unique_ptr<PdfDocument>(new PdfDocument(std::move(state)));
  } catch (const std::exception& e) {
    return Error(std::string("cannot create the PDF document: ") + e.what());
  }
}

// An image stream's data and how to read it.
struct PdfDocument::ImageData {
  std::uint32_t width, height;
  std::shared_ptr<Buffer> zlib;
  QPDFObjectHandle decode_parms;
};

Result<Unit> PdfDocument::add_page(const RgbImage* image, DrawnSize size) {
  // The cast selects the private overload, giving a blank page that holds only its layer.
  if (!image) return add_page(static_cast<const ImageData*>(nullptr), size);
  const std::size_t raw = image->rgb.size();
  // Sized to libdeflate's bound for this input, so the one-shot compression has room for the worst
  // case.
  state_->scratch.resize(libdeflate_zlib_compress_bound(state_->compressor.get(), raw));
  const std::size_t packed = libdeflate_zlib_compress(state_->compressor.get(), image->rgb.data(), raw,
                                                      state_->scratch.data(), state_->scratch.size());
  if (packed == 0) return Error("cannot compress the page image");
  // A null decode_parms means plain zlib data with no predictor. The packed bytes are copied out
  // because scratch is reused by the next page.
  ImageData samples{image->width, image->height, std::make_shared<Buffer>(packed), QPDFObjectHandle::newNull()};
  std::copy_n(state_->scratch.data(), packed, samples.zlib->getBuffer());
  return add_page(&samples, size);
}

Result<Unit> PdfDocument::add_page(const PngRgbStream& image, DrawnSize size) {
  // The stream gets its own copy, so it no longer depends on `image` once this call returns.
  ImageData samples{image.width, image.height, std::make_shared<Buffer>(image.zlib.size()),
                    QPDFObjectHandle::newDictionary()};
  std::copy(image.zlib.begin(), image.zlib.end(), samples.zlib->getBuffer());
  // Predictor 15: every row starts with its PNG filter type.
  samples.decode_parms.replaceKey("/Predictor", QPDFObjectHandle::newInteger(15));
  samples.decode_parms.replaceKey("/Colors", QPDFObjectHandle::newInteger(3));
  samples.decode_parms.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
  // With 3 colours at 8 bits, each row is 3 * width bytes plus its one filter byte.
  samples.decode_parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(image.width));
  return add_page(&samples, size);
}

Result<Unit> PdfDocument::add_page(const ImageData* image, DrawnSize size) {
  try {
    QPDF& pdf = state_->pdf;
    // Each page gets a new layer object. Every layer is named "Layer 1", and /L1 is only a name
    // local to this page's resources.
    auto layer = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Layer 1) >>"));
    state_->layers.appendItem(layer);
    auto properties = QPDFObjectHandle::newDictionary();
    properties.replaceKey("/L1", layer);
    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Properties", properties);

    // BDC ... EMC marks the page content as belonging to the layer, even when no image is drawn.
    std::string content = "/OC /L1 BDC\n";
    if (image) {
      auto stream = QPDFObjectHandle::newStream(&pdf);
      stream.replaceStreamData(image->zlib, QPDFObjectHandle::newName("/FlateDecode"), image->decode_parms);
      auto dict = stream.getDict();
      dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
      dict.replaceKey("/Width", QPDFObjectHandle::newInteger(image->width));
      dict.replaceKey("/Height", QPDFObjectHandle::newInteger(image->height));
      dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
      dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
      auto xobjects = QPDFObjectHandle::newDictionary();
      xobjects.replaceKey("/Im1", stream);
      resources.replaceKey("/XObject", xobjects);
      // The cm matrix scales the image's unit square to width x height points at the origin. q/Q
      // keep that scaling from reaching later content. Example: "612.0000 0 0 792.0000 0 0 cm".
      content += "q\n" + number(size.width_pt) + " 0 0 " + number(size.height_pt) + " 0 0 cm\n/Im1 Do\nQ\n";
    }
    content += "EMC\n";

    auto page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", QPDFObjectHandle::parse("[0 0 612 792]"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&pdf, content));
    // Pages are appended, so they keep the order add_page was called in.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), /*first=*/false);
    return Unit{};
  } catch (const std::exception& e) {
    return Error(std::string("cannot add a PDF page: ") + e.what());
  }
}

Result<Unit> PdfDocument::write_to(int fd) {
  try {
    FdPipeline sink(fd);
    QPDFWriter writer(state_->pdf);
    writer.setOutputPipeline(&sink);
    writer.forcePDFVersion("1.3");
    // Object streams would need a newer PDF version than the 1.3 forced above.
    writer.setObjectStreamMode(qpdf_o_disable);
    // The image streams are compressed already; only the small content
    // streams are left for qpdf to compress.
    writer.setDecodeLevel(qpdf_dl_none);
    // Decode level none leaves the already filtered image streams untouched. Only unfiltered
    // streams, such as the content streams, are compressed.
    writer.setCompressStreams(true);
    // A write failure thrown by FdPipeline surfaces here and is caught below.
    writer.write();
    return Unit{};
  } catch (const std::exception& e) {
    return Error(std::string("cannot write the PDF: ") + e.what());
  }
}

}  // namespace vantle
