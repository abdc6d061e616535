// The six native-support commands: strict decoding of their argument records
// (native_support.h), then the command itself.
#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/native_support/native_support.h"

namespace vantle {

namespace {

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

Result<Answer> answer_of(Result<Unit> done) {
  if (!done.ok()) return done.error();
  return Answer::of(nullptr);
}

Result<Answer> available(const NoArgs&, Services&) {
  return Answer::of(native_support_available());
}

Result<Answer> create_offer(const CreateOfferArgs& a, Services& s) {
  return answer_of(native_support_create_offer(a.config, *s.native_support, *s.events));
}

Result<Answer> set_answer(const SetAnswerArgs& a, Services&) {
  return answer_of(native_support_set_answer(a.description));
}

Result<Answer> add_ice_candidate(const AddIceCandidateArgs& a, Services&) {
  return answer_of(native_support_add_ice_candidate(a.candidate));
}

Result<Answer> save_next_frame(const NoArgs&, Services&) {
  return answer_of(native_support_save_next_frame());
}

Result<Answer> stop(const NoArgs&, Services& s) {
  return answer_of(native_support_stop(*s.native_support));
}

}  // namespace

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
