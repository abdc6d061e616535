// The one way the host parses JSON it receives from outside (bridge
// messages, update manifests, the settings file, server answers).
//
// Serialising and destroying a value recurse once per level of nesting, so a
// value nested thousands deep would overflow the stack long after it was
// parsed. Such values are refused while parsing, and never kept.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/base/json.h"
#include "core/base/result.h"

namespace vantle {

// The deepest nesting of arrays and objects accepted: a top-level array
// holding arrays 127 more levels down is the limit.
inline constexpr int kMaxJsonDepth = 128;

inline constexpr const char* kJsonTooDeep = "JSON nested too deeply";

enum class JsonParseFailure { kSyntax, kTooDeep };

struct JsonParseError {
  JsonParseFailure failure;
  // "JSON nested too deeply", or the parser's description of the syntax error.
  std::string message;
};

// Parses `text` as one JSON value. Fails with kTooDeep (message
// kJsonTooDeep) when arrays or objects nest deeper than kMaxJsonDepth, and
// with kSyntax when the text is not JSON. Never throws; the parse itself does
// not recurse, so any input is safe.
Result<Json> parse_json(std::string_view text);

// The same, telling the two failures apart for callers that word the syntax
// case themselves.
std::variant<Json, JsonParseError> parse_json_detailed(std::string_view text);

}  // namespace vantle
