#include "core/web/link_policy.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(LinkPolicy, only_new_window_or_modified_primary_clicks_to_openable_schemes_leave) {
  struct Case {
    LinkClick click;
    bool leaves;
  };
  const Case cases[] = {
      {{.url = "https://example.org", .new_window = true}, true},
      {{.url = "mailto:a@b.c", .new_window = true}, true},
      {{.url = "TEL:+1", .new_window = true}, true},
      {{.url = "http://x.test", .ctrl = true}, true},
      {{.url = "http://x.test", .shift = true}, true},
      {{.url = "https://example.org"}, false},  // plain in-page link
      {{.url = "https://example.org", .new_window = true, .meta = true}, false},
      {{.url = "https://example.org", .new_window = true, .alt = true}, false},
      {{.url = "https://example.org", .new_window = true, .button = 2}, false},
      {{.url = "file:///etc/passwd", .new_window = true}, false},
      {{.url = "vantle://app/index.html", .ctrl = true}, false},
      {{.url = "javascript:alert(1)", .new_window = true}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(opens_externally(c.click), c.leaves) << c.click.url;
}

}  // namespace
}  // namespace vantle
