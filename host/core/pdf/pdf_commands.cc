// `export_report_pdf` as a bridge command. It runs on a worker: drawing and
// compressing the pages of a large report takes long, and the window keeps
// answering meanwhile. Only the save panel is shown from the main thread.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/bridge/file_commands.h"
#include "core/pdf/pdf_export.h"

namespace vantle {

namespace {

Result<Answer> export_report_pdf_command(const ExportReportPdfArgs& given, Services& s) {
  // Page images uploaded ahead come out of the store now: one-shot, and gone
  // with this call however it ends.
  ExportReportPdfArgs args = given;
  if (auto claimed = claim_page_images(args, s.byte_handles); !claimed.ok()) return claimed.error();
  if (!s.dialog) return Error("the save panel is not available");
  // The dialog shows its panel on the main thread and answers here.
  auto answer = export_report_pdf(args, *s.dialog, s.exports);
  if (!answer.ok()) return answer.error();
  // The written report may be shown in its folder (`reveal_item_in_dir`).
  if (answer->is_string() && s.chosen) s.chosen->add(answer->get<std::string>());
  return Answer::of(std::move(answer).value());
}

}  // namespace

std::vector<Command> pdf_commands() {
  return {with_panel(command<ExportReportPdfArgs>("export_report_pdf", RunsOn::kWorker, export_report_pdf_command))};
}

}  // namespace vantle
