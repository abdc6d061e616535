// `upload_file` as a bridge command. It runs on a worker for as long as the
// transfer lasts; its progress reaches the page as "upload:progress" events.
#include <chrono>

#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/bridge/events.h"
#include "core/upload/progress_throttle.h"
#include "core/upload/upload_file.h"

namespace vantle {

namespace {

// At most ten progress events a second.
constexpr std::chrono::milliseconds kProgressInterval{100};

Result<Answer> upload_file_command(const UploadFileArgs& args, Services& s) {
  if (!s.chosen) return Error("uploads are not available");
  ProgressThrottle<UploadProgress> throttle(kProgressInterval);
  EventHub* events = s.events;
  auto answer = upload_file(args, *s.chosen, [&](const UploadProgress& progress) {
    if (!events || !throttle.due(progress, std::chrono::steady_clock::now())) return;
    events->emit("upload:progress", nlohmann::ordered_json{
                                        {"uploadId", args.upload_id},
                                        {"sent", progress.sent},
                                        {"total", progress.total},
                                    });
  });
  if (!answer.ok()) return answer.error();
  return Answer::of(Json{{"status", answer->status}, {"body", std::move(answer->body)}});
}

}  // namespace

std::vector<Command> upload_commands() {
  return {command<UploadFileArgs>("upload_file", RunsOn::kWorker, upload_file_command)};
}

}  // namespace vantle
