/*
 * Implements the engine helpers shared by every program: a deferred engine that builds its real
 * engine on first use and forwards every command to it, the chooser that keeps the first built
 * engine able to run, and the JSON form of a candidate. The deferred engine's mutex guards only
 * the choice. Once an engine exists, calls go to it without the lock held.
 */
#include "core/native_support/streaming_engine.h"

#include <mutex>

namespace vantle {

namespace {

class DeferredEngine final : public StreamingEngine {
 public:
  explicit DeferredEngine(std::function<std::unique_ptr<StreamingEngine>()> choose) : choose_(std::move(choose)) {}

  bool available() override { return engine().available(); }
  Result<NativeOffer> create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                   EventHub& events) override {
    return engine().create_offer(config, state, events);
  }
  Result<Unit> set_answer(const NativeSessionDescription& description, NativeSupportState& state,
                          EventHub& events) override {
    return engine().set_answer(description, state, events);
  }
  Result<Unit> add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState& state,
                                 EventHub& events) override {
    return engine().add_ice_candidate(candidate, state, events);
  }
  Result<std::string> save_next_frame(NativeSupportState& state) override { return engine().save_next_frame(state); }
  Result<Unit> stop(NativeSupportState& state) override {
    // Nothing streams before the first choice, so a stop then chooses nothing.
    if (!chosen()) return set_session(state, std::nullopt);
    return engine().stop(state);
  }

 private:
  bool chosen() {
    std::lock_guard lock(mutex_);
    return engine_ != nullptr;
  }
  // The chooser runs while the lock is held, so threads that arrive together wait and see the same
  // engine. A missing chooser, or one that returns null, yields the unavailable engine, so this
  // reference is never null.
  StreamingEngine& engine() {
    std::lock_guard lock(mutex_);
    if (!engine_) {
      engine_ = choose_ ? choose_() : nullptr;
      if (!engine_) engine_ = make_unavailable_engine();
    }
    return *engine_;
  }

  std::function<std::unique_ptr<StreamingEngine>()> choose_;
  std::mutex mutex_;
  std::unique_ptr<StreamingEngine> engine_;
};

}  // namespace

std::unique_ptr<StreamingEngine> make_deferred_engine(std::function<std::unique_ptr<StreamingEngine>()> choose) {
  return std::make_unique<DeferredEngine>(std::move(choose));
}

std::unique_ptr<StreamingEngine> choose_streaming_engine(std::vector<std::unique_ptr<StreamingEngine>> built) {
  for (auto& engine : built)
    if (engine && engine->available()) return std::move(engine);
  return make_unavailable_engine();
}

nlohmann::json candidate_payload(const NativeIceCandidate& candidate) {
  // `sdpMid` and `sdpMLineIndex` are added only when present, so an absent field is left out
  // rather than sent as null.
  nlohmann::json payload = {{"candidate", candidate.candidate}};
  if (candidate.sdp_mid) payload["sdpMid"] = *candidate.sdp_mid;
  if (candidate.sdp_m_line_index) payload["sdpMLineIndex"] = *candidate.sdp_m_line_index;
  return payload;
}

}  // namespace vantle
