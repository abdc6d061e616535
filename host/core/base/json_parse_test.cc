/*
 * Checks that parse_json keeps values nested up to kMaxJsonDepth and refuses anything deeper with
 * kJsonTooDeep, even when the deep part is buried in an otherwise shallow value. It also checks
 * that brackets inside a string do not count as nesting. A second test shows that depth and syntax
 * failures are reported apart, and that depth wins when a text is both too deep and broken.
 */
#include "core/base/json_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/deep_json_testing.h"

namespace vantle {
namespace {

TEST(ParseJson, nesting_up_to_the_limit_is_kept_and_deeper_is_refused) {
  struct Case {
    std::string text;
    bool ok;
  };
  // 128 nested arrays pass: the outermost container opens at depth 0, so the innermost opens at
  // depth 127. The 129th would open at depth 128, where the limit callback refuses it.
  const Case cases[] = {
      {testing::nested_arrays(kMaxJsonDepth), true},
      {testing::nested_objects(kMaxJsonDepth), true},
      {testing::nested_arrays(kMaxJsonDepth + 1), false},
      {testing::nested_objects(kMaxJsonDepth + 1), false},
      {testing::nested_arrays(100000), false},
      {testing::nested_objects(100000), false},
      // Deep inside an otherwise shallow value, in a key nobody reads.
      {R"({"version": "1.0.0", "unknown": )" + testing::nested_arrays(100000) + "}", false},
      // Brackets inside strings are text, not nesting.
      {"[\"" + std::string(100000, '[') + "\"]", true},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json(c.text);
    EXPECT_EQ(parsed.ok(), c.ok) << c.text.substr(0, 60);
    // Every refusal in this table must be the depth message, never a syntax message, because each
    // of these texts is otherwise well formed.
    if (!parsed.ok()) {
      EXPECT_EQ(parsed.error().message(), kJsonTooDeep);
    } else {
      EXPECT_FALSE(parsed->dump().empty());  // what was accepted serialises without trouble
    }
  }
}

TEST(ParseJson, syntax_errors_and_depth_are_told_apart) {
  // The cut keeps all 100000 '[' characters, the 1 and only 49999 ']' characters. The parse
  // therefore throws at the end of the text, and the catch still reports kTooDeep because too_deep
  // was set first.
  auto deep_and_broken = parse_json_detailed(testing::nested_arrays(100000).substr(0, 150000));
  ASSERT_TRUE(std::holds_alternative<JsonParseError>(deep_and_broken));
  EXPECT_EQ(std::get<JsonParseError>(deep_and_broken).failure, JsonParseFailure::kTooDeep);
  // Each of these texts is broken at shallow depth, the empty text included, so each must fail as
  // kSyntax.
  for (const char* text : {"", "{", "[1,]", "nul", "{\"a\" 1}"}) {
    auto broken = parse_json_detailed(text);
    ASSERT_TRUE(std::holds_alternative<JsonParseError>(broken)) << text;
    EXPECT_EQ(std::get<JsonParseError>(broken).failure, JsonParseFailure::kSyntax) << text;
  }
  // A valid shallow value comes back equal to what the library's own parse gives.
  EXPECT_EQ(parse_json(R"({"a": [1, {"b": null}]})").value(), Json::parse(R"({"a": [1, {"b": null}]})"));
}

}  // namespace
}  // namespace vantle
