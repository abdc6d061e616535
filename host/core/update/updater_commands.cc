// Bridge adapters of the updater's platform commands. Progress messages of a
// download reach the page as host events named "channel:<id>", where <id> is
// the channel the page opened and passed as `onEvent`.
#include "core/bridge/bridge.h"
#include "core/update/updater.h"

namespace vantle {

namespace {

struct DownloadArgs {
  double rid;
  double on_event;
  static DownloadArgs decode(ArgReader& r) {
    double rid = r.number("rid").value_or(0);
    return {rid, r.number("onEvent").value_or(0)};
  }
};

}  // namespace

std::vector<Command> updater_commands() {
  std::vector<Command> table;
  table.push_back({"plugin:updater|check", RunsOn::kWorker, [](const Json&, Services& s) -> Result<Answer> {
                     if (!s.updater) return Error("the updater is not available");
                     auto found = s.updater->check();
                     if (!found.ok()) return found.error();
                     return Answer::of(found->value_or(nullptr));
                   }});
  const std::string install = "plugin:updater|download_and_install";
  table.push_back({install, RunsOn::kWorker, [install](const Json& json, Services& s) -> Result<Answer> {
                     auto args = decode_args<DownloadArgs>(json, install);
                     if (!args.ok()) return args.error();
                     if (!s.updater) return Error("the updater is not available");
                     const std::string channel =
                         "channel:" + std::to_string(static_cast<std::uint64_t>(args->on_event));
                     EventHub* events = s.events;
                     auto done = s.updater->download_and_install(
                         static_cast<std::uint64_t>(args->rid),
                         [events, &channel](const Json& message) { events->emit(channel, message); });
                     if (!done.ok()) return done.error();
                     return Answer::of(nullptr);
                   }});
  return table;
}

}  // namespace vantle
