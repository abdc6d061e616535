// Texts of deeply nested JSON for tests of the nesting limit (json_parse.h).
#pragma once

#include <cstddef>
#include <string>

namespace vantle::testing {

// `depth` arrays, one inside the other, around the number 1.
inline std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// `depth` objects, one inside the other under the key "a", around 1.
inline std::string nested_objects(std::size_t depth) {
  std::string text;
  text.reserve(depth * 7 + 1);
  for (std::size_t i = 0; i < depth; ++i) text += "{\"a\":";
  text += "1";
  text.append(depth, '}');
  return text;
}

}  // namespace vantle::testing
