// Compile-time check of semantic version texts (MAJOR.MINOR.PATCH with optional
// -prerelease and +build parts), used to reject a bad version at build time.
#pragma once

#include <string_view>

namespace vantle {

namespace semver_detail {

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
constexpr bool is_ident_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits, no leading zero unless it is "0".
constexpr bool numeric(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_digit(c)) return false;
  return s.size() == 1 || s[0] != '0';
}

// Dot-separated identifiers; prerelease numeric identifiers may not have leading zeros.
constexpr bool identifiers(std::string_view s, bool prerelease) {
  if (s.empty()) return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (id.empty()) return false;
    bool all_digits = true;
    for (char c : id) {
      if (!is_ident_char(c)) return false;
      if (!is_digit(c)) all_digits = false;
    }
    if (prerelease && all_digits && !numeric(id)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace semver_detail

constexpr bool is_semantic_version(std::string_view v) {
  using namespace semver_detail;
  std::size_t plus = v.find('+');
  if (plus != std::string_view::npos) {
    if (!identifiers(v.substr(plus + 1), false)) return false;
    v = v.substr(0, plus);
  }
  std::size_t dash = v.find('-');
  if (dash != std::string_view::npos) {
    if (!identifiers(v.substr(dash + 1), true)) return false;
    v = v.substr(0, dash);
  }
  std::size_t first = v.find('.');
  if (first == std::string_view::npos) return false;
  std::size_t second = v.find('.', first + 1);
  if (second == std::string_view::npos) return false;
  return numeric(v.substr(0, first)) && numeric(v.substr(first + 1, second - first - 1)) &&
         numeric(v.substr(second + 1));
}

}  // namespace vantle
