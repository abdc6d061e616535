/*
 * Implements StreamingDouble, an engine that answers the streaming commands with fixed data and
 * captures nothing. create_offer stores the session id both in NativeSupportState and in the
 * double's own `offered_` field. set_answer and add_ice_candidate require `offered_` before they
 * accept anything, and stop clears both copies. The failure setting read by failure_of can make
 * create_offer fail after it has stored the session.
 */
#include "core/native_support/streaming_double.h"

#include <string_view>

namespace vantle {

// This fixed offer text, with one video section, is returned as every offer's description.
const char* const kStreamingDoubleSdp =
    "v=0\r\n"
    "o=- 7310254861 1 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0\r\n"
    "m=video 9 UDP/TLS/RTP/SAVPF 96\r\n"
    "c=IN IP4 0.0.0.0\r\n"
    "a=ice-ufrag:vtdb\r\n"
    "a=ice-pwd:vantlestreamingdouble000000\r\n"
    "a=ice-options:trickle\r\n"
    "a=fingerprint:sha-256 "
    "4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF:3E:5D:49:6B:19:E5:7C:AB:4A:AD:B9:B1:3F:82:18:3B:54:02:12:DF\r\n"
    "a=setup:actpass\r\n"
    "a=mid:0\r\n"
    "a=sendonly\r\n"
    "a=rtcp-mux\r\n"
    "a=rtpmap:96 VP8/90000\r\n";

namespace {

NativeIceCandidate loopback_candidate(int foundation, int port) {
  NativeIceCandidate candidate;
  candidate.candidate = "candidate:" + std::to_string(foundation) + " 1 udp " +
                        std::to_string(2130706431 - foundation) + " 127.0.0.1 " + std::to_string(port) + " typ host";
  candidate.sdp_mid = "0";
  candidate.sdp_m_line_index = 0;
  return candidate;
}

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// Only the exact text "create-offer" selects a failure. An absent setting or any other text gives
// kNone.
DoubleFailure StreamingDouble::failure_of(const std::optional<std::string>& setting) {
  return setting == "create-offer" ? DoubleFailure::kCreateOffer : DoubleFailure::kNone;
}

std::optional<std::string> StreamingDouble::streaming() const {
  std::lock_guard lock(mutex_);
  return offered_;
}

Result<NativeOffer> StreamingDouble::create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                                  EventHub& events) {
  emit_status(events, config.session_id, "create-offer:start", "Starting native support offer", std::nullopt);
  // The session is stored before the failure check, so even a failed offer leaves it set until
  // stop clears it.
  auto stored = set_session(state, config.session_id);
  if (!stored.ok()) return stored.error();
  if (failure_ == DoubleFailure::kCreateOffer) {
    emit_failed(events, config.session_id, "capture:failed", kCaptureFailedText, std::nullopt);
    return Error(kCaptureFailedText);
  }
  emit_status(events, config.session_id, "capture:started", "Capturing the application window", std::nullopt);
  {
    // `offered_` is guarded by the double's own mutex, separately from the state's lock.
    std::lock_guard lock(mutex_);
    offered_ = config.session_id;
  }
  return NativeOffer{{"offer", kStreamingDoubleSdp}, {loopback_candidate(1, 50100), loopback_candidate(2, 50102)}};
}

Result<Unit> StreamingDouble::set_answer(const NativeSessionDescription& description, NativeSupportState& state,
                                         EventHub& events) {
  const auto session = streaming();
  if (!session) return Error(kNoSessionText);
  // The checks are shallow: the type must be exactly "answer", the text must begin with "v=0", and
  // it must contain "m=video" somewhere. Refusals emit no status.
  if (description.type != "answer")
    return Error("The agent's description is not an answer: its type is \"" + description.type + "\"");
  if (!starts_with(description.sdp, "v=0") || description.sdp.find("m=video") == std::string::npos)
    return Error("The agent's answer has no video line");
  emit_status(events, session, "webrtc:answer-applied", "Applied the agent's answer", std::nullopt);
  return Unit{};
}

Result<Unit> StreamingDouble::add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState& state,
                                                EventHub& events) {
  const auto session = streaming();
  if (!session) return Error(kNoSessionText);
  // Only the "candidate:" prefix is checked. The mid and line index are not looked at.
  if (!starts_with(candidate.candidate, "candidate:"))
    return Error("The agent's ICE candidate is not a candidate line: \"" + candidate.candidate + "\"");
  emit_status(events, session, "webrtc:candidate-added", "Added the agent's ICE candidate", std::nullopt);
  return Unit{};
}

Result<std::string> StreamingDouble::save_next_frame(NativeSupportState&) {
  // The double never holds a frame, so this always fails.
  return Error(kNoFramesText);
}

Result<Unit> StreamingDouble::stop(NativeSupportState& state) {
  {
    std::lock_guard lock(mutex_);
    // `offered_` is cleared first, so a later set_answer is refused even if set_session below
    // fails on a poisoned state.
    offered_.reset();
  }
  return set_session(state, std::nullopt);
}

}  // namespace vantle
