// A streaming engine for tests: it streams nothing, but answers and reports
// as a streaming engine does, with a fixed offer and loopback candidates, so
// the interface's whole support session can run against it. Built only into
// test programs, never into the application.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/native_support/streaming_engine.h"

namespace vantle {

// The offer every session gets: one send-only VP8 video line.
extern const char* const kStreamingDoubleSdp;

// Where the double fails on purpose (the setting VANTLE_STREAMING_DOUBLE_FAIL).
enum class DoubleFailure { kNone, kCreateOffer };

class StreamingDouble final : public StreamingEngine {
 public:
  static constexpr const char* kCaptureFailedText = "Window capture failed: the streaming double was set to fail";
  static constexpr const char* kNoSessionText = "No native support session is streaming";

  explicit StreamingDouble(DoubleFailure failure) : failure_(failure) {}

  // From the setting's value: "create-offer" fails the offer; nothing, or
  // any other value, fails nothing.
  static DoubleFailure failure_of(const std::optional<std::string>& setting);

  bool available() override { return true; }
  // Emits `create-offer:start`, then `capture:started` and answers the fixed
  // offer with two loopback host candidates; or, set to fail, emits
  // `capture:failed` and fails with kCaptureFailedText.
  Result<NativeOffer> create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                   EventHub& events) override;
  // Refuses anything but an answer with a body for a session that has an
  // offer out; else emits `webrtc:answer-applied`.
  Result<Unit> set_answer(const NativeSessionDescription& description, NativeSupportState& state,
                          EventHub& events) override;
  // Refuses anything but a candidate line for a session that has an offer
  // out; else emits `webrtc:candidate-added`.
  Result<Unit> add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState& state,
                                 EventHub& events) override;
  // There are no frames: fails with kNoFramesText.
  Result<std::string> save_next_frame(NativeSupportState& state) override;
  Result<Unit> stop(NativeSupportState& state) override;

  static constexpr const char* kNoFramesText = "The streaming double captures no frames";

 private:
  // The session whose offer is out, if any.
  std::optional<std::string> streaming() const;

  const DoubleFailure failure_;
  mutable std::mutex mutex_;
  std::optional<std::string> offered_;
};

}  // namespace vantle
