// Bridge adapters of the six native-support commands: strict decoding of the
// argument records, then the command itself.
#include "core/bridge/bridge.h"
#include "core/native_support/native_support.h"

namespace vantle {

namespace {

Result<Answer> answer_of(Result<Unit> done) {
  if (!done.ok()) return done.error();
  return Answer::of(nullptr);
}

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

// A command whose arguments decode into `Args`.
template <typename Args, typename Body>
Command record_command(std::string name, Body body) {
  return {name, RunsOn::kWorker, [name, body](const Json& json, Services& s) -> Result<Answer> {
            auto args = decode_args<Args>(json, name);
            if (!args.ok()) return args.error();
            return body(args.value(), s);
          }};
}

template <typename Body>
Command plain_command(std::string name, Body body) {
  return {name, RunsOn::kWorker, [body](const Json&, Services& s) -> Result<Answer> { return body(s); }};
}

}  // namespace

std::vector<Command> native_support_commands() {
  std::vector<Command> table;
  table.push_back(plain_command("native_support_available",
                                [](Services&) -> Result<Answer> { return Answer::of(native_support_available()); }));
  table.push_back(record_command<CreateOfferArgs>(
      "native_support_create_offer", [](const CreateOfferArgs& a, Services& s) -> Result<Answer> {
        return answer_of(native_support_create_offer(a.config, *s.native_support, *s.events));
      }));
  table.push_back(record_command<SetAnswerArgs>("native_support_set_answer", [](const SetAnswerArgs& a, Services&) {
    return answer_of(native_support_set_answer(a.description));
  }));
  table.push_back(record_command<AddIceCandidateArgs>("native_support_add_ice_candidate",
                                                      [](const AddIceCandidateArgs& a, Services&) {
                                                        return answer_of(native_support_add_ice_candidate(a.candidate));
                                                      }));
  table.push_back(plain_command("native_support_save_next_frame",
                                [](Services&) { return answer_of(native_support_save_next_frame()); }));
  table.push_back(plain_command("native_support_stop",
                                [](Services& s) { return answer_of(native_support_stop(*s.native_support)); }));
  return table;
}

}  // namespace vantle
