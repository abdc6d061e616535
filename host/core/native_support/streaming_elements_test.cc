/*
 * Checks that streaming is on only for an X11 session that has every element, and otherwise names
 * the cause.
 */
#include "core/native_support/streaming_elements.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(StreamingElements, streams_only_on_x11_with_every_element_and_names_the_first_missing) {
  const auto all = [](std::string_view) { return true; };
  EXPECT_EQ(streaming_unavailable_reason(true, all), std::nullopt);
  EXPECT_NE(streaming_unavailable_reason(false, all)->find("not an X11 session"), std::string::npos);
  // Hides each element in turn on its own, and expects that exact element to be named.
  for (auto missing : streaming_elements()) {
    auto reason = streaming_unavailable_reason(true, [missing](std::string_view name) { return name != missing; });
    ASSERT_TRUE(reason.has_value()) << missing;
    EXPECT_EQ(*reason, "support streaming is off: the GStreamer element \"" + std::string(missing) + "\" is missing");
  }
}

}  // namespace
}  // namespace vantle
