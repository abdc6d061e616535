/*
 * Drives the native-support commands end to end through a Bridge whose Services carry only the
 * event hub and the session state, so every command reaches the unavailable engine. A
 * RecordingSink captures each event delivered to the listened names. The fixture's call sends one
 * JSON command and pumps the fake main thread until the answer arrives. The standalone tests check
 * likely_cause_for_stage directly, and check that a poisoned NativeSupportState refuses every
 * later change.
 */
#include "core/native_support/native_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/bridge/bridge.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

using testing::FakeMainThread;

// Records each delivery's event name and payload text in delivery order, so tests can compare the
// exact JSON text and key order.
class RecordingSink final : public EventSink {
 public:
  std::vector<std::pair<std::string, std::string>> deliveries;  // event, payload text
  void deliver(std::uint64_t, const std::string& event, const std::string& payload) override {
    deliveries.emplace_back(event, payload);
  }
};

class NativeSupportTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: main, workers, bytes, state, sink, events, bridge. The
  // bridge comes last, so the events and state that services() points at already exist.
  NativeSupportTest() : events(main), bridge(services(), main, workers, bytes) {
    events.attach(&sink);
    events.listen("support:native-status");
    events.listen("support:diagnostic");
  }

  Services services() {
    Services s;
    s.events = &events;
    s.native_support = &state;
    return s;
  }

  // The answer is polled up to 2000 times with 1 ms sleeps, which is roughly two seconds. A final
  // run_all then lets tasks queued with the answer run before the sink is inspected. On success
  // the test gets the answer's `value` member.
  Result<Json> call(const std::string& cmd, Json args = Json::object()) {
    std::optional<Result<std::string>> answer;
    bridge.call(Json{{"cmd", cmd}, {"args", args}}.dump(), [&](Result<std::string> r) { answer = std::move(r); });
    for (int i = 0; i < 2000 && !answer; ++i) {
      main.run_all();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    main.run_all();
    if (!answer) return Error("no answer");
    if (!answer->ok()) return answer->error();
    return Json::parse(answer->value()).at("value");
  }

  FakeMainThread main;
  WorkerPool workers{2};
  ByteStore bytes;
  NativeSupportState state;
  RecordingSink sink;
  EventHub events;
  Bridge bridge;
};

// With no engine in Services, the fallback engine answers false.
TEST_F(NativeSupportTest, available_answers_false) {
  EXPECT_EQ(call("native_support_available").value(), false);
}

TEST_F(NativeSupportTest, create_offer_reports_start_then_unavailable_and_fails) {
  // The time is taken before the call, so each stamp must fall between it and a reading taken
  // afterwards.
  const std::uint64_t before = now_ms();
  Json config = {{"sessionId", "s-42"}, {"iceServers", Json::array()}};
  auto answer = call("native_support_create_offer", {{"config", config}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message(), "Native support streaming is only available on Windows clients.");

  // Two statuses, start and failure, each sent under two names, give four deliveries.
  ASSERT_EQ(sink.deliveries.size(), 4u);
  const char* expected_events[] = {"support:native-status", "support:diagnostic", "support:native-status",
                                   "support:diagnostic"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(sink.deliveries[i].first, expected_events[i]);
  // Same payload under both names; keys in their fixed order.
  EXPECT_EQ(sink.deliveries[0].second, sink.deliveries[1].second);
  EXPECT_EQ(sink.deliveries[2].second, sink.deliveries[3].second);
  auto start = nlohmann::ordered_json::parse(sink.deliveries[0].second);
  auto failed = nlohmann::ordered_json::parse(sink.deliveries[2].second);
  std::vector<std::string> keys;
  for (const auto& [key, value] : start.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "side", "stage", "status", "message", "detail", "likelyCause",
                                            "timestampMs"}));
  // Each timestamp is range-checked and then erased, so the rest of the payload can be compared as
  // exact text.
  for (auto* payload : {&start, &failed}) {
    const std::uint64_t stamp = payload->at("timestampMs");
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, now_ms());
    payload->erase("timestampMs");
  }
  EXPECT_EQ(start.dump(), R"({"sessionId":"s-42","side":"client","stage":"create-offer:start","status":"ok",)"
                          R"("message":"Starting native support offer","detail":null,"likelyCause":null})");
  // The stage `native:available` has no entry in the cause table, so this failure carries a null
  // likelyCause.
  EXPECT_EQ(failed.dump(), R"({"sessionId":"s-42","side":"client","stage":"native:available","status":"failed",)"
                           R"("message":"Native support streaming is only available on Windows clients.",)"
                           R"("detail":null,"likelyCause":null})");
  // The session stays set after the failure, until stop clears it.
  EXPECT_EQ(state.session_id(), "s-42");
  // stop answers null and clears the session that the failed offer left behind.
  EXPECT_EQ(call("native_support_stop").value(), nullptr);
  EXPECT_EQ(state.session_id(), std::nullopt);
}

// Stopping with nothing stored still succeeds and sends no status event.
TEST_F(NativeSupportTest, stop_before_any_offer_answers_null) {
  EXPECT_EQ(call("native_support_stop").value(), nullptr);
  EXPECT_TRUE(sink.deliveries.empty());
}

// Unlike create_offer, these commands fail without storing a session or emitting any status.
TEST_F(NativeSupportTest, the_other_commands_fail_with_the_unavailable_text_and_emit_nothing) {
  const std::pair<const char*, Json> calls[] = {
      {"native_support_set_answer", {{"description", {{"type", "answer"}, {"sdp", "v=0"}}}}},
      {"native_support_add_ice_candidate", {{"candidate", {{"candidate", "candidate:1 1 udp 1 1.2.3.4 5 typ host"}}}}},
      {"native_support_add_ice_candidate",
       {{"candidate", {{"candidate", "c"}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}}}},
      {"native_support_save_next_frame", Json::object()},
  };
  for (const auto& [cmd, args] : calls) {
    auto answer = call(cmd, args);
    ASSERT_FALSE(answer.ok()) << cmd;
    EXPECT_EQ(answer.error().message(), kStreamingUnavailable) << cmd;
  }
  EXPECT_TRUE(sink.deliveries.empty());
}

// Messages are matched by prefix, using rfind(prefix, 0) == 0, because the decoder's text may
// continue past what is checked. The empty-object case checks only up to "config`: ".
TEST_F(NativeSupportTest, records_that_do_not_decode_are_refused_before_the_command_runs) {
  const std::tuple<const char*, Json, std::string> cases[] = {
      {"native_support_create_offer",
       {{"config", {{"sessionId", "s"}, {"iceServers", {{{"username", "u"}}}}}}},
       "invalid args `config` for command `native_support_create_offer`: missing field `urls`"},
      {"native_support_create_offer",
       {{"config", {{"iceServers", Json::array()}}}},
       "invalid args `config` for command `native_support_create_offer`: missing field `sessionId`"},
      {"native_support_create_offer",
       {{"config", {{"sessionId", 5}, {"iceServers", Json::array()}}}},
       "invalid args `config` for command `native_support_create_offer`: invalid type: integer `5`, expected a "
       "string for field `sessionId`"},
      {"native_support_create_offer", Json::object(),
       "invalid args `config` for command `native_support_create_offer`: "},
      {"native_support_set_answer",
       {{"description", {{"type", "answer"}}}},
       "invalid args `description` for command `native_support_set_answer`: missing field `sdp`"},
      {"native_support_add_ice_candidate",
       {{"candidate", {{"candidate", "c"}, {"sdpMLineIndex", -1}}}},
       "invalid args `candidate` for command `native_support_add_ice_candidate`: invalid type: integer `-1`"},
  };
  for (const auto& [cmd, args, prefix] : cases) {
    auto answer = call(cmd, args);
    ASSERT_FALSE(answer.ok()) << cmd;
    EXPECT_EQ(answer.error().message().rfind(prefix, 0), 0u) << answer.error().message();
  }
  EXPECT_TRUE(sink.deliveries.empty());
  // No command body ran, so no session was stored.
  EXPECT_EQ(state.session_id(), std::nullopt);
}

TEST(LikelyCause, looks_up_the_whole_stage_case_sensitively) {
  EXPECT_EQ(likely_cause_for_stage("capture:failed"), "Native app-window capture failed on the client machine");
  EXPECT_EQ(likely_cause_for_stage("webrtc:ice-connection-state"),
            "Firewall, proxy, or TURN/WebRTC connectivity issue");
  // The cases cover wrong case, a trailing space, a partial stage, a stage with no entry and the
  // empty text.
  for (const char* stage :
       {"Capture:failed", "capture:failed ", "capture", "create-offer:start", "native:available", ""})
    EXPECT_EQ(likely_cause_for_stage(stage), std::nullopt) << stage;
}

TEST(NativeSupportStateTest, a_poisoned_state_refuses_every_later_change) {
  NativeSupportState state;
  ASSERT_TRUE(set_session(state, "a").ok());
  // The throwing change poisons the state, and the exception still reaches the caller.
  EXPECT_THROW((void)state.update([](auto&) { throw std::runtime_error("boom"); }), std::runtime_error);
  // Both setting a new id and clearing it are refused, and the stored "a" is left untouched.
  for (auto id : {std::optional<std::string>("b"), std::optional<std::string>()}) {
    auto changed = set_session(state, id);
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().message(), "Native support state is locked");
  }
  EXPECT_EQ(state.session_id(), "a");
}

}  // namespace
}  // namespace vantle
