// Screen streaming of the application window through GStreamer's WebRTC
// element, on X11: the window's X id → ximagesrc → videoconvert → queue →
// vp8enc (real-time deadline) → rtpvp8pay → webrtcbin (max-bundle).
//
// The offer is made once the first frame of the window is captured; the
// candidates gathered with it (up to kGatherWait) go out with the offer, later
// ones as `support:native-ice-candidate` events. Progress and failures use
// the status stages: `capture:started`/`capture:failed`, `encoder:failed`,
// `media:write-sample-failed`, `webrtc:ice-connection-state`,
// `webrtc:answer-applied`, `webrtc:candidate-added`.
//
// GStreamer calls back on its own threads; those callbacks only record what
// they saw or emit host events (EventHub::emit posts to the main thread).
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/native_support/streaming_elements.h"
#include "core/native_support/streaming_engine.h"

namespace vantle::gst {

// Whether GStreamer's registry has the element (initialising GStreamer once).
bool registry_has_element(std::string_view name);

class GStreamerEngine final : public StreamingEngine {
 public:
  static constexpr const char* kNoSessionText = "No native support session is streaming";
  static constexpr std::chrono::seconds kFirstFrameWait{5};
  static constexpr std::chrono::seconds kGatherWait{5};
  static constexpr std::chrono::seconds kFrameWait{5};

  // Decides availability once: an X11 session with every element of
  // streaming_elements() found by `lookup`. When it cannot stream, logs why
  // (naming the missing element) through setup.log.
  GStreamerEngine(StreamingSetup setup, const ElementLookup& lookup);
  ~GStreamerEngine() override;
  GStreamerEngine(const GStreamerEngine&) = delete;
  GStreamerEngine& operator=(const GStreamerEngine&) = delete;

  bool available() override { return available_; }
  Result<NativeOffer> create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                   EventHub& events) override;
  Result<Unit> set_answer(const NativeSessionDescription& description, NativeSupportState& state,
                          EventHub& events) override;
  Result<Unit> add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState& state,
                                 EventHub& events) override;
  // Writes the next captured frame as <data dir>/support-frames/frame-<ms>.png.
  Result<std::string> save_next_frame(NativeSupportState& state) override;
  Result<Unit> stop(NativeSupportState& state) override;

  struct Session;

 private:
  std::shared_ptr<Session> current() const;

  const StreamingSetup setup_;
  const bool available_;
  mutable std::mutex mutex_;
  std::shared_ptr<Session> session_;
};

}  // namespace vantle::gst
