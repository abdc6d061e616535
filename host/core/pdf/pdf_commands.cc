// `export_report_pdf` as a bridge command. It runs on a worker: drawing and
// compressing the pages of a large report takes long, and the window keeps
// answering meanwhile. Only the save panel is shown from the main thread.
#include <future>
#include <memory>

#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/pdf/pdf_export.h"

namespace vantle {

namespace {

// The window's dialogs as seen from a worker: the save panel is shown on the
// main thread while the worker waits for the user's answer.
class SavePanelFromWorker final : public FileDialog {
 public:
  SavePanelFromWorker(FileDialog& dialog, MainThread& main) : dialog_(dialog), main_(main) {}

  std::optional<std::string> save_file(const SaveFileRequest& request) override {
    auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = answer->get_future();
    main_.post([this, request, answer] {
      try {
        answer->set_value(dialog_.save_file(request));
      } catch (...) {
        answer->set_exception(std::current_exception());
      }
    });
    // A task dropped unrun (the application is quitting) breaks the promise:
    // that is a cancel.
    try {
      return future.get();
    } catch (const std::future_error&) {
      return std::nullopt;
    }
  }
  std::vector<std::string> pick_files(const std::string& title) override { return dialog_.pick_files(title); }

 private:
  FileDialog& dialog_;
  MainThread& main_;
};

Result<Answer> export_report_pdf_command(const ExportReportPdfArgs& args, Services& s) {
  if (!s.dialog || !s.main_thread) return Error("the save panel is not available");
  SavePanelFromWorker panel(*s.dialog, *s.main_thread);
  auto answer = export_report_pdf(args, panel, s.exports);
  if (!answer.ok()) return answer.error();
  return Answer::of(std::move(answer).value());
}

}  // namespace

std::vector<Command> pdf_commands() {
  return {command<ExportReportPdfArgs>("export_report_pdf", RunsOn::kWorker, export_report_pdf_command)};
}

}  // namespace vantle
