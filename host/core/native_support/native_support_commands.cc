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

// A command whose one argument `key` is a record decoded by `decode`.
template <typename Record, typename Body>
Command record_command(std::string name, const char* key, Result<Record> (*decode)(const Json&), Body body) {
  return {name, RunsOn::kWorker, [name, key, decode, body](const Json& args, Services& s) -> Result<Answer> {
            ArgReader reader(args, name);
            auto raw = reader.value(key);
            if (reader.failure()) return *reader.failure();
            auto record = decode(*raw);
            if (!record.ok())
              return Error("invalid args `" + std::string(key) + "` for command `" + name +
                           "`: " + record.error().message());
            return body(record.value(), s);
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
  table.push_back(record_command<NativeSessionConfig>(
      "native_support_create_offer", "config", decode_session_config,
      [](const NativeSessionConfig& config, Services& s) -> Result<Answer> {
        return answer_of(native_support_create_offer(config, *s.native_support, *s.events));
      }));
  table.push_back(record_command<NativeSessionDescription>(
      "native_support_set_answer", "description", decode_session_description,
      [](const NativeSessionDescription& d, Services&) { return answer_of(native_support_set_answer(d)); }));
  table.push_back(record_command<NativeIceCandidate>(
      "native_support_add_ice_candidate", "candidate", decode_ice_candidate,
      [](const NativeIceCandidate& c, Services&) { return answer_of(native_support_add_ice_candidate(c)); }));
  table.push_back(plain_command("native_support_save_next_frame",
                                [](Services&) { return answer_of(native_support_save_next_frame()); }));
  table.push_back(plain_command("native_support_stop",
                                [](Services& s) { return answer_of(native_support_stop(*s.native_support)); }));
  return table;
}

}  // namespace vantle
