// The command bridge between the page and the host.
//
// The page sends one request text per call: {"cmd": "<name>", "args": {...}}.
// The bridge checks the permission grant for platform commands, decodes the
// arguments, runs the command on the main thread or the worker pool, and
// answers exactly once, on the main thread, with either an envelope text
//   {"value": <JSON answer>}   or   {"bytes": "/.bytes/<token>"}
// (bytes are fetched by the page in binary from the app scheme), or a plain
// error text.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/args.h"
#include "core/byte_store.h"
#include "core/events.h"
#include "core/file_commands.h"
#include "core/services.h"
#include "core/worker_pool.h"

namespace vantle {

// Everything a command may use. The pointers outlive the bridge.
struct Services {
  WindowControl* window = nullptr;
  FileDialog* dialog = nullptr;
  Opener* opener = nullptr;
  ProcessControl* process = nullptr;
  EventHub* events = nullptr;
  ChosenFiles* chosen = nullptr;
};

// A command's answer: a JSON value, or a byte array.
struct Answer {
  Json value;
  std::optional<std::vector<std::uint8_t>> bytes;
  static Answer of(Json value) { return {std::move(value), std::nullopt}; }
  static Answer of_bytes(std::vector<std::uint8_t> bytes) { return {nullptr, std::move(bytes)}; }
};

enum class RunsOn { kMainThread, kWorker };

struct Command {
  std::string name;
  RunsOn runs_on;
  // Decodes `args` itself (through decode_args) and runs.
  std::function<Result<Answer>(const Json& args, Services&)> run;
};

// The program's nine commands.
std::vector<Command> program_commands();
// The platform commands the interface relies on.
std::vector<Command> platform_commands();

class Bridge {
 public:
  using Reply = std::function<void(Result<std::string>)>;

  Bridge(Services services, MainThread& main, WorkerPool& workers, ByteStore& bytes);

  // Main thread. `reply` is called exactly once, on the main thread (possibly
  // before `call` returns).
  void call(const std::string& request, Reply reply);

 private:
  Result<std::string> envelope(Result<Answer> answer);

  Services services_;
  MainThread& main_;
  WorkerPool& workers_;
  ByteStore& bytes_;
  std::map<std::string, Command> commands_;
};

}  // namespace vantle
