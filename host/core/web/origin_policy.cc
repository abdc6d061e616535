#include "core/web/origin_policy.h"

#include <cctype>

namespace vantle {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::optional<std::string> origin_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(uri[0])))
    return std::nullopt;
  for (std::size_t i = 0; i < colon; ++i)
    if (!is_scheme_char(uri[i])) return std::nullopt;
  const std::string_view rest = uri.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.empty()) return std::nullopt;
  // Any byte outside what a host and port are made of (user names, spaces,
  // back slashes) makes it an address the app never uses.
  for (char c : authority)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']'))
      return std::nullopt;
  return lower(uri.substr(0, colon)) + "://" + lower(authority);
}

bool is_app_page(std::string_view uri, bool dev_server) {
  const auto origin = origin_of(uri);
  if (!origin) return false;
  return *origin == kAppPageOrigin || (dev_server && *origin == kDevServerOrigin);
}

bool may_use_bridge(std::string_view frame_uri, FrameKind frame, bool dev_server) {
  return frame == FrameKind::kMain && is_app_page(frame_uri, dev_server);
}

std::string refused_origin(std::string_view uri) {
  if (auto origin = origin_of(uri)) return *origin;
  const auto colon = uri.find(':');
  return colon == std::string_view::npos ? std::string("(no address)") : lower(uri.substr(0, colon + 1));
}

Result<Unit> BridgeGate::admit(std::string_view frame_uri, FrameKind frame) {
  if (may_use_bridge(frame_uri, frame, dev_server_)) return Unit{};
  const std::string origin = refused_origin(frame_uri);
  if (logged_.insert(origin).second && log_) log_(std::string(kCommandNotAllowed) + ": " + origin);
  return Error(kCommandNotAllowed);
}

NavigationVerdict decide_navigation(std::string_view uri, bool user_clicked, bool dev_server) {
  if (is_app_page(uri, dev_server)) return NavigationVerdict::kAllow;
  const auto origin = origin_of(uri);
  const bool web = origin && (origin->rfind("http://", 0) == 0 || origin->rfind("https://", 0) == 0);
  if (web && user_clicked) return NavigationVerdict::kOpenExternally;
  return NavigationVerdict::kRefuse;
}

}  // namespace vantle
