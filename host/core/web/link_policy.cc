#include "core/web/link_policy.h"

#include <cctype>

namespace vantle {

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  return starts_with_nocase(url, "http://") || starts_with_nocase(url, "https://") ||
         starts_with_nocase(url, "mailto:") || starts_with_nocase(url, "tel:");
}

bool opens_externally(const LinkClick& click) {
  if (!(click.new_window || click.ctrl || click.shift)) return false;
  if (click.button != 1 || click.meta || click.alt) return false;
  return is_openable_url(click.url);
}

}  // namespace vantle
