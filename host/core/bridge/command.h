// Declaring the bridge's commands.
//
// A command is a plain function over its decoded argument struct,
//   Result<Answer> f(const Args& args, Services& services);
// declared once with `command<Args>(name, runs_on, f)`. For each call the
// bridge decodes the request's arguments into `Args` (`Args::decode`, see
// args.h), answers the invalid-args text when they do not decode, and
// otherwise calls `f` on the thread `runs_on` names. Each concern lists its
// commands in one function (command_table.h).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/unique_fd.h"
#include "core/bridge/args.h"
#include "core/services/services.h"

namespace vantle {

class ByteHandles;
class ChosenFiles;
class DraftFolder;
class EventHub;
class ExportJournal;
class NativeSupportState;
class StreamingEngine;
class TokenVault;
class Updater;
class Uploads;

// Everything a command may use. The pointers outlive the bridge.
struct Services {
  WindowControl* window = nullptr;
  FileDialog* dialog = nullptr;
  Opener* opener = nullptr;
  ProcessControl* process = nullptr;
  EventHub* events = nullptr;
  ChosenFiles* chosen = nullptr;
  NativeSupportState* native_support = nullptr;
  // None: the native-support commands answer as a host that cannot stream.
  StreamingEngine* streaming = nullptr;
  Updater* updater = nullptr;
  TokenVault* tokens = nullptr;
  ExportJournal* exports = nullptr;
  const DraftFolder* drafts = nullptr;
  Uploads* uploads = nullptr;
  // Bytes the page uploaded for a command's arguments (byte_handles.h).
  ByteHandles* byte_handles = nullptr;
};

// A file open for reading.
struct OpenedFile {
  UniqueFd fd;
  // Whether it is a regular file (not a device or pipe), so that its bytes
  // can be read again from the start by whoever receives the descriptor.
  bool regular = false;
};

// A command's answer: a JSON value, a byte array, or a file whose bytes are
// the answer.
struct Answer {
  Json value;
  std::optional<std::vector<std::uint8_t>> bytes;
  std::optional<OpenedFile> file;
  // Runs on the main thread right after the answer has been handed to the
  // page, so what it emits reaches the page after the answer. May be empty.
  std::function<void()> after = nullptr;
  static Answer of(Json value) { return {std::move(value), std::nullopt, std::nullopt, nullptr}; }
  static Answer of_bytes(std::vector<std::uint8_t> bytes) { return {nullptr, std::move(bytes), std::nullopt, nullptr}; }
  static Answer of_file(OpenedFile file) { return {nullptr, std::nullopt, std::move(file), nullptr}; }
};

// kTransfer: a network transfer that may last minutes, on workers of its own
// so that it never holds up the other commands.
enum class RunsOn { kMainThread, kWorker, kTransfer };

// Whether a command shows a modal panel (single_flight.h).
enum class Panel { kNone, kModal };

struct Command {
  std::string name;
  RunsOn runs_on;
  // Decodes the request's arguments and runs the command, on the thread `runs_on` names.
  std::function<Result<Answer>(const Json& args, Services&)> run;
  Panel panel = Panel::kNone;
};

// `command`, marked as one that shows a modal panel: refused while another
// panel of the window is open.
inline Command with_panel(Command command) {
  command.panel = Panel::kModal;
  return command;
}

// The arguments of a command that takes none (any it is given are ignored).
struct NoArgs {
  static NoArgs decode(ArgReader&) { return {}; }
};

// A function that runs a command over `Args`.
template <typename Run, typename Args>
concept CommandFunction = requires(const Run& run, const Args& args, Services& services) {
  { run(args, services) } -> std::convertible_to<Result<Answer>>;
};

// The command `name` over `Args`: `run(args, services)` once they decode.
// `run` is a plain function or a lambda; it is copied into the command.
template <typename Args, CommandFunction<Args> Run>
Command command(std::string name, RunsOn runs_on, Run run) {
  return {name, runs_on, [name, run = std::move(run)](const Json& json, Services& services) -> Result<Answer> {
            auto args = decode_args<Args>(json, name);
            if (!args.ok()) return args.error();
            return run(args.value(), services);
          }};
}

}  // namespace vantle
