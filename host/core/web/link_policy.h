// Which links leave the web view for the system's default handler.
#pragma once

#include <string_view>

namespace vantle {

// True for the schemes the link opener may hand to the system: http, https,
// mailto and tel (case-insensitive).
bool is_openable_url(std::string_view url);

struct LinkClick {
  std::string_view url;
  bool new_window = false;  // the link targets a new window
  bool ctrl = false;
  bool shift = false;
  bool meta = false;
  bool alt = false;
  unsigned button = 1;  // 1 primary, 2 middle, 3 secondary
};

// True when the click goes to the system handler instead of the web view:
// a new-window link (or any link with Ctrl or Shift held), made with the
// primary button without Meta or Alt, to an openable scheme.
bool opens_externally(const LinkClick& click);

}  // namespace vantle
