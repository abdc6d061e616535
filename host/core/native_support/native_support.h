// Native support streaming: the commands' argument records, the status
// events and their likely causes. The streaming itself is an engine's
// (streaming_engine.h); a host without one answers that streaming is
// unavailable and reports it as status events the interface can show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/bridge/args.h"
#include "core/bridge/events.h"
#include "core/native_support/native_support_state.h"

namespace vantle {

inline constexpr const char* kStreamingUnavailable = "Native support streaming is only available on Windows clients.";

// Argument records, decoded strictly from the page's JSON (see ArgReader).
struct NativeIceServer {
  static constexpr const char* kTypeName = "struct NativeIceServer";
  Json urls;  // a text or a list of texts
  std::optional<std::string> username;
  std::optional<std::string> credential;
  static NativeIceServer decode(ArgReader& r);
};
struct NativeSessionConfig {
  static constexpr const char* kTypeName = "struct NativeSessionConfig";
  std::string session_id;
  std::vector<NativeIceServer> ice_servers;
  static NativeSessionConfig decode(ArgReader& r);
};
struct NativeSessionDescription {
  static constexpr const char* kTypeName = "struct NativeSessionDescription";
  std::string type;
  std::string sdp;
  static NativeSessionDescription decode(ArgReader& r);
};
struct NativeIceCandidate {
  static constexpr const char* kTypeName = "struct NativeIceCandidate";
  std::string candidate;
  std::optional<std::string> sdp_mid;
  std::optional<std::uint32_t> sdp_m_line_index;
  static NativeIceCandidate decode(ArgReader& r);
};

// The likely cause of a failure at `stage` (whole text, case-sensitive), or none.
std::optional<std::string_view> likely_cause_for_stage(std::string_view stage);

// Milliseconds since the Unix epoch now; 0 if the clock is set before it.
std::uint64_t now_ms();

// The status event payload, keys in their fixed order.
nlohmann::ordered_json status_payload(const std::optional<std::string>& session_id, std::string_view stage,
                                      std::string_view status, std::string_view message,
                                      const std::optional<std::string>& detail,
                                      std::optional<std::string_view> likely_cause, std::uint64_t timestamp_ms);

// Replaces the stored session id; fails with the lock text once the state is poisoned.
Result<Unit> set_session(NativeSupportState& state, std::optional<std::string> session_id);

// Emit a progress ("ok") or failure ("failed") status, first as
// `support:native-status`, then as `support:diagnostic`. Any thread.
void emit_status(EventHub& events, const std::optional<std::string>& session_id, std::string_view stage,
                 std::string_view message, const std::optional<std::string>& detail);
void emit_failed(EventHub& events, const std::optional<std::string>& session_id, std::string_view stage,
                 std::string_view message, const std::optional<std::string>& detail);

}  // namespace vantle
