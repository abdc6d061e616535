/*
 * Turns export arguments into a PDF file: it makes the file name, claims page images uploaded
 * ahead, builds the document page by page, and writes it through write_replacing.
 * claim_page_images must run before write_report_pdf, because any page still carrying a handle
 * there fails. export_report_pdf asks for a path, then answers it, or null when the panel is
 * cancelled.
 */
#include "core/pdf/pdf_export.h"

#include "core/bridge/byte_handles.h"
#include "core/image/image_decode.h"
#include "core/pdf/export_file.h"
#include "core/pdf/pdf_document.h"

namespace vantle {

std::string safe_file_name(std::string_view title) {
  std::string safe(title);
  for (char& c : safe)
    if (std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '-';
  return safe;
}

std::string suggested_pdf_name(std::string_view title) {
  std::string name = safe_file_name(title);
  // The check is case-sensitive, so "Report.PDF" becomes "Report.PDF.pdf".
  if (!name.ends_with(".pdf")) name += ".pdf";
  return name;
}

// Every handle is collected first, so the release covers all of them even when the loop below
// stops early. A page with an empty handle has its bytes given inline.
Result<Unit> claim_page_images(ExportReportPdfArgs& args, ByteHandles* handles) {
  std::vector<std::string> named;
  for (const ByteSource& image : args.images)
    if (!image.handle.empty()) named.push_back(image.handle);
  // Whatever happens below, no handle of this call outlives it.
  HandleRelease release(handles, named);
  for (ByteSource& image : args.images) {
    if (image.handle.empty()) continue;
    // A handle named without a store to take it from is treated as unknown.
    if (!handles) return Error("unknown page image handle");
    auto bytes = handles->take(image.handle);
    if (!bytes.ok()) return Error("unknown page image handle");
    image.bytes = std::move(bytes).value();
    image.handle.clear();
  }
  return Unit{};
}

Result<Unit> write_report_pdf(const ExportReportPdfArgs& args, const std::string& path, const ExportJournal* journal,
                              const std::function<void()>& before_rename) {
  auto document = PdfDocument::create(args.title);
  if (!document.ok()) return document.error();
  PdfDocument& pdf = *document.value();
  // With no images the document still gets one blank page.
  if (args.images.empty()) {
    if (auto added = pdf.add_page(static_cast<const RgbImage*>(nullptr), {}); !added.ok()) return added.error();
  }
  for (const ByteSource& page : args.images) {
    if (!page.handle.empty()) return Error("unknown page image handle");
    const std::vector<std::uint8_t>& encoded = page.bytes;
    // 8-bit RGB PNGs (the report view's pages) keep their compressed rows.
    if (auto stream = png_rgb_stream(encoded)) {
      if (!stream->ok()) return stream->error();
      const PngRgbStream& png = stream->value();
      const DrawnSize size = drawn_size(png.width, png.height, args.page_width_px, args.page_height_px);
      if (auto added = pdf.add_page(png, size); !added.ok()) return added.error();
      continue;
    }
    // The decoded samples live only for this iteration.
    auto image = decode_image_rgb8(encoded);
    if (!image.ok()) return image.error();
    const DrawnSize size = drawn_size(image->width, image->height, args.page_width_px, args.page_height_px);
    if (auto added = pdf.add_page(&image.value(), size); !added.ok()) return added.error();
  }

  // Never over the target in place: an export that fails or is killed
  // leaves an earlier file at `path` whole.
  return write_replacing(
      path, [&pdf](int fd) { return pdf.write_to(fd); }, journal, before_rename);
}

// Cancelling the panel answers null rather than an error. No before_rename hook is passed here.
Result<Json> export_report_pdf(const ExportReportPdfArgs& args, FileDialog& dialog, const ExportJournal* journal) {
  SaveFileRequest request;
  request.title = "Export " + args.title;
  request.filter_name = "PDF";
  request.extension = "pdf";
  request.suggested_name = suggested_pdf_name(args.title);
  std::optional<std::string> path = dialog.save_file(request);
  if (!path) return Json(nullptr);
  if (auto written = write_report_pdf(args, *path, journal); !written.ok()) return written.error();
  return Json(*path);
}

}  // namespace vantle
