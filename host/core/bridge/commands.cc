// The command table: the program's own commands and the platform commands,
// each a small adapter from decoded arguments to a service call.
#include "core/bridge/bridge.h"
#include "core/pdf/pdf_export.h"
#include "core/settings/identity.h"
#include "core/web/link_policy.h"

namespace vantle {

namespace {

// Answers JSON null, the reply of commands that report only success.
Result<Answer> answer_null() {
  return Answer::of(nullptr);
}

// Commands whose work comes with a later version: their arguments are decoded
// (so callers get the same argument errors as later) and they answer a clear error.
Result<Answer> not_available_yet(const std::string& name) {
  return Error(name + " is not available yet in this version of vantle");
}

template <typename Args>
Command not_yet(std::string name, RunsOn runs_on) {
  // The lambda keeps its own copy of `name` for the error text, and it checks the arguments before
  // answering the error, so bad arguments are reported first.
  return {name, runs_on, [name](const Json& args, Services&) -> Result<Answer> {
            auto decoded = decode_args<Args>(args, name);
            if (!decoded.ok()) return decoded.error();
            return not_available_yet(name);
          }};
}

struct NoArgs {
  static NoArgs decode(ArgReader&) { return {}; }
};

struct ValueArgs {
  bool value;
  // A missing or non-boolean "value" decodes as false rather than failing.
  static ValueArgs decode(ArgReader& r) { return {r.boolean("value").value_or(false)}; }
};
struct TitleArgs {
  std::string value;
  static TitleArgs decode(ArgReader& r) { return {r.text("value").value_or("")}; }
};
struct SizeArgs {
  double width, height;
  static SizeArgs decode(ArgReader& r) {
    // Missing width or height becomes 0.
    double w = r.number("width").value_or(0);
    return {w, r.number("height").value_or(0)};
  }
};
struct PositionArgs {
  double x, y;
  static PositionArgs decode(ArgReader& r) {
    double x = r.number("x").value_or(0);
    return {x, r.number("y").value_or(0)};
  }
};
struct UrlArgs {
  std::string url;
  static UrlArgs decode(ArgReader& r) { return {r.text("url").value_or("")}; }
};
struct PathArgs {
  std::string path;
  static PathArgs decode(ArgReader& r) { return {r.text("path").value_or("")}; }
};
struct ListenArgs {
  std::string event;
  static ListenArgs decode(ArgReader& r) { return {r.text("event").value_or("")}; }
};
struct UnlistenArgs {
  std::string event;
  double event_id;
  static UnlistenArgs decode(ArgReader& r) {
    std::string e = r.text("event").value_or("");
    // The id arrives as a JSON number; a missing one becomes 0, which no listener has, since ids
    // start at 1.
    return {e, r.number("eventId").value_or(0)};
  }
};
struct EmitArgs {
  std::string event;
  Json payload;
  static EmitArgs decode(ArgReader& r) {
    // The payload is left null here; the emit body reads "payload" from the raw JSON instead,
    // which is why this file's `command` hands its body the undecoded arguments as well.
    EmitArgs a{r.text("event").value_or(""), nullptr};
    return a;
  }
};
struct ExitArgs {
  double code;
  static ExitArgs decode(ArgReader& r) { return {r.number("code").value_or(0)}; }
};

// Builds a command that decodes `Args` and calls `body(args, services)`.
template <typename Args, typename Body>
Command command(std::string name, RunsOn runs_on, Body body) {
  // Unlike the one in command.h, the body here takes three parameters: the decoded arguments, the
  // raw JSON and the services. Only emit uses the raw JSON.
  return {name, runs_on, [name, body](const Json& json, Services& services) -> Result<Answer> {
            auto decoded = decode_args<Args>(json, name);
            if (!decoded.ok()) return decoded.error();
            return body(decoded.value(), json, services);
          }};
}

// Window commands: all run on the main thread.
template <typename Args = NoArgs, typename Body>
Command window_command(std::string name, Body body) {
  // Prefixes the name with "plugin:window|", runs on the main thread, and answers an error instead
  // of calling the body when Services has no window.
  return command<Args>("plugin:window|" + name, RunsOn::kMainThread,
                       [body](const Args& args, const Json&, Services& s) -> Result<Answer> {
                         if (!s.window) return Error("the window is not available");
                         return body(args, *s.window);
                       });
}

}  // namespace

// Gathers pick_files, read_file_bytes and export_report_pdf, then appends the native-support
// commands.
std::vector<Command> program_commands() {
  std::vector<Command> table;
  table.push_back(
      command<NoArgs>("pick_files", RunsOn::kWorker, [](const NoArgs&, const Json&, Services& s) -> Result<Answer> {
        // pick_files records each returned path in `chosen`, and that record is what later lets
        // read_file_bytes open it.
        return Answer::of(pick_files(*s.dialog, *s.chosen));
      }));
  table.push_back(
      command<ReadFileBytesArgs>("read_file_bytes", RunsOn::kWorker,
                                 [](const ReadFileBytesArgs& args, const Json&, Services& s) -> Result<Answer> {
                                   // Only opened here: the bridge hands the open file to the page, or
                                   // reads it when the page cannot take files.
                                   auto file = open_chosen_file(args, *s.chosen);
                                   if (!file.ok()) return file.error();
                                   return Answer::of_file(std::move(file).value());
                                 }));
  table.push_back(
      command<ExportReportPdfArgs>("export_report_pdf", RunsOn::kMainThread,
                                   [](const ExportReportPdfArgs& args, const Json&, Services& s) -> Result<Answer> {
                                     // An export failure is passed back as the command's error; on
                                     // success its JSON value is the answer.
                                     auto answer = export_report_pdf(args, *s.dialog);
                                     if (!answer.ok()) return answer.error();
                                     return Answer::of(std::move(answer).value());
                                   }));
  for (auto& c : native_support_commands()) table.push_back(std::move(c));
  return table;
}

std::vector<Command> platform_commands() {
  using W = WindowControl;
  std::vector<Command> t;
  // `info` captures `t` by reference to add one "plugin:app|" command; `value` is a string_view
  // kept in the command and copied into a string on each call, so it must refer to text that
  // lasts, such as the identity constants.
  auto info = [&t](std::string name, std::string_view value) {
    t.push_back(command<NoArgs>(
        "plugin:app|" + name, RunsOn::kMainThread,
        [value](const NoArgs&, const Json&, Services&) -> Result<Answer> { return Answer::of(std::string(value)); }));
  };
  info("version", identity::kVersion);
  info("name", identity::kProductName);
  info("identifier", identity::kBundleId);

  t.push_back(command<ListenArgs>("plugin:event|listen", RunsOn::kMainThread,
                                  [](const ListenArgs& a, const Json&, Services& s) -> Result<Answer> {
                                    // The new listener id is the answer; the page later passes it
                                    // to unlisten.
                                    return Answer::of(s.events->listen(a.event));
                                  }));
  t.push_back(command<UnlistenArgs>("plugin:event|unlisten", RunsOn::kMainThread,
                                    [](const UnlistenArgs& a, const Json&, Services& s) -> Result<Answer> {
                                      // The double is cast to an integer id; an id that matches no
                                      // listener is ignored.
                                      s.events->unlisten(static_cast<std::uint64_t>(a.event_id));
                                      return answer_null();
                                    }));
  auto emit = [](const EmitArgs& a, const Json& json, Services& s) -> Result<Answer> {
    // A request without "payload" emits JSON null.
    s.events->emit(a.event, json.value("payload", Json(nullptr)));
    return answer_null();
  };
  t.push_back(command<EmitArgs>("plugin:event|emit", RunsOn::kMainThread, emit));
  // emit_to shares emit's body, so any target it is given is ignored and the event goes to every
  // listener of that name.
  t.push_back(command<EmitArgs>("plugin:event|emit_to", RunsOn::kMainThread, emit));

  t.push_back(window_command("minimize", [](const NoArgs&, W& w) {
    w.minimize();
    return answer_null();
  }));
  t.push_back(window_command("maximize", [](const NoArgs&, W& w) {
    w.maximize();
    return answer_null();
  }));
  t.push_back(window_command("unmaximize", [](const NoArgs&, W& w) {
    w.unmaximize();
    return answer_null();
  }));
  t.push_back(window_command("internal_toggle_maximize", [](const NoArgs&, W& w) {
    w.toggle_maximize();
    return answer_null();
  }));
  // These lambdas have no declared return type, so they wrap the answer in Result<Answer>
  // themselves, making each body return that type.
  t.push_back(window_command("is_fullscreen",
                             [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.is_fullscreen())); }));
  t.push_back(
      window_command("is_maximized", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.is_maximized())); }));
  t.push_back(
      window_command("is_minimized", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.is_minimized())); }));
  t.push_back(
      window_command("is_focused", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.is_focused())); }));
  t.push_back(
      window_command("is_visible", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.is_visible())); }));
  t.push_back(window_command("title", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.title())); }));
  t.push_back(
      window_command("scale_factor", [](const NoArgs&, W& w) { return Result<Answer>(Answer::of(w.scale_factor())); }));
  t.push_back(window_command("inner_size", [](const NoArgs&, W& w) {
    auto size = w.inner_size();
    // The size is answered as an object with "width" and "height".
    return Result<Answer>(Answer::of(Json{{"width", size.width}, {"height", size.height}}));
  }));
  t.push_back(window_command<ValueArgs>("set_fullscreen", [](const ValueArgs& a, W& w) {
    w.set_fullscreen(a.value);
    return answer_null();
  }));
  t.push_back(window_command("close", [](const NoArgs&, W& w) {
    w.close();
    return answer_null();
  }));
  t.push_back(window_command("start_dragging", [](const NoArgs&, W& w) -> Result<Answer> {
    auto started = w.start_dragging();
    if (!started.ok()) return started.error();
    return answer_null();
  }));
  t.push_back(window_command<SizeArgs>("set_size", [](const SizeArgs& a, W& w) {
    // The cast truncates toward zero, so a width of 800.7 sets 800.
    w.set_size(static_cast<int>(a.width), static_cast<int>(a.height));
    return answer_null();
  }));
  t.push_back(window_command<PositionArgs>("set_position", [](const PositionArgs& a, W& w) {
    w.set_position(static_cast<int>(a.x), static_cast<int>(a.y));
    return answer_null();
  }));
  t.push_back(window_command<TitleArgs>("set_title", [](const TitleArgs& a, W& w) {
    w.set_title(a.value);
    return answer_null();
  }));

  t.push_back(command<UrlArgs>("plugin:opener|open_url", RunsOn::kMainThread,
                               [](const UrlArgs& a, const Json&, Services& s) -> Result<Answer> {
                                 // The URL is checked before the opener is called; a refused URL
                                 // never reaches it, and the error lists the schemes that are
                                 // accepted.
                                 if (!is_openable_url(a.url))
                                   return Error("not allowed to open url " + a.url +
                                                ": only http, https, mailto and tel addresses can be opened");
                                 auto opened = s.opener->open_url(a.url);
                                 if (!opened.ok()) return opened.error();
                                 return answer_null();
                               }));
  t.push_back(command<PathArgs>("plugin:opener|reveal_item_in_dir", RunsOn::kMainThread,
                                [](const PathArgs& a, const Json&, Services& s) -> Result<Answer> {
                                  auto shown = s.opener->reveal(a.path);
                                  if (!shown.ok()) return shown.error();
                                  return answer_null();
                                }));

  t.push_back(command<NoArgs>("plugin:process|restart", RunsOn::kMainThread,
                              [](const NoArgs&, const Json&, Services& s) -> Result<Answer> {
                                auto restarted = s.process->restart();
                                if (!restarted.ok()) return restarted.error();
                                return answer_null();
                              }));
  t.push_back(command<ExitArgs>("plugin:process|exit", RunsOn::kMainThread,
                                [](const ExitArgs& a, const Json&, Services& s) -> Result<Answer> {
                                  // The exit code is truncated to an int, and null is answered
                                  // after exit returns.
                                  s.process->exit(static_cast<int>(a.code));
                                  return answer_null();
                                }));

  // The real updater commands go first; download and install follow as placeholders that ignore
  // their arguments and always answer the not-available error.
  for (auto& c : updater_commands()) t.push_back(std::move(c));
  // The separate download and install steps are granted but not used by the interface.
  for (const char* name : {"download", "install"})
    t.push_back(not_yet<NoArgs>(std::string("plugin:updater|") + name, RunsOn::kWorker));
  return t;
}

}  // namespace vantle
