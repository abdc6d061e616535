// The updater's platform commands. Progress messages of a download reach the
// page as host events named "channel:<id>", where <id> is the channel the page
// opened and passed as `onEvent`.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/bridge/events.h"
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

Result<Answer> check(const NoArgs&, Services& s) {
  if (!s.updater) return Error("the updater is not available");
  auto found = s.updater->check();
  if (!found.ok()) return found.error();
  return Answer::of(found->value_or(nullptr));
}

Result<Answer> download_and_install(const DownloadArgs& args, Services& s) {
  if (!s.updater) return Error("the updater is not available");
  const std::string channel = "channel:" + std::to_string(static_cast<std::uint64_t>(args.on_event));
  EventHub* events = s.events;
  auto done =
      s.updater->download_and_install(static_cast<std::uint64_t>(args.rid),
                                      [events, &channel](const Json& message) { events->emit(channel, message); });
  if (!done.ok()) return done.error();
  return Answer::of(nullptr);
}

struct SavePackageArgs {
  double rid;
  static SavePackageArgs decode(ArgReader& r) { return {r.number("rid").value_or(0)}; }
};

// The system package of an update goes to the user's download folder, for
// an administrator to install with the package manager.
Result<Answer> save_package(const SavePackageArgs& args, Services& s) {
  if (!s.updater) return Error("the updater is not available");
  auto saved = s.updater->save_package(static_cast<std::uint64_t>(args.rid), s.updater->download_folder());
  if (!saved.ok()) return saved.error();
  return Answer::of(saved.value());
}

// Commands whose work comes with a later version answer a clear error.
auto not_available_yet(std::string name) {
  return [name](const NoArgs&, Services&) -> Result<Answer> {
    return Error(name + " is not available yet in this version of vantle");
  };
}

}  // namespace

std::vector<Command> updater_commands() {
  constexpr RunsOn kWorker = RunsOn::kWorker;
  return {
      command<NoArgs>("plugin:updater|check", kWorker, check),
      command<DownloadArgs>("plugin:updater|download_and_install", kWorker, download_and_install),
      command<SavePackageArgs>("plugin:updater|save_package", kWorker, save_package),
      // The separate download and install steps are granted but not used by the interface.
      command<NoArgs>("plugin:updater|download", kWorker, not_available_yet("plugin:updater|download")),
      command<NoArgs>("plugin:updater|install", kWorker, not_available_yet("plugin:updater|install")),
  };
}

}  // namespace vantle
