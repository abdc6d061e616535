#include "core/native_support/native_support.h"

#include <chrono>
#include <utility>

namespace vantle {

namespace {

// Field readers in the decoder's words. A missing required field or a field of
// the wrong type ends the decoding; optional fields may be absent or null.
class FieldReader {
 public:
  explicit FieldReader(const Json& json) : json_(json) {}

  bool object(const char* expected) {
    if (json_.is_object()) return true;
    fail("invalid type: " + describe_json(json_) + ", expected " + expected);
    return false;
  }
  std::string text(const char* key) {
    const Json* v = required(key);
    if (!v) return {};
    if (!v->is_string()) return mistyped(key, *v, "a string"), std::string();
    return v->get<std::string>();
  }
  std::optional<std::string> optional_text(const char* key) {
    const Json* v = optional(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) return mistyped(key, *v, "a string"), std::nullopt;
    return v->get<std::string>();
  }
  std::optional<std::uint32_t> optional_index(const char* key) {
    const Json* v = optional(key);
    if (!v) return std::nullopt;
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<std::int64_t>() >= 0))
      return mistyped(key, *v, "u16"), std::nullopt;
    if (v->get<std::uint64_t>() > 0xffff) return mistyped(key, *v, "u16"), std::nullopt;
    return v->get<std::uint32_t>();
  }
  // Any JSON value, null included, but the key must be there.
  Json any(const char* key) {
    const Json* v = required(key);
    return v ? *v : Json();
  }
  const Json* array(const char* key) {
    const Json* v = required(key);
    if (!v) return nullptr;
    if (!v->is_array()) return mistyped(key, *v, "a sequence"), nullptr;
    return v;
  }

  void fail(std::string description) {
    if (!failure_) failure_ = Error(std::move(description));
  }
  const std::optional<Error>& failure() const { return failure_; }

 private:
  const Json* required(const char* key) {
    if (failure_) return nullptr;
    if (!json_.contains(key)) {
      fail(std::string("missing field `") + key + "`");
      return nullptr;
    }
    return &json_.at(key);
  }
  const Json* optional(const char* key) {
    if (failure_ || !json_.contains(key) || json_.at(key).is_null()) return nullptr;
    return &json_.at(key);
  }
  void mistyped(const char* key, const Json& v, const char* expected) {
    fail(std::string("invalid type: ") + describe_json(v) + ", expected " + expected + " for field `" + key + "`");
  }

  const Json& json_;
  std::optional<Error> failure_;
};

template <typename T>
Result<T> finish(FieldReader& r, T value) {
  if (r.failure()) return *r.failure();
  return value;
}

}  // namespace

Result<NativeSessionConfig> decode_session_config(const Json& json) {
  FieldReader r(json);
  NativeSessionConfig config;
  if (!r.object("struct NativeSessionConfig")) return *r.failure();
  config.session_id = r.text("sessionId");
  if (const Json* servers = r.array("iceServers")) {
    for (const Json& entry : *servers) {
      FieldReader s(entry);
      if (!s.object("struct NativeIceServer")) return *s.failure();
      NativeIceServer server;
      server.urls = s.any("urls");
      server.username = s.optional_text("username");
      server.credential = s.optional_text("credential");
      if (s.failure()) return *s.failure();
      config.ice_servers.push_back(std::move(server));
    }
  }
  return finish(r, std::move(config));
}

Result<NativeSessionDescription> decode_session_description(const Json& json) {
  FieldReader r(json);
  if (!r.object("struct NativeSessionDescription")) return *r.failure();
  NativeSessionDescription d;
  d.type = r.text("type");
  d.sdp = r.text("sdp");
  return finish(r, std::move(d));
}

Result<NativeIceCandidate> decode_ice_candidate(const Json& json) {
  FieldReader r(json);
  if (!r.object("struct NativeIceCandidate")) return *r.failure();
  NativeIceCandidate c;
  c.candidate = r.text("candidate");
  c.sdp_mid = r.optional_text("sdpMid");
  c.sdp_m_line_index = r.optional_index("sdpMLineIndex");
  return finish(r, std::move(c));
}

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
  if (since.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

nlohmann::ordered_json status_payload(const std::optional<std::string>& session_id, std::string_view stage,
                                      std::string_view status, std::string_view message,
                                      const std::optional<std::string>& detail,
                                      std::optional<std::string_view> likely_cause, std::uint64_t timestamp_ms) {
  using OJson = nlohmann::ordered_json;
  auto or_null = [](const auto& v) { return v ? OJson(std::string(*v)) : OJson(nullptr); };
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
  emit_both(events,
            status_payload(session_id, stage, "failed", message, detail, likely_cause_for_stage(stage), now_ms()));
}

bool native_support_available() {
  return false;
}

Result<Unit> native_support_create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                         EventHub& events) {
  emit_status(events, config.session_id, "create-offer:start", "Starting native support offer", std::nullopt);
  auto stored = set_session(state, config.session_id);
  if (!stored.ok()) return stored.error();
  emit_failed(events, config.session_id, "native:available", kStreamingUnavailable, std::nullopt);
  return Error(kStreamingUnavailable);
}

Result<Unit> native_support_set_answer(const NativeSessionDescription&) {
  return Error(kStreamingUnavailable);
}

Result<Unit> native_support_add_ice_candidate(const NativeIceCandidate&) {
  return Error(kStreamingUnavailable);
}

Result<Unit> native_support_save_next_frame() {
  return Error(kStreamingUnavailable);
}

Result<Unit> native_support_stop(NativeSupportState& state) {
  return set_session(state, std::nullopt);
}

}  // namespace vantle
