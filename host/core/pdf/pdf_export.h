// `export_report_pdf`: asks where to save, then writes the report's page
// images as a PDF there.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/bridge/args.h"
#include "core/pdf/export_file.h"
#include "core/services/services.h"

namespace vantle {

class ByteHandles;

struct ExportReportPdfArgs {
  std::string title;
  std::uint32_t page_width_px = 0;
  std::uint32_t page_height_px = 0;
  // One encoded image per page: the handle of bytes the page uploaded
  // (byte_handles.h), or the bytes as a list of integers.
  std::vector<ByteSource> images;
  static ExportReportPdfArgs decode(ArgReader& r) {
    ExportReportPdfArgs a;
    a.title = r.text("title").value_or("");
    a.page_width_px = r.u32("pageWidthPx").value_or(0);
    a.page_height_px = r.u32("pageHeightPx").value_or(0);
    a.images = r.byte_sources("images").value_or(std::vector<ByteSource>{});
    return a;
  }
};

// Takes the bytes of every image given by handle out of `handles`, in place.
// Fails with "unknown page image handle" when one is not held (or `handles`
// is null); the other handles of the call are then released too, so a failed
// call leaves none of its bytes behind.
Result<Unit> claim_page_images(ExportReportPdfArgs& args, ByteHandles* handles);

// `title` with each of / \ : * ? " < > | replaced by "-".
std::string safe_file_name(std::string_view title);
// The safe name, with ".pdf" appended unless it already ends in ".pdf".
std::string suggested_pdf_name(std::string_view title);

// Builds the document one page at a time (decode, convert, compress, then free
// the samples), so memory holds one decoded page whatever the page count; only
// when every page is drawn is the file written, through a temporary file
// beside `path` that is synced and renamed over it (export_file.h): a failed
// or killed export leaves an earlier file at `path` whole. Fails with the
// decoder's text (nothing is written), "<system text> (os error N)" when the
// folder cannot be written, or the writer's text. `journal` and
// `before_rename` as for write_replacing. Blocks; any thread.
// REQUIRES: no image is left as a handle (claim_page_images).
Result<Unit> write_report_pdf(const ExportReportPdfArgs& args, const std::string& path,
                              const ExportJournal* journal = nullptr, const std::function<void()>& before_rename = {});

// Shows the save panel through `dialog` ("Export " + title, one "PDF" filter,
// the suggested name); answers null when cancelled (nothing is touched), else
// writes the PDF there and answers the written path. Path bytes that are not
// UTF-8 are replaced when the answer is encoded. Runs on the thread from which
// `dialog.save_file` may be called (the command hands the panel to the main
// thread and writes on a worker).
Result<Json> export_report_pdf(const ExportReportPdfArgs& args, FileDialog& dialog,
                               const ExportJournal* journal = nullptr);

}  // namespace vantle
