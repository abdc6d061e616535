// `export_report_pdf`: asks where to save, then writes the report's page
// images as a PDF there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/bridge/args.h"
#include "core/services/services.h"

namespace vantle {

struct ExportReportPdfArgs {
  std::string title;
  std::uint32_t page_width_px = 0;
  std::uint32_t page_height_px = 0;
  std::vector<std::vector<std::uint8_t>> images;  // one encoded image per page
  static ExportReportPdfArgs decode(ArgReader& r) {
    ExportReportPdfArgs a;
    a.title = r.text("title").value_or("");
    a.page_width_px = r.u32("pageWidthPx").value_or(0);
    a.page_height_px = r.u32("pageHeightPx").value_or(0);
    a.images = r.byte_arrays("images").value_or(std::vector<std::vector<std::uint8_t>>{});
    return a;
  }
};

// `title` with each of / \ : * ? " < > | replaced by "-".
std::string safe_file_name(std::string_view title);
// The safe name, with ".pdf" appended unless it already ends in ".pdf".
std::string suggested_pdf_name(std::string_view title);

// Builds the document one page at a time (decode, convert, compress, then free
// the samples), so memory holds one decoded page whatever the page count; only
// when every page is drawn is `path` opened (created or truncated) and written.
// Fails with the decoder's text (nothing is written), "<system text> (os error N)"
// when `path` cannot be opened, or the writer's text.
Result<Unit> write_report_pdf(const ExportReportPdfArgs& args, const std::string& path);

// Main thread. Shows the save panel ("Export " + title, one "PDF" filter, the
// suggested name); answers null when cancelled (nothing is touched), else the
// written path. Path bytes that are not UTF-8 are replaced when the answer is encoded.
Result<Json> export_report_pdf(const ExportReportPdfArgs& args, FileDialog& dialog);

}  // namespace vantle
