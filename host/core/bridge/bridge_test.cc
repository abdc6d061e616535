/*
 * Drives the bridge end to end against fakes. A fixture wires a fake window, dialog, opener,
 * process and event hub into a bridge with a two-thread pool. Helpers send one request and pump
 * the fake main thread until its reply arrives. The tests cover parsing and depth limits, the
 * permission grant, argument errors, the window, opener and process commands, byte answers through
 * the store or the channel, the single modal panel slot, and event delivery, and a final test
 * checks the command table itself.
 */
#include "core/bridge/bridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "core/base/deep_json_testing.h"
#include "core/bridge/command_table.h"
#include "core/bridge/events.h"
#include "core/bridge/file_commands.h"
#include "core/bridge/permissions.h"
#include "core/native_support/native_support_state.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

using testing::FakeByteChannel;
using testing::FakeDialog;
using testing::FakeMainThread;
using testing::FakeOpener;
using testing::FakeProcess;
using testing::FakeWindow;

// Records every event delivery in order, so tests can check which listener id got which payload.
class RecordingSink final : public EventSink {
 public:
  struct Delivery {
    std::uint64_t id;
    std::string event;
    std::string payload;
  };
  std::vector<Delivery> deliveries;
  void deliver(std::uint64_t id, const std::string& event, const std::string& payload) override {
    deliveries.push_back({id, event, payload});
  }
};

class BridgeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the fakes and the hub exist before the bridge takes
  // their addresses in services(); the bridge must stay the last member.
  BridgeTest() : events(main), bridge(services(), main, workers, bytes) { events.attach(&sink); }

  Services services() {
    Services s;
    s.window = &window;
    s.dialog = &dialog;
    s.opener = &opener;
    s.process = &process;
    s.events = &events;
    s.chosen = &chosen;
    s.native_support = &native_support;
    return s;
  }

  // Sends one request and waits for its answer, running main-thread tasks meanwhile.
  Result<std::string> call(const Json& request) {
    std::optional<Result<std::string>> answer;
    // The reply may arrive inside this call or later, from a task posted to the fake main thread.
    bridge.call(request.dump(), [&](Result<std::string> r) { answer = std::move(r); });
    // Polls up to 2000 times with a 1 ms sleep, about two seconds, before giving up.
    for (int i = 0; i < 2000 && !answer; ++i) {
      main.run_all();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A missing reply is reported as an error, so a hung command fails the test instead of
    // blocking it.
    if (!answer) return Error("no answer");
    return *answer;
  }

  Json value_of(const Json& request) {
    auto answer = call(request);
    EXPECT_TRUE(answer.ok()) << (answer.ok() ? "" : answer.error().message());
    // Gives null on failure, after the EXPECT has recorded the error text.
    if (!answer.ok()) return nullptr;
    return Json::parse(answer.value()).at("value");
  }

  std::string error_of(const Json& request) {
    auto answer = call(request);
    EXPECT_FALSE(answer.ok()) << "unexpected answer " << (answer.ok() ? answer.value() : "");
    // Gives an empty string when the request unexpectedly succeeded.
    return answer.ok() ? "" : answer.error().message();
  }

  FakeMainThread main;
  // Two worker threads, so one worker blocked in a dialog still leaves another free for other
  // commands.
  WorkerPool workers{2};
  ByteStore bytes;
  ChosenFiles chosen;
  FakeWindow window;
  FakeDialog dialog;
  FakeOpener opener;
  FakeProcess process;
  NativeSupportState native_support;
  RecordingSink sink;
  EventHub events;
  Bridge bridge;
};

TEST_F(BridgeTest, app_version_answers_the_compiled_version) {
  EXPECT_EQ(value_of({{"cmd", "plugin:app|version"}}), "0.1.30");
}

TEST_F(BridgeTest, commands_outside_the_grant_are_refused_without_effect) {
  // All three names are platform commands outside the main window's grant.
  for (const char* name : {"plugin:window|set_always_on_top", "plugin:fs|read_file", "plugin:shell|execute"}) {
    std::string error = error_of({{"cmd", name}, {"args", {{"value", true}}}});
    EXPECT_NE(error.find("not allowed"), std::string::npos) << error;
    EXPECT_NE(error.find(name), std::string::npos) << error;
  }
  // An empty call log shows that no refused command touched the window.
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BridgeTest, unknown_program_commands_are_not_found) {
  // A name that is not a platform command and is not in the table gets the plain not-found text.
  EXPECT_EQ(error_of({{"cmd", "format_disk"}}), "command format_disk not found");
}

TEST_F(BridgeTest, malformed_requests_are_refused) {
  std::optional<Result<std::string>> answer;
  // A parse failure is answered synchronously, so no main-thread pumping is needed before the
  // check.
  bridge.call("not json", [&](Result<std::string> r) { answer = std::move(r); });
  ASSERT_TRUE(answer && !answer->ok());
  EXPECT_EQ(answer->error().message(), "malformed command request");
}

TEST_F(BridgeTest, requests_nested_too_deeply_are_refused_before_anything_runs) {
  // An array nesting 100000 levels deep, placed inside an emitted payload, inside an extra window
  // argument, and as the whole request.
  const std::string deep = testing::nested_arrays(100000);
  for (const std::string& request :
       {R"({"cmd": "plugin:event|emit", "args": {"event": "e", "payload": )" + deep + "}}",
        R"({"cmd": "plugin:window|set_title", "args": {"title": "t", "extra": )" + deep + "}}", deep}) {
    std::optional<Result<std::string>> answer;
    bridge.call(request, [&](Result<std::string> r) { answer = std::move(r); });
    main.run_all();
    ASSERT_TRUE(answer && !answer->ok());
    EXPECT_EQ(answer->error().message(), "JSON nested too deeply");
  }
  // Neither the window nor the event sink saw anything, so the depth check came before any
  // command.
  EXPECT_TRUE(window.calls.empty());
  EXPECT_TRUE(sink.deliveries.empty());
}

TEST_F(BridgeTest, invalid_args_name_the_argument_and_the_command) {
  struct Case {
    Json request;
    std::string expected_prefix;
  };
  const Case cases[] = {
      {{{"cmd", "export_report_pdf"},
        {"args", {{"title", "R"}, {"pageWidthPx", "wide"}, {"pageHeightPx", 1100}, {"images", Json::array()}}}},
       "invalid args `pageWidthPx` for command `export_report_pdf`: invalid type: string \"wide\", expected u32"},
      {{{"cmd", "read_file_bytes"}, {"args", Json::object()}}, "invalid args `path` for command `read_file_bytes`: "},
      {{{"cmd", "read_file_bytes"}, {"args", {{"path", 7}}}},
       "invalid args `path` for command `read_file_bytes`: invalid type: integer `7`, expected a string"},
      {{{"cmd", "plugin:window|set_fullscreen"}, {"args", {{"value", "yes"}}}},
       "invalid args `value` for command `plugin:window|set_fullscreen`: invalid type: string \"yes\", expected a "
       "boolean"},
  };
  for (const auto& c : cases) {
    std::string error = error_of(c.request);
    // rfind with position 0 succeeds only at the start, so this checks that the error begins with
    // the expected prefix.
    EXPECT_EQ(error.rfind(c.expected_prefix, 0), 0u) << error;
  }
  // None of the bad-argument calls reached the window.
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BridgeTest, window_commands_reach_the_window) {
  value_of({{"cmd", "plugin:window|minimize"}});
  value_of({{"cmd", "plugin:window|set_fullscreen"}, {"args", {{"value", true}}}});
  // is_fullscreen only reads the state, so it leaves no entry in the call log below.
  EXPECT_EQ(value_of({{"cmd", "plugin:window|is_fullscreen"}}), true);
  value_of({{"cmd", "plugin:window|internal_toggle_maximize"}});
  value_of({{"cmd", "plugin:window|close"}});
  EXPECT_EQ(window.calls, (std::vector<std::string>{"minimize", "fullscreen", "toggle_maximize", "close"}));
}

TEST_F(BridgeTest, start_dragging_without_a_press_fails) {
  // The fake window reports no pressed button until pressed is set.
  EXPECT_NE(error_of({{"cmd", "plugin:window|start_dragging"}}).find("no mouse button"), std::string::npos);
  window.pressed = true;
  value_of({{"cmd", "plugin:window|start_dragging"}});
  EXPECT_EQ(window.calls, std::vector<std::string>{"start_dragging"});
}

TEST_F(BridgeTest, start_resize_dragging_decodes_each_edge_name) {
  window.pressed = true;
  // All eight compass names, each expected to reach the window as the numeric value of its enum.
  const std::pair<const char*, WindowEdge> edges[] = {
      {"north", WindowEdge::kNorth}, {"north-east", WindowEdge::kNorthEast},
      {"east", WindowEdge::kEast},   {"south-east", WindowEdge::kSouthEast},
      {"south", WindowEdge::kSouth}, {"south-west", WindowEdge::kSouthWest},
      {"west", WindowEdge::kWest},   {"north-west", WindowEdge::kNorthWest},
  };
  for (const auto& [name, edge] : edges) {
    window.calls.clear();
    value_of({{"cmd", "plugin:window|start_resize_dragging"}, {"args", {{"edge", name}}}});
    EXPECT_EQ(window.calls, std::vector<std::string>{"start_resize_dragging " + std::to_string(static_cast<int>(edge))})
        << name;
  }
}

TEST_F(BridgeTest, start_resize_dragging_refuses_bad_edges_and_unresizable_states) {
  window.pressed = true;
  // Edge names must match exactly: a capitalised, differently named or empty edge is refused with
  // the name quoted back.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(),
       "invalid args `edge` for command `plugin:window|start_resize_dragging`: command "
       "plugin:window|start_resize_dragging missing required key edge"},
      {{{"edge", 3}}, "invalid args `edge` for command `plugin:window|start_resize_dragging`: invalid type"},
      {{{"edge", "North"}}, "cannot resize the window from `North`"},
      {{{"edge", "top-left"}}, "cannot resize the window from `top-left`"},
      {{{"edge", ""}}, "cannot resize the window from ``"},
  };
  for (const auto& [args, expected_prefix] : cases) {
    std::string error = error_of({{"cmd", "plugin:window|start_resize_dragging"}, {"args", args}});
    EXPECT_EQ(error.rfind(expected_prefix, 0), 0u) << error;
  }
  const Json south_east = {{"cmd", "plugin:window|start_resize_dragging"}, {"args", {{"edge", "south-east"}}}};
  // A maximised or full-screen window refuses resizing even while a button is pressed.
  window.maximized = true;
  EXPECT_NE(error_of(south_east).find("maximised or full screen"), std::string::npos);
  window.maximized = false;
  window.fullscreen = true;
  EXPECT_NE(error_of(south_east).find("maximised or full screen"), std::string::npos);
  window.fullscreen = false;
  // With neither state set but no button pressed, the refusal names the missing press.
  window.pressed = false;
  EXPECT_NE(error_of(south_east).find("no mouse button"), std::string::npos);
  EXPECT_TRUE(window.calls.empty());
}

TEST_F(BridgeTest, opener_opens_only_the_four_schemes) {
  // These four schemes are expected to open.
  for (const char* url : {"https://example.org/a", "http://x.test", "mailto:a@b.c", "tel:+123"})
    value_of({{"cmd", "plugin:opener|open_url"}, {"args", {{"url", url}}}});
  // Every other scheme is refused, including the app's own scheme.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "vantle://app/index.html", "smb://host/share"})
    EXPECT_NE(error_of({{"cmd", "plugin:opener|open_url"}, {"args", {{"url", url}}}}).find("not allowed"),
              std::string::npos);
  // Only the four allowed URLs reached the opener.
  EXPECT_EQ(opener.opened.size(), 4u);
}

TEST_F(BridgeTest, pick_files_answers_the_chosen_paths_or_an_empty_list) {
  // The fake dialog answers no paths by default, which pick_files turns into an empty list.
  EXPECT_EQ(value_of({{"cmd", "pick_files"}}), Json::array());
  EXPECT_EQ(dialog.shown_title, "Select files to upload");
  dialog.answer = {"/home/a/one.csv", "/home/a/two.csv", "/home/a/three.pdf"};
  EXPECT_EQ(value_of({{"cmd", "pick_files"}}), Json(dialog.answer));
  // Chosen paths are recorded, which is what later lets read_file_bytes and reveal_item_in_dir
  // accept them.
  EXPECT_TRUE(chosen.contains("/home/a/two.csv"));
}

TEST_F(BridgeTest, read_file_bytes_answers_a_byte_path_that_serves_once) {
  const std::string path = VANTLE_FIXTURES "/three_bytes.bin";
  chosen.add(path);
  auto answer = call({{"cmd", "read_file_bytes"}, {"args", {{"path", path}}}});
  ASSERT_TRUE(answer.ok());
  std::string byte_path = Json::parse(answer.value()).at("bytes");
  EXPECT_EQ(byte_path.rfind(ByteStore::kPathPrefix, 0), 0u);
  // The first take returns the three fixture bytes; the second finds nothing, so a parked path
  // serves only once.
  auto first = bytes.take(byte_path);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (std::vector<std::uint8_t>{0x00, 0xff, 0x41}));
  EXPECT_FALSE(bytes.take(byte_path));
}

TEST_F(BridgeTest, read_file_bytes_hands_the_open_file_to_a_ready_channel) {
  const std::string path = VANTLE_FIXTURES "/three_bytes.bin";
  chosen.add(path);
  // Unlike the fake in the later test, this channel is left ready, so regular files go through it.
  FakeByteChannel channel;
  bridge.attach_byte_channel(&channel);
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < 2; ++i) {
    auto answer = call({{"cmd", "read_file_bytes"}, {"args", {{"path", path}}}});
    ASSERT_TRUE(answer.ok()) << answer.error().message();
    ids.push_back(Json::parse(answer.value()).at("bytesId").get<std::uint64_t>());
  }
  // Each answer names the file sent with it, and every file is open at its start.
  ASSERT_EQ(channel.sent.size(), 2u);
  // Two reads of the same file must still get distinct ids.
  EXPECT_NE(ids[0], ids[1]);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(channel.sent[i].first, ids[i]);
    // Reading each sent descriptor from its current position gives the whole file, which proves
    // each was sent at its start.
    auto read = read_to_end(channel.sent[i].second.get());
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value(), (std::vector<std::uint8_t>{0x00, 0xff, 0x41}));
  }
}

TEST_F(BridgeTest, read_file_bytes_parks_the_bytes_when_the_channel_is_not_ready) {
  const std::string path = VANTLE_FIXTURES "/three_bytes.bin";
  chosen.add(path);
  FakeByteChannel channel;
  // A channel that is attached but not ready makes the bridge fall back to the byte store.
  channel.is_ready = false;
  bridge.attach_byte_channel(&channel);
  auto answer = call({{"cmd", "read_file_bytes"}, {"args", {{"path", path}}}});
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(Json::parse(answer.value()).contains("bytes"));
  EXPECT_TRUE(channel.sent.empty());
}

TEST_F(BridgeTest, a_second_panel_while_one_is_open_is_refused_and_other_commands_keep_working) {
  // Counts panels shown; only the first call blocks inside the hook.
  std::atomic<int> shown{0};
  std::promise<void> opened, close;
  // The shared future lets the worker thread wait until the test fulfils close.
  std::shared_future<void> closed = close.get_future().share();
  dialog.while_open = [&] {
    if (shown.fetch_add(1) > 0) return;
    opened.set_value();
    closed.wait();
  };
  // The first pick_files runs on a worker and stays inside its dialog until close is set.
  std::optional<Result<std::string>> first;
  bridge.call(Json{{"cmd", "pick_files"}}.dump(), [&](Result<std::string> r) { first = std::move(r); });
  // Waits until the first panel is truly open before sending the competing requests.
  opened.get_future().wait();

  const Json export_request = {
      {"cmd", "export_report_pdf"},
      {"args", {{"title", "T"}, {"pageWidthPx", 816}, {"pageHeightPx", 1056}, {"images", {{1, 2, 3}}}}}};
  // Both modal commands are refused while the slot is held, whichever dialog they would show.
  EXPECT_EQ(error_of({{"cmd", "pick_files"}}), "Another dialog is already open");
  EXPECT_EQ(error_of(export_request), "Another dialog is already open");
  // A command with no panel still works while the slot is taken.
  EXPECT_EQ(value_of({{"cmd", "plugin:app|version"}}), "0.1.30");
  // The refused export never reached the save dialog.
  EXPECT_TRUE(dialog.save_requests.empty());

  close.set_value();
  // Pumps the main thread until the blocked first call's reply is posted back.
  for (int i = 0; i < 2000 && !first; ++i) {
    main.run_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(first && first->ok());
  EXPECT_EQ(value_of({{"cmd", "pick_files"}}), Json::array());  // the slot is free again
  // Two panels were shown: the blocked first one and the one after the slot was freed; the refused
  // ones never reached the dialog.
  EXPECT_EQ(shown.load(), 2);

  // The save panel runs on the main thread (in a nested loop): a panel asked
  // for meanwhile is refused at once, and the slot is free once it is done.
  std::optional<Result<std::string>> during_save;
  dialog.while_open = [&] {
    // Calls the bridge again from inside the save panel; the refusal is delivered before this
    // inner call returns.
    bridge.call(Json{{"cmd", "pick_files"}}.dump(), [&](Result<std::string> r) { during_save = std::move(r); });
  };
  // With no save answer the export is treated as cancelled and answers null.
  dialog.save_answer.reset();
  EXPECT_EQ(value_of(export_request), nullptr);
  ASSERT_TRUE(during_save && !during_save->ok());
  EXPECT_EQ(during_save->error().message(), "Another dialog is already open");
  dialog.while_open = nullptr;
  EXPECT_EQ(value_of({{"cmd", "pick_files"}}), Json::array());
}

TEST_F(BridgeTest, reveal_item_in_dir_shows_only_files_handed_over_or_written_by_the_app) {
  auto reveal = [](const std::string& path) {
    return Json{{"cmd", "plugin:opener|reveal_item_in_dir"}, {"args", {{"path", path}}}};
  };
  // Paths never handed over are refused, including a dotted path under a chosen file and the empty
  // path.
  for (const char* path : {"/etc", "/etc/passwd", "/home/a/one.csv/..", ""})
    EXPECT_EQ(error_of(reveal(path)).rfind("cannot reveal ", 0), 0u) << path;
  EXPECT_TRUE(opener.opened.empty());

  chosen.add("/home/a/one.csv");
  value_of(reveal("/home/a/one.csv"));

  // A report the app exported where the user said.
  const auto dir = std::filesystem::temp_directory_path() / ("vantle-reveal-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string target = (dir / "report.pdf").string();
  // A seed image from the fuzz corpus provides real image bytes for the exported report.
  std::ifstream png(VANTLE_FIXTURES "/../fuzz/corpus/image_decode/seed.png", std::ios::binary);
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(image.empty());
  // The target cannot be revealed before the app has written it.
  EXPECT_EQ(error_of(reveal(target)).rfind("cannot reveal ", 0), 0u);
  dialog.save_answer = target;
  EXPECT_EQ(value_of({{"cmd", "export_report_pdf"},
                      {"args", {{"title", "R"}, {"pageWidthPx", 816}, {"pageHeightPx", 1056}, {"images", {image}}}}}),
            target);
  // After the export wrote the target, revealing it is allowed.
  value_of(reveal(target));
  std::filesystem::remove_all(dir);
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"reveal /home/a/one.csv", "reveal " + target}));
}

TEST_F(BridgeTest, read_file_bytes_failures_send_nothing) {
  // The missing file is marked as chosen, so its failure comes from opening it; the existing
  // fixture is not chosen and is refused.
  chosen.add(VANTLE_FIXTURES "/missing.bin");
  FakeByteChannel channel;
  bridge.attach_byte_channel(&channel);
  for (const char* path : {VANTLE_FIXTURES "/missing.bin", VANTLE_FIXTURES "/three_bytes.bin"})
    error_of({{"cmd", "read_file_bytes"}, {"args", {{"path", path}}}});
  // Neither failure sent anything through the channel.
  EXPECT_TRUE(channel.sent.empty());
}

TEST_F(BridgeTest, not_yet_built_commands_answer_a_clear_error) {
  // These names are granted but not built yet, so they get a distinct error instead of not-found.
  for (const char* name : {"plugin:updater|download", "plugin:updater|install"})
    EXPECT_NE(error_of({{"cmd", name}}).find("not available yet"), std::string::npos) << name;
}

TEST_F(BridgeTest, events_reach_only_their_listeners_until_unlisten) {
  Json first = value_of({{"cmd", "plugin:event|listen"}, {"args", {{"event", "support:native-status"}}}});
  Json second = value_of({{"cmd", "plugin:event|listen"}, {"args", {{"event", "support:diagnostic"}}}});
  // Each listen answers its own listener id.
  EXPECT_NE(first, second);
  // Emitted from another thread, delivered on the main thread.
  std::thread([&] { events.emit("support:native-status", Json{{"state", "idle"}}); }).join();
  // The emit from another thread is queued for the main thread, so deliveries appear only after
  // run_all.
  main.run_all();
  ASSERT_EQ(sink.deliveries.size(), 1u);
  EXPECT_EQ(sink.deliveries[0].id, first.get<std::uint64_t>());
  EXPECT_EQ(Json::parse(sink.deliveries[0].payload), (Json{{"state", "idle"}}));

  value_of({{"cmd", "plugin:event|unlisten"}, {"args", {{"event", "support:native-status"}, {"eventId", first}}}});
  value_of({{"cmd", "plugin:event|emit"}, {"args", {{"event", "support:native-status"}, {"payload", 1}}}});
  main.run_all();
  // After unlisten, an emit through the command bridge reaches no listener.
  EXPECT_EQ(sink.deliveries.size(), 1u);
}

TEST_F(BridgeTest, process_commands_reach_process_control) {
  value_of({{"cmd", "plugin:process|restart"}});
  EXPECT_EQ(process.restarts, 1);
  // A restart that cannot start the program says so instead of answering success.
  process.restart_failure = "restart failed: /opt/vantle/vantle: Exec format error (os error 8)";
  // The failure text from process control is passed through unchanged as the error.
  EXPECT_EQ(error_of({{"cmd", "plugin:process|restart"}}), process.restart_failure);
}

// A misspelt or repeated name would leave a command unreachable.
TEST(CommandTable, names_are_unique_and_every_platform_command_is_granted) {
  std::set<std::string> names;
  for (const Command& command : command_table()) {
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    // Every platform command in the table must be granted, or it would always be refused before
    // lookup.
    EXPECT_TRUE(!is_platform_command(command.name) || granted_to_main(command.name)) << command.name;
  }
}

}  // namespace
}  // namespace vantle
