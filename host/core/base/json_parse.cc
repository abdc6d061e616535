#include "core/base/json_parse.h"

namespace vantle {

std::variant<Json, JsonParseError> parse_json_detailed(std::string_view text) {
  bool too_deep = false;
  // The callback parser keeps its own stack of open containers (no
  // recursion); a container opened below the limit is discarded with its
  // contents, so nothing deep is ever built.
  auto limit = [&too_deep](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      too_deep = true;
      return false;
    }
    return !too_deep;
  };
  try {
    Json parsed = Json::parse(text, limit, /*allow_exceptions=*/true);
    if (too_deep) return JsonParseError{JsonParseFailure::kTooDeep, kJsonTooDeep};
    return parsed;
  } catch (const Json::exception& e) {
    // A syntax error after a too-deep part still reports the depth.
    if (too_deep) return JsonParseError{JsonParseFailure::kTooDeep, kJsonTooDeep};
    return JsonParseError{JsonParseFailure::kSyntax, e.what()};
  }
}

Result<Json> parse_json(std::string_view text) {
  auto parsed = parse_json_detailed(text);
  if (auto* error = std::get_if<JsonParseError>(&parsed)) return Error(std::move(error->message));
  return std::move(std::get<Json>(parsed));
}

}  // namespace vantle
