// The command bridge between the page and the host.
//
// The page sends one request text per call: {"cmd": "<name>", "args": {...}}.
// The bridge checks the permission grant for platform commands, decodes the
// arguments, runs the command on the main thread or the worker pool, and
// answers exactly once, on the main thread, with either an envelope text
//   {"value": <JSON answer>}
//   {"bytesId": <n>}             the bytes come separately through the byte
//                                channel, as the file numbered n
//   {"bytes": "/.bytes/<token>"} the page fetches the bytes once, in binary,
//                                from the app scheme (when no channel is ready)
// or a plain error text. A command that shows a modal panel is refused with
// "Another dialog is already open" while another one's panel is open.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/bridge/byte_channel.h"
#include "core/bridge/byte_store.h"
#include "core/bridge/command.h"
#include "core/bridge/single_flight.h"
#include "core/bridge/worker_pool.h"
#include "core/services/services.h"

namespace vantle {

class Bridge {
 public:
  using Reply = std::function<void(Result<std::string>)>;

  // Answers the commands of the command table (command_table.h): transfers
  // on `transfers`, other commands off the main thread on `workers`.
  Bridge(Services services, MainThread& main, WorkerPool& workers, WorkerPool& transfers, ByteStore& bytes);
  // The same with one pool for both.
  Bridge(Services services, MainThread& main, WorkerPool& workers, ByteStore& bytes)
      : Bridge(services, main, workers, workers, bytes) {}

  // Main thread. `reply` is called exactly once, on the main thread (possibly
  // before `call` returns).
  void call(const std::string& request, Reply reply);

  // Main thread, before the first call. From then on, regular files answered
  // by commands go to the page through `channel` whenever it is ready; without
  // a ready channel their bytes are read here and parked in the byte store.
  // `channel` outlives the bridge.
  void attach_byte_channel(ByteChannel* channel) { channel_.store(channel); }

 private:
  // A reply text, and the file to send through the byte channel before it.
  struct Envelope {
    Result<std::string> text;
    std::optional<std::pair<std::uint64_t, UniqueFd>> file;
    std::function<void()> after = nullptr;  // Answer::after
  };
  // Runs the command and wraps its answer; any thread.
  Envelope run(const Command& command, const Json& args);
  Envelope envelope(Result<Answer> answer);
  Envelope encode(Answer answer);
  // Main thread.
  void finish(Envelope envelope, const Reply& reply);

  Services services_;
  MainThread& main_;
  WorkerPool& workers_;
  WorkerPool& transfers_;
  ByteStore& bytes_;
  std::atomic<ByteChannel*> channel_{nullptr};
  std::atomic<std::uint64_t> next_file_id_{1};
  std::map<std::string, Command> commands_;
  SingleFlight panel_;  // the window's one modal panel
};

}  // namespace vantle
