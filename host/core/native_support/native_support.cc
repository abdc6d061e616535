/*
 * Decodes the native-support argument records from the page's JSON, builds the status event
 * payload and sends each status under two event names. emit_status and emit_failed both stamp the
 * payload with now_ms. They differ only in the status text and in whether likely_cause_for_stage
 * is looked up. set_session passes straight through to NativeSupportState, which holds the lock
 * and the poisoned flag.
 */
#include "core/native_support/native_support.h"

#include <chrono>
#include <utility>

namespace vantle {

// `urls` is kept as raw JSON, either a text or a list. Every field falls back to null or an empty
// value when its read yields none.
NativeIceServer NativeIceServer::decode(ArgReader& r) {
  NativeIceServer server;
  server.urls = r.value("urls").value_or(nullptr);
  server.username = r.optional_text("username");
  server.credential = r.optional_text("credential");
  return server;
}

NativeSessionConfig NativeSessionConfig::decode(ArgReader& r) {
  NativeSessionConfig config;
  // A session id that cannot be read becomes the empty text. Missing ICE servers become an empty
  // list rather than an error here.
  config.session_id = r.text("sessionId").value_or("");
  config.ice_servers = r.records<NativeIceServer>("iceServers").value_or(std::vector<NativeIceServer>{});
  return config;
}

NativeSessionDescription NativeSessionDescription::decode(ArgReader& r) {
  NativeSessionDescription d;
  d.type = r.text("type").value_or("");
  d.sdp = r.text("sdp").value_or("");
  return d;
}

NativeIceCandidate NativeIceCandidate::decode(ArgReader& r) {
  NativeIceCandidate c;
  c.candidate = r.text("candidate").value_or("");
  c.sdp_mid = r.optional_text("sdpMid");
  // The index is read as an unsigned 16-bit value and stored in a 32-bit field.
  c.sdp_m_line_index = r.optional_u16("sdpMLineIndex");
  return c;
}

// The lookup is a linear, exact, case-sensitive match over the whole text. For example,
// "capture:failed" finds its cause, while "Capture:failed", "capture:failed " and "capture" find
// none.
std::optional<std::string_view> likely_cause_for_stage(std::string_view stage) {
  static constexpr std::pair<std::string_view, std::string_view> kCauses[] = {
      {"capture:failed", "Native app-window capture failed on the client machine"},
      {"encoder:failed", "Video encoder failed on the client machine"},
      {"encoder:empty-frame", "Encoder produced empty output"},
      {"websocket:disconnected", "Network connection to support server was interrupted"},
      {"turn:credentials-failed", "TURN credential/API configuration issue"},
      {"media:write-sample-failed", "Encoded frames could not be written to the WebRTC media track"},
      {"webrtc:ice-connection-state", "Firewall, proxy, or TURN/WebRTC connectivity issue"},
      {"media:first-frame-received-timeout", "Video stream connected but no frames were received"},
  };
  for (const auto& [known, cause] : kCauses)
    if (known == stage) return cause;
  return std::nullopt;
}

std::uint64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // A clock set before the epoch gives 0, so a negative count is never cast into a huge unsigned
  // value.
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

nlohmann::ordered_json status_payload(const std::optional<std::string>& session_id, std::string_view stage,
                                      std::string_view status, std::string_view message,
                                      const std::optional<std::string>& detail,
                                      std::optional<std::string_view> likely_cause, std::uint64_t timestamp_ms) {
  using OJson = nlohmann::ordered_json;
  // An absent optional becomes JSON null, so every key appears in every payload.
  auto or_null = [](const auto& v) { return v ? OJson(std::string(*v)) : OJson(nullptr); };
  // ordered_json keeps insertion order, which fixes the key order from sessionId to timestampMs in
  // the delivered text.
  OJson payload = OJson::object();
  payload["sessionId"] = or_null(session_id);
  payload["side"] = "client";
  payload["stage"] = std::string(stage);
  payload["status"] = std::string(status);
  payload["message"] = std::string(message);
  payload["detail"] = or_null(detail);
  payload["likelyCause"] = or_null(likely_cause);
  payload["timestampMs"] = timestamp_ms;
  return payload;
}

Result<Unit> set_session(NativeSupportState& state, std::optional<std::string> session_id) {
  return state.set_session_id(std::move(session_id));
}

namespace {

// The same payload goes out under both names, `support:native-status` first, and the emit results
// are ignored.
void emit_both(EventHub& events, const nlohmann::ordered_json& payload) {
  // Delivery failures are the page's business; nothing to report here.
  events.emit("support:native-status", payload);
  events.emit("support:diagnostic", payload);
}

}  // namespace

void emit_status(EventHub& events, const std::optional<std::string>& session_id, std::string_view stage,
                 std::string_view message, const std::optional<std::string>& detail) {
  emit_both(events, status_payload(session_id, stage, "ok", message, detail, std::nullopt, now_ms()));
}

void emit_failed(EventHub& events, const std::optional<std::string>& session_id, std::string_view stage,
                 std::string_view message, const std::optional<std::string>& detail) {
  // Only failures look up a likely cause. A stage with no entry still yields a null likelyCause.
  emit_both(events,
            status_payload(session_id, stage, "failed", message, detail, likely_cause_for_stage(stage), now_ms()));
}

}  // namespace vantle
