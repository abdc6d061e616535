// The six native-support commands: strict decoding of their argument records
// (native_support.h), then the host's streaming engine (streaming_engine.h).
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/native_support/native_support.h"
#include "core/native_support/streaming_engine.h"

namespace vantle {

namespace {

// Each argument struct wraps the one record found under its key. A read that yields none falls
// back to a default-constructed record.
struct CreateOfferArgs {
  NativeSessionConfig config;
  static CreateOfferArgs decode(ArgReader& r) {
    return {r.record<NativeSessionConfig>("config").value_or(NativeSessionConfig{})};
  }
};
struct SetAnswerArgs {
  NativeSessionDescription description;
  static SetAnswerArgs decode(ArgReader& r) {
    return {r.record<NativeSessionDescription>("description").value_or(NativeSessionDescription{})};
  }
};
struct AddIceCandidateArgs {
  NativeIceCandidate candidate;
  static AddIceCandidateArgs decode(ArgReader& r) {
    return {r.record<NativeIceCandidate>("candidate").value_or(NativeIceCandidate{})};
  }
};

// Turns a plain success into a null answer and passes any error through unchanged.
Result<Answer> answer_of(Result<Unit> done) {
  if (!done.ok()) return done.error();
  return Answer::of(nullptr);
}

StreamingEngine& engine_of(Services& s) {
  // The fallback engine is created once, on the first call that finds no engine in Services, and
  // is then shared by every later call.
  static const std::unique_ptr<StreamingEngine> unavailable = make_unavailable_engine();
  return s.streaming ? *s.streaming : *unavailable;
}

Result<Answer> available(const NoArgs&, Services& s) {
  return Answer::of(engine_of(s).available());
}

// Answers `{ description: { type, sdp } }`; the candidates gathered with the
// offer follow the answer as host events.
Result<Answer> create_offer(const CreateOfferArgs& a, Services& s) {
  // An error from the engine becomes the command's error, and in that case no candidates are
  // emitted.
  auto offer = engine_of(s).create_offer(a.config, *s.native_support, *s.events);
  if (!offer.ok()) return offer.error();
  Answer answer =
      Answer::of(Json{{"description", {{"type", offer->description.type}, {"sdp", offer->description.sdp}}}});
  // The callback captures the EventHub pointer and takes ownership of the candidates, so it does
  // not depend on `s` or `offer` once this function returns.
  answer.after = [events = s.events, candidates = std::move(offer->candidates)] {
    for (const auto& candidate : candidates) events->emit("support:native-ice-candidate", candidate_payload(candidate));
  };
  return answer;
}

Result<Answer> set_answer(const SetAnswerArgs& a, Services& s) {
  return answer_of(engine_of(s).set_answer(a.description, *s.native_support, *s.events));
}

// The engine gets the candidate as it was decoded. Here `sdpMid` and `sdpMLineIndex` may be
// absent.
Result<Answer> add_ice_candidate(const AddIceCandidateArgs& a, Services& s) {
  return answer_of(engine_of(s).add_ice_candidate(a.candidate, *s.native_support, *s.events));
}

Result<Answer> save_next_frame(const NoArgs&, Services& s) {
  auto saved = engine_of(s).save_next_frame(*s.native_support);
  if (!saved.ok()) return saved.error();
  // The engine's text is returned as the answer's value.
  return Answer::of(saved.value());
}

Result<Answer> stop(const NoArgs&, Services& s) {
  return answer_of(engine_of(s).stop(*s.native_support));
}

}  // namespace

// All six commands run on the worker pool, never on the main thread, and each is registered under
// its `native_support_` name.
std::vector<Command> native_support_commands() {
  constexpr RunsOn kWorker = RunsOn::kWorker;
  return {
      command<NoArgs>("native_support_available", kWorker, available),
      command<CreateOfferArgs>("native_support_create_offer", kWorker, create_offer),
      command<SetAnswerArgs>("native_support_set_answer", kWorker, set_answer),
      command<AddIceCandidateArgs>("native_support_add_ice_candidate", kWorker, add_ice_candidate),
      command<NoArgs>("native_support_save_next_frame", kWorker, save_next_frame),
      command<NoArgs>("native_support_stop", kWorker, stop),
  };
}

}  // namespace vantle
