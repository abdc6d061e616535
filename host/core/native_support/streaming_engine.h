// The streaming engine behind the six native-support commands. A program is
// built with the engines it may use; when the host starts it takes the first
// that can run here, else the unavailable one, and keeps it for its lifetime.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/native_support/native_support.h"

namespace vantle {

// A successful offer: the description answered to the page, and the local
// candidates already gathered, which the command emits as
// `support:native-ice-candidate` right after its answer reaches the page.
// Candidates found later the engine emits itself.
struct NativeOffer {
  NativeSessionDescription description;
  std::vector<NativeIceCandidate> candidates;
};

// Every method may run on any worker thread, several at once; an engine
// guards its own state. Progress and failures go out with emit_status and
// emit_failed, with the stages of likely_cause_for_stage's table.
class StreamingEngine {
 public:
  virtual ~StreamingEngine() = default;

  // Whether this engine can stream on this machine.
  virtual bool available() = 0;
  // Starts streaming for `config`'s session, storing its id in `state` first.
  // On failure the stored id stays until stop() clears it.
  virtual Result<NativeOffer> create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                           EventHub& events) = 0;
  // Applies the agent's answer to the current session's offer.
  virtual Result<Unit> set_answer(const NativeSessionDescription& description, NativeSupportState& state,
                                  EventHub& events) = 0;
  // Adds one of the agent's candidates to the current session.
  virtual Result<Unit> add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState& state,
                                         EventHub& events) = 0;
  // Saves the next frame of the stream; answers where.
  virtual Result<std::string> save_next_frame(NativeSupportState& state) = 0;
  // Ends the stream, if any, and clears the stored session id. No event.
  virtual Result<Unit> stop(NativeSupportState& state) = 0;
};

// What a host without a streaming engine does: nothing streams, every
// command but stop fails with kStreamingUnavailable.
std::unique_ptr<StreamingEngine> make_unavailable_engine();

// The first of `built` whose available() is true, else the unavailable engine.
std::unique_ptr<StreamingEngine> choose_streaming_engine(std::vector<std::unique_ptr<StreamingEngine>> built);

// An engine that makes its choice with `choose` the first time it is used,
// once, whatever the thread: looking for a real engine loads its libraries
// and their plugin lists, which the start of the program should not wait for.
std::unique_ptr<StreamingEngine> make_deferred_engine(std::function<std::unique_ptr<StreamingEngine>()> choose);

// Reads a setting of the environment; nullopt when it is not set.
using EnvironmentReader = std::function<std::optional<std::string>(const std::string& name)>;

// What the host hands its engines when it chooses one (after the toolkit is
// up, before the window exists).
struct StreamingSetup {
  EnvironmentReader environment;
  // Saved frames go under this folder (the host's data folder).
  std::string data_dir;
  // Gather connectivity candidates on 127.0.0.1 alone. Tests only: machines
  // that stream to an agent elsewhere leave it off.
  bool loopback_ice = false;
  // Whether the windows are X11 windows (not a Wayland session).
  bool x11 = false;
  // The X window id of the application window; 0 while it is not shown.
  // Any thread.
  std::function<std::uint64_t()> capture_window;
  // Where an engine says why it cannot run (the host's standard error).
  std::function<void(const std::string& line)> log;
};

// The engines this program is built with, best first. Defined once per
// program (engines_none.cc, or the GStreamer engine's list, for the
// application), as its identity is.
std::vector<std::unique_ptr<StreamingEngine>> built_streaming_engines(const StreamingSetup& setup);

// A candidate as the page receives it: `candidate`, then `sdpMid` and
// `sdpMLineIndex` when present.
nlohmann::json candidate_payload(const NativeIceCandidate& candidate);

}  // namespace vantle
