// Which pages may use the command bridge, and where the main frame may go.
//
// Only the app's own page talks to the host: the packed interface at
// `vantle://app`, or the development server's page when the host runs with
// --dev. Anything else that reaches the window (a followed link, a redirect,
// a frame inside the page) must neither call a command nor keep the window.
// Pure functions: the web view, the web process extension and the tests share
// them.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/base/result.h"

namespace vantle {

inline constexpr std::string_view kAppPageOrigin = "vantle://app";
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1422";

inline constexpr const char* kCommandNotAllowed = "Command not allowed from this page";

// The origin of `uri` as "scheme://host[:port]" with scheme and host in lower
// case; nullopt for addresses without an authority (data:, about:,
// javascript:, blob:, mailto:) and for text that is not an address.
std::optional<std::string> origin_of(std::string_view uri);

// Whether `uri` belongs to the app's page: `vantle://app`, and also the
// development server's origin when `dev_server` is on.
bool is_app_page(std::string_view uri, bool dev_server);

enum class FrameKind { kMain, kSub };

// Whether a message from a document at `frame_uri`, in the main frame or a
// sub-frame, may reach the bridge: only the app's page in the main frame.
bool may_use_bridge(std::string_view frame_uri, FrameKind frame, bool dev_server);

// What a refusal is named by: the origin, or the scheme of an address
// without one ("data:", "about:"), or "(no address)".
std::string refused_origin(std::string_view uri);

// The check of every bridge request's sender, before the request is read.
// Main thread.
class BridgeGate {
 public:
  // `log` receives one line per refused origin, the first time it is refused.
  BridgeGate(bool dev_server, std::function<void(const std::string&)> log)
      : dev_server_(dev_server), log_(std::move(log)) {}

  // Ok when the document at `frame_uri` may use the bridge (may_use_bridge);
  // otherwise fails with kCommandNotAllowed.
  Result<Unit> admit(std::string_view frame_uri, FrameKind frame);

 private:
  bool dev_server_;
  std::function<void(const std::string&)> log_;
  std::set<std::string> logged_;
};

enum class NavigationVerdict {
  kAllow,           // the app's own page
  kOpenExternally,  // cancel, and hand the address to the system's browser
  kRefuse,          // cancel
};

// What becomes of a navigation to `uri`: pages of the app load; an http or
// https address that the user clicked opens in the system's browser; every
// other navigation (scripts, forms, redirects, dropped addresses, other
// schemes) is cancelled.
NavigationVerdict decide_navigation(std::string_view uri, bool user_clicked, bool dev_server);

}  // namespace vantle
