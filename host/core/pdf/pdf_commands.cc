// `export_report_pdf` as a bridge command.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/bridge/file_commands.h"
#include "core/pdf/pdf_export.h"

namespace vantle {

namespace {

Result<Answer> export_report_pdf_command(const ExportReportPdfArgs& args, Services& s) {
  auto answer = export_report_pdf(args, *s.dialog);
  if (!answer.ok()) return answer.error();
  // The written report may be shown in its folder (`reveal_item_in_dir`).
  if (answer->is_string() && s.chosen) s.chosen->add(answer->get<std::string>());
  return Answer::of(std::move(answer).value());
}

}  // namespace

std::vector<Command> pdf_commands() {
  // The save panel is shown from the main thread.
  return {
      with_panel(command<ExportReportPdfArgs>("export_report_pdf", RunsOn::kMainThread, export_report_pdf_command))};
}

}  // namespace vantle
