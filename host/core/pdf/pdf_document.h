// A PDF document of report pages, built with qpdf.
//
// Every page is US Letter (612 x 792 points) with one optional-content layer
// named "Layer 1"; a page's content is at most one image, drawn from the
// lower-left corner. Image samples are Flate-compressed as soon as they are
// drawn, so a caller can free each decoded page before decoding the next: the
// document holds only compressed streams until it is written.
// Not thread-safe; one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/image/image_decode.h"

namespace vantle {

inline constexpr double kLetterWidthPt = 612;
inline constexpr double kLetterHeightPt = 792;

// The size of a drawn image in points: the image's pixel size times
// s = min(page_width_px / width, page_height_px / height) (single precision)
// at 96 pixels per inch.
struct DrawnSize {
  float width_pt;
  float height_pt;
};
DrawnSize drawn_size(std::uint32_t image_width, std::uint32_t image_height, std::uint32_t page_width_px,
                     std::uint32_t page_height_px);

class PdfDocument {
 public:
  // A PDF 1.3 document whose metadata title is `title` (exactly as given), with no pages.
  static Result<std::unique_ptr<PdfDocument>> create(const std::string& title);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Adds a Letter page with its layer and, when `image` is given, draws it at `size`.
  // Fails only when qpdf refuses the objects.
  Result<Unit> add_page(const RgbImage* image, DrawnSize size);
  // The same for an image whose samples come as PNG-filtered zlib data.
  Result<Unit> add_page(const PngRgbStream& image, DrawnSize size);

  // Writes the whole document to `fd` through an 8 KiB buffer. Does not close
  // `fd`. On failure, the writer's description (the file may be partly written).
  Result<Unit> write_to(int fd);

 private:
  struct State;
  struct ImageData;
  Result<Unit> add_page(const ImageData* image, DrawnSize size);
  explicit PdfDocument(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vantle
