/*
 * Dispatches page requests to named commands. The constructor fills the name table, and call
 * parses and checks the request, then runs the command on the main thread or on a worker. The
 * command's answer is wrapped in an envelope. A worker's answer is posted back to the main thread,
 * so reply runs there in every path.
 */
#include "core/bridge.h"

#include "core/permissions.h"

namespace vantle {

Bridge::Bridge(Services services, MainThread& main, WorkerPool& workers, ByteStore& bytes)
    : services_(services), main_(main), workers_(workers), bytes_(bytes) {
  // emplace never replaces an entry, so a platform command that shares a program command's name is
  // not inserted.
  for (auto& c : program_commands()) commands_.emplace(c.name, std::move(c));
  for (auto& c : platform_commands()) commands_.emplace(c.name, std::move(c));
}

Result<std::string> Bridge::envelope(Result<Answer> answer) {
  if (!answer.ok()) return answer.error();
  // Bytes are parked in the byte store, and the envelope carries only the returned reference
  // instead of the bytes.
  if (answer->bytes) return Json{{"bytes", bytes_.park(std::move(*answer->bytes))}}.dump();
  // Replace rather than throw on invalid UTF-8 (file names are not always valid).
  return Json{{"value", std::move(answer->value)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void Bridge::call(const std::string& request, Reply reply) {
  // With exceptions off, invalid text yields a discarded value, which is not an object and so
  // fails the check below.
  Json parsed = Json::parse(request, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    reply(Error("malformed command request"));
    return;
  }
  const std::string name = parsed["cmd"].get<std::string>();
  // Absent or non-object args become an empty object, so the command's decoder reports missing
  // keys.
  Json args = parsed.contains("args") && parsed["args"].is_object() ? parsed["args"] : Json::object();

  // Permission is checked before lookup, so a denied platform command gets the permission error
  // whether or not this build has it.
  if (is_platform_command(name) && !granted_to_main(name)) {
    reply(Error("command " + name + " not allowed: window `main` has no permission for it"));
    return;
  }
  auto found = commands_.find(name);
  if (found == commands_.end()) {
    reply(Error(is_platform_command(name) ? "command " + name + " is not available in this build"
                                          : "command " + name + " not found"));
    return;
  }
  const Command& command = found->second;
  if (command.runs_on == RunsOn::kMainThread) {
    // The default error is overwritten by the envelope; an exception from the command becomes
    // "failed: " plus its text.
    Result<std::string> answer = Error("command " + name + " failed");
    try {
      answer = envelope(command.run(args, services_));
    } catch (const std::exception& e) {
      answer = Error("command " + name + " failed: " + e.what());
    }
    reply(std::move(answer));
    return;
  }
  // run, name, args and reply are moved or copied into the task. `this` is captured, so the bridge
  // must outlive queued work.
  workers_.submit([this, run = command.run, name, args = std::move(args), reply = std::move(reply)]() mutable {
    Result<std::string> answer = Error("command " + name + " failed");
    try {
      answer = envelope(run(args, services_));
    } catch (const std::exception& e) {
      answer = Error("command " + name + " failed: " + e.what());
    }
    // Posting the reply keeps the rule that replies run only on the main thread.
    main_.post([reply = std::move(reply), answer = std::move(answer)]() mutable { reply(std::move(answer)); });
  });
}

}  // namespace vantle
