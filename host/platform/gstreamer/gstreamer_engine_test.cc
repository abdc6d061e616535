/*
 * Tests the GStreamer engine's choice and its failure paths without streaming anything.
 * engine_with builds an engine over a fake element lookup and a fixed window id, and the fixture
 * routes EventHub output through a FakeMainThread into a RecordingSink. statuses() runs the queued
 * main-thread work before reading the deliveries, so emitted events are seen only after that. One
 * test checks the real GStreamer registry of the machine running the tests.
 */
#include "platform/gstreamer/gstreamer_engine.h"

#include <gtest/gtest.h>

#include "core/services/test_fakes.h"

namespace vantle::gst {
namespace {

using vantle::testing::FakeMainThread;

// Keeps every delivered event with its payload parsed back into JSON, so tests can read fields
// such as stage.
class RecordingSink final : public EventSink {
 public:
  std::vector<std::pair<std::string, Json>> deliveries;
  void deliver(std::uint64_t, const std::string& event, const std::string& payload) override {
    deliveries.emplace_back(event, Json::parse(payload));
  }
};

// An engine over an element lookup that finds everything but `missing`.
std::unique_ptr<GStreamerEngine> engine_with(std::vector<std::string>& log, bool x11, std::string missing = "",
                                             std::uint64_t window = 0) {
  StreamingSetup setup;
  setup.x11 = x11;
  setup.data_dir = ::testing::TempDir();
  // capture_window always returns window, so the default 0 stands for a window that is not shown.
  setup.capture_window = [window] { return window; };
  // log is captured by reference and written during the constructor, so it must outlive the
  // engine's construction.
  setup.log = [&log](const std::string& line) { log.push_back(line); };
  // The lookup finds every name except missing; with the default empty missing, every element is
  // found.
  return std::make_unique<GStreamerEngine>(setup, [missing](std::string_view name) { return name != missing; });
}

TEST(GStreamerEngineChoice, is_chosen_on_x11_with_every_element) {
  std::vector<std::string> log;
  std::vector<std::unique_ptr<StreamingEngine>> built;
  built.push_back(engine_with(log, true));
  // Passes only when the GStreamer engine itself is chosen, reports available and logged nothing.
  auto chosen = choose_streaming_engine(std::move(built));
  EXPECT_NE(dynamic_cast<GStreamerEngine*>(chosen.get()), nullptr);
  EXPECT_TRUE(chosen->available());
  EXPECT_TRUE(log.empty());
}

TEST(GStreamerEngineChoice, a_missing_element_or_a_wayland_session_leaves_streaming_unavailable_and_says_why) {
  struct Case {
    bool x11;
    std::string missing;
    std::string logged;
  };
  // Three required elements missing in turn and one non-X11 session; each must leave exactly one
  // log line naming its cause.
  for (const auto& c : std::vector<Case>{
           {true, "webrtcbin", "support streaming is off: the GStreamer element \"webrtcbin\" is missing"},
           {true, "nicesrc", "support streaming is off: the GStreamer element \"nicesrc\" is missing"},
           {true, "ximagesrc", "support streaming is off: the GStreamer element \"ximagesrc\" is missing"},
           {false, "", "support streaming is off: it captures X11 windows only, and this is not an X11 session"},
       }) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<StreamingEngine>> built;
    built.push_back(engine_with(log, c.x11, c.missing));
    auto chosen = choose_streaming_engine(std::move(built));
    // The unavailable engine is not chosen, and whatever is chosen in its place still reports
    // unavailable.
    EXPECT_EQ(dynamic_cast<GStreamerEngine*>(chosen.get()), nullptr) << c.logged;
    EXPECT_FALSE(chosen->available());
    EXPECT_EQ(log, std::vector<std::string>{c.logged});
  }
}

// Depends on the machine: fails wherever the plugins providing any streaming element are not
// installed.
TEST(GStreamerEngineChoice, this_machine_has_every_element_the_engine_needs) {
  for (auto name : streaming_elements()) EXPECT_TRUE(registry_has_element(name)) << name;
  EXPECT_FALSE(registry_has_element("vantle-no-such-element"));
}

class GStreamerEngineTest : public ::testing::Test {
 protected:
  GStreamerEngineTest() : events(main) {
    events.attach(&sink);
    events.listen("support:native-status");
  }
  std::vector<Json> statuses() {
    // Emitted events are posted to the main thread; running its queue flushes them into the sink.
    main.run_all();
    std::vector<Json> out;
    for (const auto& [event, payload] : sink.deliveries) out.push_back(payload);
    return out;
  }

  // main is declared before events, so it exists when events is built from it.
  FakeMainThread main;
  RecordingSink sink;
  EventHub events{main};
  NativeSupportState state;
  std::vector<std::string> log;
};

TEST_F(GStreamerEngineTest, without_a_session_the_session_commands_fail_and_stop_clears) {
  auto engine = engine_with(log, true);
  EXPECT_EQ(engine->set_answer({"answer", "v=0\r\n"}, state, events).error().message(),
            GStreamerEngine::kNoSessionText);
  EXPECT_EQ(
      engine->add_ice_candidate({"candidate:1 1 udp 1 127.0.0.1 9 typ host", "0", 0}, state, events).error().message(),
      GStreamerEngine::kNoSessionText);
  EXPECT_EQ(engine->save_next_frame(state).error().message(), GStreamerEngine::kNoSessionText);
  ASSERT_TRUE(state.set_session_id("s-1").ok());
  EXPECT_TRUE(engine->stop(state).ok());
  EXPECT_EQ(state.session_id(), std::nullopt);
  // Commands that fail for want of a session emit no status at all.
  EXPECT_TRUE(statuses().empty());
}

TEST_F(GStreamerEngineTest, an_offer_without_a_shown_window_fails_at_capture_with_its_likely_cause) {
  // Window 0 makes create_offer fail before any pipeline is built.
  auto engine = engine_with(log, true, "", /*window=*/0);
  NativeSessionConfig config;
  config.session_id = "s-2";
  auto offer = engine->create_offer(config, state, events);
  ASSERT_FALSE(offer.ok());
  EXPECT_EQ(offer.error().message(), "The application window is not shown, so it cannot be captured");
  // The state keeps the session id although the offer failed.
  EXPECT_EQ(state.session_id(), "s-2");
  auto seen = statuses();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0]["stage"], "create-offer:start");
  EXPECT_EQ(seen[1]["stage"], "capture:failed");
  EXPECT_EQ(seen[1]["status"], "failed");
  EXPECT_EQ(seen[1]["likelyCause"], "Native app-window capture failed on the client machine");
  EXPECT_EQ(seen[1]["sessionId"], "s-2");
}

TEST_F(GStreamerEngineTest, an_offer_on_an_unavailable_engine_fails_with_the_unavailable_text) {
  // Missing vp8enc makes the engine unavailable, and window 42 never matters, since availability
  // is checked before the window.
  auto engine = engine_with(log, true, "vp8enc", 42);
  NativeSessionConfig config;
  config.session_id = "s-3";
  auto offer = engine->create_offer(config, state, events);
  ASSERT_FALSE(offer.ok());
  EXPECT_EQ(offer.error().message(), kStreamingUnavailable);
  auto seen = statuses();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1]["stage"], "native:available");
}

}  // namespace
}  // namespace vantle::gst
