/*
 * Tests the streaming double and the engine-choice helpers, mostly by running the native-support
 * commands through a real Bridge on a fake main thread and recording, in order, every event and
 * answer that reaches the page. The fixture hands the double, the session state and an event hub
 * to the bridge as its services. Each call pumps the main thread until the bridge answers, then
 * once more so that events queued behind the answer are recorded too. A second fixture sets the
 * double to fail its offer. The tests check the order of what the page sees, payload fields, the
 * session id kept in the state, and the double's error texts.
 */
#include "core/native_support/streaming_double.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/bridge/bridge.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

using testing::FakeMainThread;

// What the page receives, in order: events as "event stage-or-candidate",
// answers as "answer <text>".
class OrderedSink final : public EventSink {
 public:
  std::vector<std::string> seen;
  std::vector<Json> payloads;
  // The delivery id is ignored. Status and diagnostic events are labelled with their "stage",
  // candidate events with their "candidate" line, and any other payload with an empty label. Only
  // events land in `payloads`, so its indices skip the answers that `seen` also holds.
  void deliver(std::uint64_t, const std::string& event, const std::string& payload) override {
    Json parsed = Json::parse(payload);
    const std::string what =
        parsed.contains("stage") ? parsed["stage"].get<std::string>() : parsed.value("candidate", std::string());
    seen.push_back(event + " " + what);
    payloads.push_back(std::move(parsed));
  }
};

class StreamingDoubleTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in the order of this list. `bridge` is declared
  // last, so everything `services()` points to already exists when it is built.
  explicit StreamingDoubleTest(DoubleFailure failure = DoubleFailure::kNone)
      : engine(failure), events(main), bridge(services(), main, workers, bytes) {
    events.attach(&sink);
    for (const char* name : {"support:native-status", "support:diagnostic", "support:native-ice-candidate"})
      events.listen(name);
  }

  Services services() {
    Services s;
    s.events = &events;
    s.native_support = &state;
    s.streaming = &engine;
    return s;
  }

  // Calls `cmd` through the bridge; the answer is noted in `sink.seen` where it reached the page.
  Result<Json> call(const std::string& cmd, Json args = Json::object()) {
    std::optional<Result<std::string>> answer;
    // The answer goes into `sink.seen` as well, so answers and events interleave there in the
    // order they arrived.
    bridge.call(Json{{"cmd", cmd}, {"args", args}}.dump(), [&](Result<std::string> r) {
      sink.seen.push_back(r.ok() ? "answer" : "failure " + r.error().message());
      answer = std::move(r);
    });
    // Waits for up to 2000 rounds of at least 1 ms each, running the main thread's queued tasks
    // every round, before it gives up with "no answer".
    for (int i = 0; i < 2000 && !answer; ++i) {
      main.run_all();
      if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A last run after the answer delivers events queued behind it, such as the offer's
    // candidates, before the test looks at `sink`.
    main.run_all();
    if (!answer) return Error("no answer");
    if (!answer->ok()) return answer->error();
    // The bridge's answer text is JSON, and the command's result sits under "value".
    return Json::parse(answer->value()).at("value");
  }

  Result<Json> offer(const std::string& session_id) {
    return call("native_support_create_offer",
                {{"config", {{"sessionId", session_id}, {"iceServers", Json::array()}}}});
  }

  // Declaration order matters: `events` needs `main`, and `bridge` needs every member before it.
  StreamingDouble engine;
  FakeMainThread main;
  WorkerPool workers{2};
  ByteStore bytes;
  NativeSupportState state;
  OrderedSink sink;
  EventHub events;
  Bridge bridge;
};

class FailingStreamingDoubleTest : public StreamingDoubleTest {
 protected:
  FailingStreamingDoubleTest() : StreamingDoubleTest(DoubleFailure::kCreateOffer) {}
};

// The two loopback host candidates the double sends after its offer. They differ only in id,
// priority and port.
const std::string kCandidate1 = "candidate:1 1 udp 2130706430 127.0.0.1 50100 typ host";
const std::string kCandidate2 = "candidate:2 1 udp 2130706429 127.0.0.1 50102 typ host";

// Covers an empty list, a list with only an engine that cannot run, and the double placed first or
// second. Whenever the double is not chosen, the result is the unavailable engine, which refuses
// an offer with kStreamingUnavailable.
TEST(StreamingEngineChoice, takes_the_first_engine_that_can_run_else_the_unavailable_one) {
  class CannotRun final : public StreamingEngine {
   public:
    bool available() override { return false; }
    Result<NativeOffer> create_offer(const NativeSessionConfig&, NativeSupportState&, EventHub&) override {
      return Error("cannot");
    }
    Result<Unit> set_answer(const NativeSessionDescription&, NativeSupportState&, EventHub&) override {
      return Error("cannot");
    }
    Result<Unit> add_ice_candidate(const NativeIceCandidate&, NativeSupportState&, EventHub&) override {
      return Error("cannot");
    }
    Result<std::string> save_next_frame(NativeSupportState&) override { return Error("cannot"); }
    Result<Unit> stop(NativeSupportState&) override { return Unit{}; }
  };
  enum Kind { kCannotRun, kDouble };
  const std::pair<std::vector<Kind>, bool> cases[] = {
      {{}, false},
      {{kCannotRun}, false},
      {{kCannotRun, kDouble}, true},
      {{kDouble, kCannotRun}, true},
  };
  for (const auto& [kinds, double_chosen] : cases) {
    std::vector<std::unique_ptr<StreamingEngine>> built;
    StreamingEngine* the_double = nullptr;
    for (Kind kind : kinds) {
      if (kind == kDouble) {
        built.push_back(std::make_unique<StreamingDouble>(DoubleFailure::kNone));
        the_double = built.back().get();
      } else {
        built.push_back(std::make_unique<CannotRun>());
      }
    }
    auto chosen = choose_streaming_engine(std::move(built));
    ASSERT_NE(chosen, nullptr);
    // The list's size marks which case failed.
    EXPECT_EQ(chosen.get() == the_double, double_chosen) << kinds.size();
    EXPECT_EQ(chosen->available(), double_chosen) << kinds.size();
    if (!double_chosen) {
      NativeSupportState state;
      FakeMainThread main;
      EventHub events(main);
      auto refused = chosen->create_offer({"s", {}}, state, events);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.error().message(), kStreamingUnavailable);
    }
  }
}

// A stop before first use clears the stored session without choosing. After that, four threads
// asking at once cause exactly one choice.
TEST(StreamingEngineChoice, a_deferred_engine_chooses_once_on_first_use_and_a_stop_before_chooses_nothing) {
  int choices = 0;
  auto deferred = make_deferred_engine([&] {
    ++choices;
    return std::make_unique<StreamingDouble>(DoubleFailure::kNone);
  });
  NativeSupportState state;
  ASSERT_TRUE(set_session(state, std::string("s")).ok());
  ASSERT_TRUE(deferred->stop(state).ok());
  EXPECT_EQ(choices, 0);
  EXPECT_EQ(state.session_id(), std::nullopt);

  std::vector<std::thread> askers;
  std::atomic<int> available{0};
  for (int i = 0; i < 4; ++i) askers.emplace_back([&] { available += deferred->available() ? 1 : 0; });
  for (auto& asker : askers) asker.join();
  EXPECT_EQ(available, 4);
  EXPECT_EQ(choices, 1);

  // A chooser that returns null falls back to the unavailable engine.
  auto none = make_deferred_engine([] { return nullptr; });
  EXPECT_FALSE(none->available());
}

// The match is exact and case-sensitive: "Create-Offer", the empty string and the unset setting
// all fail nothing.
TEST(StreamingDoubleFailure, only_create_offer_switches_the_failure_on) {
  const std::pair<std::optional<std::string>, DoubleFailure> cases[] = {
      {std::nullopt, DoubleFailure::kNone},          {"", DoubleFailure::kNone},
      {"set-answer", DoubleFailure::kNone},          {"Create-Offer", DoubleFailure::kNone},
      {"create-offer", DoubleFailure::kCreateOffer},
  };
  for (const auto& [setting, failure] : cases)
    EXPECT_EQ(StreamingDouble::failure_of(setting), failure) << setting.value_or("(unset)");
}

TEST_F(StreamingDoubleTest, an_offer_reports_start_and_capture_answers_then_sends_two_loopback_candidates) {
  EXPECT_EQ(call("native_support_available").value(), true);
  // Drops the availability call's answer so that only the offer's traffic is compared.
  sink.seen.clear();
  auto answer = offer("s-1");
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer.value(), (Json{{"description", {{"type", "offer"}, {"sdp", kStreamingDoubleSdp}}}}));
  EXPECT_EQ(sink.seen, (std::vector<std::string>{
                           "support:native-status create-offer:start",
                           "support:diagnostic create-offer:start",
                           "support:native-status capture:started",
                           "support:diagnostic capture:started",
                           "answer",
                           "support:native-ice-candidate " + kCandidate1,
                           "support:native-ice-candidate " + kCandidate2,
                       }));
  // Payload 2 is the `capture:started` status event. Payload 4 is the first candidate, because the
  // answer at position 4 of `seen` has no payload.
  EXPECT_EQ(sink.payloads[2]["status"], "ok");
  EXPECT_EQ(sink.payloads[2]["sessionId"], "s-1");
  EXPECT_EQ(sink.payloads[2]["likelyCause"], nullptr);
  EXPECT_EQ(sink.payloads[4], (Json{{"candidate", kCandidate1}, {"sdpMid", "0"}, {"sdpMLineIndex", 0}}));
  EXPECT_EQ(state.session_id(), "s-1");
}

TEST_F(StreamingDoubleTest, the_offer_is_one_sendonly_video_line) {
  const std::string sdp = kStreamingDoubleSdp;
  EXPECT_EQ(sdp.rfind("v=0\r\n", 0), 0u);
  size_t media_lines = 0;
  // Counts "m=" only at the start of a line after the first. The first line is "v=0", so every
  // media line is counted.
  for (size_t at = sdp.find("\r\nm="); at != std::string::npos; at = sdp.find("\r\nm=", at + 1)) ++media_lines;
  EXPECT_EQ(media_lines, 1u);
  for (const char* line : {"m=video 9 UDP/TLS/RTP/SAVPF 96\r\n", "a=sendonly\r\n", "a=rtpmap:96 VP8/90000\r\n"})
    EXPECT_NE(sdp.find(line), std::string::npos) << line;
  EXPECT_EQ(sdp.find('\n') - 1, sdp.find('\r'));  // lines end in CR LF
}

TEST_F(StreamingDoubleTest, answer_and_candidates_are_checked_and_reported_for_the_streaming_session) {
  const Json answer = {{"type", "answer"}, {"sdp", "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\n"}};
  const Json candidate = {{"candidate", "candidate:7 1 udp 1 127.0.0.1 40000 typ host"}, {"sdpMid", "0"}};
  // Before any offer, nothing is streaming.
  for (const auto& [cmd, args] : {std::pair<const char*, Json>{"native_support_set_answer", {{"description", answer}}},
                                  {"native_support_add_ice_candidate", {{"candidate", candidate}}}}) {
    auto refused = call(cmd, args);
    ASSERT_FALSE(refused.ok()) << cmd;
    EXPECT_EQ(refused.error().message(), StreamingDouble::kNoSessionText);
  }
  ASSERT_TRUE(offer("s-2").ok());
  sink.seen.clear();
  sink.payloads.clear();
  // Four refusals (wrong type, an audio-only answer, an empty body, a line that is not a
  // candidate), then one valid answer and one valid candidate. The refusals emit no event.
  const std::tuple<const char*, Json, std::string> cases[] = {
      {"native_support_set_answer",
       {{"description", {{"type", "offer"}, {"sdp", answer["sdp"]}}}},
       "failure The agent's description is not an answer: its type is \"offer\""},
      {"native_support_set_answer",
       {{"description", {{"type", "answer"}, {"sdp", "v=0\r\nm=audio 9 RTP/AVP 0\r\n"}}}},
       "failure The agent's answer has no video line"},
      {"native_support_set_answer",
       {{"description", {{"type", "answer"}, {"sdp", ""}}}},
       "failure The agent's answer has no video line"},
      {"native_support_add_ice_candidate",
       {{"candidate", {{"candidate", "a=end-of-candidates"}}}},
       "failure The agent's ICE candidate is not a candidate line: \"a=end-of-candidates\""},
      {"native_support_set_answer", {{"description", answer}}, "answer"},
      {"native_support_add_ice_candidate", {{"candidate", candidate}}, "answer"},
  };
  for (const auto& [cmd, args, outcome] : cases) {
    (void)call(cmd, args);
    EXPECT_EQ(sink.seen.back(), outcome) << cmd << " " << args.dump();
  }
  EXPECT_EQ(sink.seen, (std::vector<std::string>{
                           std::get<2>(cases[0]),
                           std::get<2>(cases[1]),
                           std::get<2>(cases[2]),
                           std::get<2>(cases[3]),
                           "support:native-status webrtc:answer-applied",
                           "support:diagnostic webrtc:answer-applied",
                           "answer",
                           "support:native-status webrtc:candidate-added",
                           "support:diagnostic webrtc:candidate-added",
                           "answer",
                       }));
  // Payload 0 is the `webrtc:answer-applied` status event, since the refusals added no payloads.
  EXPECT_EQ(sink.payloads[0]["sessionId"], "s-2");
  EXPECT_EQ(sink.payloads[0]["status"], "ok");
}

TEST_F(StreamingDoubleTest, stop_clears_the_session_and_ends_the_stream) {
  ASSERT_TRUE(offer("s-3").ok());
  sink.seen.clear();
  EXPECT_EQ(call("native_support_stop").value(), nullptr);
  EXPECT_EQ(state.session_id(), std::nullopt);
  // Its body would not pass the video-line check anyway; with no session streaming, the refusal
  // names the missing session instead.
  auto refused = call("native_support_set_answer", {{"description", {{"type", "answer"}, {"sdp", "v=0 m=video"}}}});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), StreamingDouble::kNoSessionText);
  // Holds the stop's answer and the refused set_answer's failure: stop emits no event.
  EXPECT_EQ(sink.seen.size(), 2u);  // the two answers, no event
  auto frame = call("native_support_save_next_frame");
  ASSERT_FALSE(frame.ok());
  EXPECT_EQ(frame.error().message(), StreamingDouble::kNoFramesText);
}

TEST_F(FailingStreamingDoubleTest, the_offer_fails_at_capture_with_its_likely_cause_and_sends_no_candidate) {
  EXPECT_EQ(call("native_support_available").value(), true);
  sink.seen.clear();
  auto refused = offer("s-4");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), StreamingDouble::kCaptureFailedText);
  EXPECT_EQ(sink.seen, (std::vector<std::string>{
                           "support:native-status create-offer:start",
                           "support:diagnostic create-offer:start",
                           "support:native-status capture:failed",
                           "support:diagnostic capture:failed",
                           std::string("failure ") + StreamingDouble::kCaptureFailedText,
                       }));
  // Payload 2 is the `capture:failed` status event, which carries the failure text and its likely
  // cause.
  const Json& failed = sink.payloads[2];
  EXPECT_EQ(failed["status"], "failed");
  EXPECT_EQ(failed["message"], StreamingDouble::kCaptureFailedText);
  EXPECT_EQ(failed["likelyCause"], "Native app-window capture failed on the client machine");
  // The session stays set until stop, as with a host that cannot stream.
  EXPECT_EQ(state.session_id(), "s-4");
  EXPECT_EQ(call("native_support_stop").value(), nullptr);
  EXPECT_EQ(state.session_id(), std::nullopt);
}

}  // namespace
}  // namespace vantle
