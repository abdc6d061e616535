/*
 * Tests decode_args through three nested structs: Args holds a Group record, and Group holds a
 * list of Item records, so every kind of read is used. good_args builds a minimal valid input.
 * Each refusal case changes one spot through a JSON pointer and expects the exact bridge message.
 * The cases show how record failures are worded and how null differs between top level and record
 * fields.
 */
#include "core/bridge/args.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

// `any` is required but may be null, because inside a record null counts as a value.
struct Item {
  static constexpr const char* kTypeName = "struct Item";
  std::string name;
  std::optional<std::string> note;
  std::optional<std::uint16_t> index;
  Json any;
  // The value_or fallbacks only fill the struct; decode_args returns the reader's failure whenever
  // a read failed.
  static Item decode(ArgReader& r) {
    Item item;
    item.name = r.text("name").value_or("");
    item.note = r.optional_text("note");
    item.index = r.optional_u16("index");
    item.any = r.value("any").value_or(nullptr);
    return item;
  }
};

struct Group {
  static constexpr const char* kTypeName = "struct Group";
  std::string id;
  std::vector<Item> items;
  static Group decode(ArgReader& r) {
    Group group;
    group.id = r.text("id").value_or("");
    group.items = r.records<Item>("items").value_or(std::vector<Item>{});
    return group;
  }
};

struct Args {
  std::string title;
  std::uint32_t width = 0;
  std::vector<std::vector<std::uint8_t>> images;
  Group group;
  std::vector<std::pair<std::string, std::string>> labels;
  std::optional<Json> payload;
  // The reads follow declaration order, which decides which failure is reported first.
  static Args decode(ArgReader& r) {
    Args a;
    a.title = r.text("title").value_or("");
    a.width = r.u32("width").value_or(0);
    a.images = r.byte_arrays("images").value_or(std::vector<std::vector<std::uint8_t>>{});
    a.group = r.record<Group>("group").value_or(Group{});
    a.labels = r.text_map("labels").value_or(std::vector<std::pair<std::string, std::string>>{});
    a.payload = r.optional_value("payload");
    return a;
  }
};

// Only the required fields are set, with `any` null, which is valid inside a record.
Json good_item() {
  return {{"name", "n"}, {"any", nullptr}};
}

// There is no payload key, and labels is an empty map, which is valid.
Json good_args() {
  return {{"title", "T"},
          {"width", 10},
          {"images", {{1, 2}}},
          {"group", {{"id", "g"}, {"items", {good_item()}}}},
          {"labels", Json::object()}};
}

TEST(ArgReader, decodes_arguments_and_records) {
  Json args = good_args();
  // The second item sets every optional field. 65535 is the largest value optional_u16 takes.
  args["group"]["items"].push_back({{"name", "m"}, {"note", "x"}, {"index", 65535}, {"any", {1, "two"}}});
  args["payload"] = {{"k", 1}};
  args["labels"] = {{"b", "2"}, {"a", ""}};
  auto decoded = decode_args<Args>(args, "c");
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(decoded->title, "T");
  EXPECT_EQ(decoded->width, 10u);
  EXPECT_EQ(decoded->images, (std::vector<std::vector<std::uint8_t>>{{1, 2}}));
  EXPECT_EQ(decoded->group.id, "g");
  ASSERT_EQ(decoded->group.items.size(), 2u);
  EXPECT_EQ(decoded->group.items[0].note, std::nullopt);
  EXPECT_EQ(decoded->group.items[0].index, std::nullopt);
  EXPECT_EQ(decoded->group.items[0].any, nullptr);
  EXPECT_EQ(decoded->group.items[1].note, "x");
  EXPECT_EQ(decoded->group.items[1].index, 65535);
  EXPECT_EQ(decoded->group.items[1].any, (Json{1, "two"}));
  EXPECT_EQ(decoded->payload, (Json{{"k", 1}}));
  // Labels come back in key order (a before b), not in insertion order.
  EXPECT_EQ(decoded->labels, (std::vector<std::pair<std::string, std::string>>{{"a", ""}, {"b", "2"}}));
}

// Null optional values give nullopt, without failing, both at top level and in record fields.
TEST(ArgReader, optional_values_may_be_absent_or_null) {
  Json args = good_args();
  args["payload"] = nullptr;
  args["group"]["items"][0]["note"] = nullptr;
  args["group"]["items"][0]["index"] = nullptr;
  auto decoded = decode_args<Args>(args, "c");
  ASSERT_TRUE(decoded.ok()) << decoded.error().message();
  EXPECT_EQ(decoded->payload, std::nullopt);
  EXPECT_EQ(decoded->group.items[0].note, std::nullopt);
  EXPECT_EQ(decoded->group.items[0].index, std::nullopt);
}

// Each case sets one value of good arguments, or removes it (kAbsent).
struct Refusal {
  // Path of the value to change or remove.
  Json::json_pointer at;
  // A replacement value, or kAbsent to remove the key.
  std::optional<Json> value;
  std::string text;
};
// An empty optional, meaning that the key is removed.
const std::optional<Json> kAbsent;

TEST(ArgReader, the_first_failure_is_told_in_the_bridge_s_words) {
  const std::string prefix = "invalid args ";
  // Note the contrasts among the cases. 4294967296 (2^32) fails u32 as "invalid value", while an
  // out-of-range u16 fails as "invalid type". Null at `/group` is missing, while null at
  // `/group/id` is a wrong type.
  const Refusal cases[] = {
      // Arguments: null counts as missing.
      {"/title"_json_pointer, kAbsent, "`title` for command `c`: command c missing required key title"},
      {"/title"_json_pointer, Json(nullptr), "`title` for command `c`: command c missing required key title"},
      {"/title"_json_pointer, 7, "`title` for command `c`: invalid type: integer `7`, expected a string"},
      {"/width"_json_pointer, "w", "`width` for command `c`: invalid type: string \"w\", expected u32"},
      {"/width"_json_pointer, 1.5, "`width` for command `c`: invalid type: floating point `1.5`, expected u32"},
      {"/width"_json_pointer, -1, "`width` for command `c`: invalid value: integer `-1`, expected u32"},
      {"/width"_json_pointer, 4294967296, "`width` for command `c`: invalid value: integer `4294967296`, expected u32"},
      {"/images"_json_pointer, Json{1}, "`images` for command `c`: invalid type: integer `1`, expected a sequence"},
      {"/images"_json_pointer, Json{{256}}, "`images` for command `c`: invalid value: integer `256`, expected u8"},
      {"/images"_json_pointer, Json{{-1}}, "`images` for command `c`: invalid value: integer `-1`, expected u8"},
      {"/images"_json_pointer, Json{{true}}, "`images` for command `c`: invalid type: boolean `true`, expected u8"},
      {"/labels"_json_pointer, Json::array(), "`labels` for command `c`: invalid type: sequence, expected a map"},
      {"/labels/a"_json_pointer, 1, "`labels` for command `c`: invalid type: integer `1`, expected a string"},
      {"/labels/a"_json_pointer, Json(nullptr), "`labels` for command `c`: invalid type: null, expected a string"},
      // A record: told in field terms; null is a value of the wrong type.
      {"/group"_json_pointer, Json(nullptr), "`group` for command `c`: command c missing required key group"},
      {"/group"_json_pointer, "g", "`group` for command `c`: invalid type: string \"g\", expected struct Group"},
      {"/group/id"_json_pointer, kAbsent, "`group` for command `c`: missing field `id`"},
      {"/group/id"_json_pointer, Json(nullptr),
       "`group` for command `c`: invalid type: null, expected a string for field `id`"},
      {"/group/items"_json_pointer, Json::object(),
       "`group` for command `c`: invalid type: map, expected a sequence for field `items`"},
      {"/group/items/0"_json_pointer, 1, "`group` for command `c`: invalid type: integer `1`, expected struct Item"},
      {"/group/items/0/name"_json_pointer, kAbsent, "`group` for command `c`: missing field `name`"},
      {"/group/items/0/any"_json_pointer, kAbsent, "`group` for command `c`: missing field `any`"},
      {"/group/items/0/note"_json_pointer, false,
       "`group` for command `c`: invalid type: boolean `false`, expected a string for field `note`"},
      {"/group/items/0/index"_json_pointer, -1,
       "`group` for command `c`: invalid type: integer `-1`, expected u16 for field `index`"},
      {"/group/items/0/index"_json_pointer, 65536,
       "`group` for command `c`: invalid type: integer `65536`, expected u16 for field `index`"},
      {"/group/items/0/index"_json_pointer, 0.5,
       "`group` for command `c`: invalid type: floating point `0.5`, expected u16 for field `index`"},
  };
  for (const auto& c : cases) {
    Json args = good_args();
    // Removal erases the last key from its parent, e.g. "/group/items/0/name" erases "name" from
    // the first item.
    if (c.value)
      args[c.at] = *c.value;
    else
      args[c.at.parent_pointer()].erase(c.at.back());
    auto decoded = decode_args<Args>(args, "c");
    // The failing pointer is printed to identify the case.
    ASSERT_FALSE(decoded.ok()) << c.at.to_string();
    EXPECT_EQ(decoded.error().message(), prefix + c.text) << c.at.to_string();
  }
}

// Both title and width are wrong, but only the first read's failure is kept. The width read
// answers nullopt because required sees failure_ already set.
TEST(ArgReader, later_reads_keep_the_first_failure) {
  Json args = good_args();
  args["title"] = 1;
  args["width"] = -1;
  auto decoded = decode_args<Args>(args, "c");
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error().message(),
            "invalid args `title` for command `c`: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace vantle
