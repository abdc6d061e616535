// The platform commands: application information, host events, the window
// `main`, the link opener and the process. Each is a small adapter from its
// decoded arguments to a platform service.
#include <string_view>

#include "core/bridge/command.h"
#include "core/bridge/command_table.h"
#include "core/bridge/events.h"
#include "core/bridge/file_commands.h"
#include "core/services/services.h"
#include "core/settings/identity.h"
#include "core/web/link_policy.h"

namespace vantle {

namespace {

// Every argument struct turns a missing field into a default (false, empty text, 0 or null), so a
// command runs with that default instead of failing because the field is absent.
struct ValueArgs {
  bool value;
  static ValueArgs decode(ArgReader& r) { return {r.boolean("value").value_or(false)}; }
};
struct TitleArgs {
  std::string value;
  static TitleArgs decode(ArgReader& r) { return {r.text("value").value_or("")}; }
};
// Width and height arrive as JSON numbers; set_size below truncates them to int.
struct SizeArgs {
  double width, height;
  static SizeArgs decode(ArgReader& r) {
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
struct EdgeArgs {
  std::string edge;
  static EdgeArgs decode(ArgReader& r) { return {r.text("edge").value_or("")}; }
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
// The id arrives as a JSON number, so it is held as a double and cast to uint64_t by unlisten.
struct UnlistenArgs {
  std::string event;
  double event_id;
  static UnlistenArgs decode(ArgReader& r) {
    std::string e = r.text("event").value_or("");
    return {e, r.number("eventId").value_or(0)};
  }
};
struct EmitArgs {
  std::string event;
  Json payload;  // null when absent
  static EmitArgs decode(ArgReader& r) {
    std::string e = r.text("event").value_or("");
    // An absent payload becomes JSON null, so emit always passes a value.
    return {e, r.optional_value("payload").value_or(nullptr)};
  }
};
struct ExitArgs {
  double code;
  static ExitArgs decode(ArgReader& r) { return {r.number("code").value_or(0)}; }
};

// The shared answer of every command that has nothing to return.
Result<Answer> answer_null() {
  return Answer::of(nullptr);
}

// Answers a fixed text.
auto text_answer(std::string_view text) {
  // The view itself is captured, not the text, so the characters it points at must outlive the
  // command; each call copies them into a new std::string.
  return [text](const NoArgs&, Services&) -> Result<Answer> { return Answer::of(std::string(text)); };
}

Result<Answer> listen(const ListenArgs& a, Services& s) {
  // Answers with whatever the events service returns for this event name.
  return Answer::of(s.events->listen(a.event));
}

Result<Answer> unlisten(const UnlistenArgs& a, Services& s) {
  // A fractional id is cut toward zero by the cast, and a missing one becomes 0.
  s.events->unlisten(static_cast<std::uint64_t>(a.event_id));
  return answer_null();
}

Result<Answer> emit(const EmitArgs& a, Services& s) {
  s.events->emit(a.event, a.payload);
  return answer_null();
}

// `act(args, window)` on the window `main`.
template <typename Args = NoArgs, typename Act>
auto on_window(Act act) {
  // Every window command passes through here, so with no window in the services it answers this
  // error before act runs.
  return [act](const Args& args, Services& s) -> Result<Answer> {
    if (!s.window) return Error("the window is not available");
    return act(args, *s.window);
  };
}

Result<Answer> start_resize_dragging(const EdgeArgs& a, WindowControl& w) {
  // Unknown edge text is refused with the eight accepted names, and the window is never touched.
  auto edge = parse_window_edge(a.edge);
  if (!edge)
    return Error("cannot resize the window from `" + a.edge +
                 "`: the edge is one of north, north-east, east, south-east, south, south-west, west, north-west");
  // A maximised or full-screen window has no edges to pull.
  if (w.is_maximized() || w.is_fullscreen())
    return Error("cannot resize the window while it is maximised or full screen");
  // Failure from the window is passed through as the command's error.
  auto started = w.start_resize_dragging(*edge);
  if (!started.ok()) return started.error();
  return answer_null();
}

Result<Answer> open_url(const UrlArgs& a, Services& s) {
  // Checked before the opener is called, so a refused scheme never reaches the system.
  if (!is_openable_url(a.url))
    return Error("not allowed to open url " + a.url + ": only http, https, mailto and tel addresses can be opened");
  auto opened = s.opener->open_url(a.url);
  if (!opened.ok()) return opened.error();
  return answer_null();
}

Result<Answer> reveal_item_in_dir(const PathArgs& a, Services& s) {
  // Like `read_file_bytes`: a page must not be able to open any folder it names.
  if (!s.chosen || !s.chosen->contains(a.path))
    return Error("cannot reveal " + a.path +
                 ": only files chosen in the file dialog, dropped on the window or written by the app can be shown");
  // Reached only when s.chosen exists and holds this exact path; an absent set counts as not
  // chosen.
  auto shown = s.opener->reveal(a.path);
  if (!shown.ok()) return shown.error();
  return answer_null();
}

Result<Answer> restart(const NoArgs&, Services& s) {
  // A failed restart answers its error; success answers null.
  auto restarted = s.process->restart();
  if (!restarted.ok()) return restarted.error();
  return answer_null();
}

Result<Answer> exit_process(const ExitArgs& a, Services& s) {
  // The code arrives as a double and is cut to int, so 3.9 exits with 3 and a missing code with 0.
  s.process->exit(static_cast<int>(a.code));
  return answer_null();
}

}  // namespace

// Each name here also has to appear in kGrant in permissions.cc for granted_to_main to accept it;
// every command here runs on the main thread.
std::vector<Command> platform_commands() {
  using W = WindowControl;
  constexpr RunsOn kMain = RunsOn::kMainThread;
  return {
      command<NoArgs>("plugin:app|version", kMain, text_answer(identity::kVersion)),
      command<NoArgs>("plugin:app|name", kMain, text_answer(identity::kProductName)),
      command<NoArgs>("plugin:app|identifier", kMain, text_answer(identity::kBundleId)),

      command<ListenArgs>("plugin:event|listen", kMain, listen),
      command<UnlistenArgs>("plugin:event|unlisten", kMain, unlisten),
      command<EmitArgs>("plugin:event|emit", kMain, emit),
      command<EmitArgs>("plugin:event|emit_to", kMain, emit),

      command<NoArgs>("plugin:window|minimize", kMain, on_window([](const NoArgs&, W& w) {
                        w.minimize();
                        return answer_null();
                      })),
      command<NoArgs>("plugin:window|maximize", kMain, on_window([](const NoArgs&, W& w) {
                        w.maximize();
                        return answer_null();
                      })),
      command<NoArgs>("plugin:window|unmaximize", kMain, on_window([](const NoArgs&, W& w) {
                        w.unmaximize();
                        return answer_null();
                      })),
      command<NoArgs>("plugin:window|internal_toggle_maximize", kMain, on_window([](const NoArgs&, W& w) {
                        w.toggle_maximize();
                        return answer_null();
                      })),
      command<NoArgs>("plugin:window|is_fullscreen", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.is_fullscreen()); })),
      command<NoArgs>("plugin:window|is_maximized", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.is_maximized()); })),
      command<NoArgs>("plugin:window|is_minimized", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.is_minimized()); })),
      command<NoArgs>("plugin:window|is_focused", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.is_focused()); })),
      command<NoArgs>("plugin:window|is_visible", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.is_visible()); })),
      command<NoArgs>("plugin:window|title", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.title()); })),
      command<NoArgs>("plugin:window|scale_factor", kMain,
                      on_window([](const NoArgs&, W& w) { return Answer::of(w.scale_factor()); })),
      command<NoArgs>("plugin:window|inner_size", kMain, on_window([](const NoArgs&, W& w) {
                        auto size = w.inner_size();
                        // Answered as an object {"width": ..., "height": ...} built from the
                        // window's inner size.
                        return Answer::of(Json{{"width", size.width}, {"height", size.height}});
                      })),
      command<ValueArgs>("plugin:window|set_fullscreen", kMain, on_window<ValueArgs>([](const ValueArgs& a, W& w) {
                           w.set_fullscreen(a.value);
                           return answer_null();
                         })),
      command<NoArgs>("plugin:window|close", kMain, on_window([](const NoArgs&, W& w) {
                        w.close();
                        return answer_null();
                      })),
      command<NoArgs>("plugin:window|start_dragging", kMain, on_window([](const NoArgs&, W& w) -> Result<Answer> {
                        // The lambda states Result<Answer> as its return type because its two
                        // returns have different types: an error and an answer.
                        auto started = w.start_dragging();
                        if (!started.ok()) return started.error();
                        return answer_null();
                      })),
      command<EdgeArgs>("plugin:window|start_resize_dragging", kMain, on_window<EdgeArgs>(start_resize_dragging)),
      command<SizeArgs>("plugin:window|set_size", kMain, on_window<SizeArgs>([](const SizeArgs& a, W& w) {
                          // Both values are cut toward zero, so 800.9 by 600.2 becomes 800 by 600.
                          w.set_size(static_cast<int>(a.width), static_cast<int>(a.height));
                          return answer_null();
                        })),
      command<PositionArgs>("plugin:window|set_position", kMain,
                            on_window<PositionArgs>([](const PositionArgs& a, W& w) {
                              // Cut toward zero like set_size, so -10.7 becomes -10.
                              w.set_position(static_cast<int>(a.x), static_cast<int>(a.y));
                              return answer_null();
                            })),
      command<TitleArgs>("plugin:window|set_title", kMain, on_window<TitleArgs>([](const TitleArgs& a, W& w) {
                           w.set_title(a.value);
                           return answer_null();
                         })),

      command<UrlArgs>("plugin:opener|open_url", kMain, open_url),
      command<PathArgs>("plugin:opener|reveal_item_in_dir", kMain, reveal_item_in_dir),

      command<NoArgs>("plugin:process|restart", kMain, restart),
      command<ExitArgs>("plugin:process|exit", kMain, exit_process),
  };
}

}  // namespace vantle
