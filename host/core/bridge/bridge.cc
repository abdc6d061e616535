/*
 * Takes each page request from its text to exactly one reply. call parses and checks the request;
 * run executes the command and turns exceptions into errors; envelope and encode shape the answer
 * into a value, a byte-store path or a numbered file; finish then delivers file, text and
 * follow-up, in that order, on the main thread. A command runs inline on the main thread or on one
 * of two pools, and a modal command holds the single panel slot from before it runs until it
 * returns.
 */
#include "core/bridge/bridge.h"

#include <memory>

#include "core/base/json_parse.h"
#include "core/bridge/command_table.h"
#include "core/bridge/file_commands.h"
#include "core/bridge/permissions.h"

namespace vantle {

Bridge::Bridge(Services services, MainThread& main, WorkerPool& workers, WorkerPool& transfers, ByteStore& bytes)
    : services_(services), main_(main), workers_(workers), transfers_(transfers), bytes_(bytes) {
  // std::map::emplace keeps the first entry when a name repeats, so a later duplicate in the table
  // is ignored.
  for (auto& c : command_table()) commands_.emplace(c.name, std::move(c));
}

Bridge::Envelope Bridge::envelope(Result<Answer> answer) {
  if (!answer.ok()) return {answer.error(), std::nullopt};
  // The follow-up is taken out before encode consumes the answer, then put back on the finished
  // envelope.
  std::function<void()> after = std::move(answer->after);
  Envelope wrapped = encode(std::move(answer).value());
  wrapped.after = std::move(after);
  return wrapped;
}

Bridge::Envelope Bridge::encode(Answer answer) {
  if (answer.file) {
    ByteChannel* channel = channel_.load();
    // Only a regular file can be read again from its start by the page's side.
    if (channel && answer.file->regular && channel->ready()) {
      // Ids start at 1, and the atomic increment keeps them distinct across worker threads: two
      // concurrent reads get 1 and 2.
      const std::uint64_t id = next_file_id_.fetch_add(1);
      return {Json{{"bytesId", id}}.dump(), std::make_pair(id, std::move(answer.file->fd))};
    }
    // The fallback when the channel is absent or not ready, or the file is not regular: the whole
    // file is read here, then parked below like any byte answer.
    auto bytes = read_to_end(answer.file->fd.get());
    if (!bytes.ok()) return {bytes.error(), std::nullopt};
    answer.bytes = std::move(bytes).value();
  }
  if (answer.bytes) return {Json{{"bytes", bytes_.park(std::move(*answer.bytes))}}.dump(), std::nullopt};
  // Replace rather than throw on invalid UTF-8 (file names are not always valid).
  return {Json{{"value", std::move(answer.value)}}.dump(-1, ' ', false, Json::error_handler_t::replace), std::nullopt};
}

Bridge::Envelope Bridge::run(const Command& command, const Json& args) {
  try {
    // Exceptions are caught so that a throwing command still yields one reply, and the caller
    // still leaves the panel slot.
    return envelope(command.run(args, services_));
  } catch (const std::exception& e) {
    return {Error("command " + command.name + " failed: " + e.what()), std::nullopt};
  } catch (...) {
    return {Error("command " + command.name + " failed"), std::nullopt};
  }
}

void Bridge::finish(Envelope envelope, const Reply& reply) {
  // The file goes first; the page matches the two by id whichever arrives first.
  if (envelope.file) {
    ByteChannel* channel = channel_.load();
    if (channel) channel->send(envelope.file->first, std::move(envelope.file->second));
  }
  reply(std::move(envelope.text));
  // The follow-up runs only after the page has been handed its reply.
  if (envelope.after) envelope.after();
}

void Bridge::call(const std::string& request, Reply reply) {
  auto read = parse_json_detailed(request);
  if (auto* failed = std::get_if<JsonParseError>(&read)) {
    // Only the depth failure keeps its own message; every other parse failure gets the generic
    // text.
    reply(Error(failed->failure == JsonParseFailure::kTooDeep ? failed->message : "malformed command request"));
    return;
  }
  Json& parsed = std::get<Json>(read);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    reply(Error("malformed command request"));
    return;
  }
  const std::string name = parsed["cmd"].get<std::string>();
  // Missing or non-object args become an empty object, so each command reports its missing keys
  // itself.
  Json args = parsed.contains("args") && parsed["args"].is_object() ? parsed["args"] : Json::object();

  // The grant is checked before the table lookup, so a platform command outside the grant is
  // refused as not allowed even when this build lacks it.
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
  const bool modal = command.panel == Panel::kModal;
  // A second modal command is refused at once while the slot is held; it is not queued.
  if (modal && !panel_.try_enter()) {
    reply(Error(kAnotherDialogOpen));
    return;
  }
  if (command.runs_on == RunsOn::kMainThread) {
    // On this path the reply is delivered before call returns.
    Envelope answer = run(command, args);
    if (modal) panel_.leave();
    finish(std::move(answer), reply);
    return;
  }
  // The command table never changes after construction, so `command` stays valid.
  WorkerPool& pool = command.runs_on == RunsOn::kTransfer ? transfers_ : workers_;
  // The task dereferences this, so the bridge must outlive every queued task.
  pool.submit([this, &command, modal, args = std::move(args), reply = std::move(reply)]() mutable {
    // The envelope sits behind a shared_ptr so the posted lambda stays copyable, although the
    // envelope holds a move-only file descriptor.
    auto envelope = std::make_shared<Envelope>(run(command, args));
    // The slot is freed on the worker, before the reply is posted, so a new panel can be accepted
    // before this reply reaches the page.
    if (modal) panel_.leave();
    main_.post([this, envelope, reply = std::move(reply)]() { finish(std::move(*envelope), reply); });
  });
}

}  // namespace vantle
