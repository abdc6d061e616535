// The engine of a host that cannot stream: every command but stop fails with
// the unavailable text; an offer reports its start and that failure first.
#include "core/native_support/streaming_engine.h"

namespace vantle {

namespace {

class UnavailableEngine final : public StreamingEngine {
 public:
  bool available() override { return false; }

  Result<NativeOffer> create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                   EventHub& events) override {
    emit_status(events, config.session_id, "create-offer:start", "Starting native support offer", std::nullopt);
    auto stored = set_session(state, config.session_id);
    if (!stored.ok()) return stored.error();
    emit_failed(events, config.session_id, "native:available", kStreamingUnavailable, std::nullopt);
    return Error(kStreamingUnavailable);
  }

  Result<Unit> set_answer(const NativeSessionDescription&, NativeSupportState&, EventHub&) override {
    return Error(kStreamingUnavailable);
  }

  Result<Unit> add_ice_candidate(const NativeIceCandidate&, NativeSupportState&, EventHub&) override {
    return Error(kStreamingUnavailable);
  }

  Result<std::string> save_next_frame(NativeSupportState&) override { return Error(kStreamingUnavailable); }

  Result<Unit> stop(NativeSupportState& state) override { return set_session(state, std::nullopt); }
};

}  // namespace

std::unique_ptr<StreamingEngine> make_unavailable_engine() {
  return std::make_unique<UnavailableEngine>();
}

}  // namespace vantle
