/*
 * Implements ArgReader. Each read passes through required or optional (presence and the null
 * rule), then typed (the JSON type), then any range check. The first failure is stored in
 * failure_, and since required and optional check failure_ first, every later read answers
 * nullopt. fail, fail_missing and fail_record word the message: at top level they add the argument
 * and command, inside a record they add only field terms. decode_record hands a record's whole
 * message up to the outer reader.
 */
#include "core/bridge/args.h"

namespace vantle {

// Examples: 7 gives "integer `7`"; "a" gives `string "a"`, because dump keeps the quotes. The
// default case takes the remaining types, such as binary and discarded values.
std::string describe_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

void ArgReader::fail_record(const char* key, const std::string& description) {
  // Only the first failure is kept; later failures are dropped.
  if (failure_) return;
  // Inside a record the text is stored bare. The outer reader's decode_record then wraps it once
  // with its own key and command, so a null `id` in `group` ends as "invalid args `group` for
  // command `c`: invalid type: null, expected a string for field `id`".
  if (in_record_)
    failure_ = Error(description);
  else
    failure_ = Error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + description);
}

void ArgReader::fail(const char* key, const std::string& description) {
  fail_record(key, in_record_ ? description + " for field `" + key + "`" : description);
}

void ArgReader::fail_missing(const char* key) {
  // At top level the command name appears both in the prefix and in the text, e.g. "command c
  // missing required key title".
  fail_record(key, in_record_ ? std::string("missing field `") + key + "`"
                              : std::string("command ") + command_ + " missing required key " + key);
}

const Json* ArgReader::required(const char* key) {
  if (failure_) return nullptr;
  // Null counts as missing only at top level; in a record a null field is returned and then fails
  // the type check in typed. Args that are not an object make every key missing.
  if (!args_.is_object() || !args_.contains(key) || (!in_record_ && args_.at(key).is_null())) {
    fail_missing(key);
    return nullptr;
  }
  return &args_.at(key);
}

const Json* ArgReader::optional(const char* key) {
  // Absence, null, or an earlier failure give nullopt without recording anything.
  if (failure_ || !args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) return nullptr;
  return &args_.at(key);
}

const Json* ArgReader::typed(const Json* value, const char* key, Json::value_t expected, const char* expected_name) {
  // A null from required has already failed, so it is passed on without a second message.
  if (!value) return nullptr;
  // Asking for number_float accepts integers as well. u32 relies on this and then refuses floats
  // itself.
  bool matches = value->type() == expected || (expected == Json::value_t::number_float && value->is_number());
  if (!matches) {
    fail(key, "invalid type: " + describe_json(*value) + ", expected " + expected_name);
    return nullptr;
  }
  return value;
}

std::optional<std::string> ArgReader::text(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::string, "a string");
  if (!v) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> ArgReader::optional_text(const char* key) {
  const Json* v = typed(optional(key), key, Json::value_t::string, "a string");
  if (!v) return std::nullopt;
  return v->get<std::string>();
}

std::optional<double> ArgReader::number(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::number_float, "a number");
  if (!v) return std::nullopt;
  return v->get<double>();
}

std::optional<bool> ArgReader::boolean(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::boolean, "a boolean");
  if (!v) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::uint32_t> ArgReader::u32(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::number_float, "u32");
  if (!v) return std::nullopt;
  // Floats are a wrong type for u32, e.g. 1.5 gives "invalid type: floating point `1.5`, expected
  // u32".
  if (v->is_number_float()) {
    fail(key, "invalid type: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  // is_number_integer is also true for unsigned values. Here -1 and 4294967296 both fail as
  // "invalid value", not "invalid type".
  if (v->is_number_integer() && (v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 0xffffffffLL)) {
    fail(key, "invalid value: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > 0xffffffffULL) {
    fail(key, "invalid value: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  // The value is now known to lie from 0 to 2^32 - 1, so the conversion is exact.
  return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

std::optional<std::uint16_t> ArgReader::optional_u16(const char* key) {
  const Json* v = optional(key);
  if (!v) return std::nullopt;
  // Unlike u32, an out-of-range value such as 65536 or -1 fails as a wrong type. The negative test
  // comes first, so a negative value is never read as unsigned.
  const bool in_range = (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0)) &&
                        v->get<std::uint64_t>() <= 0xffff;
  if (!in_range) {
    fail(key, "invalid type: " + describe_json(*v) + ", expected u16");
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(v->get<std::uint64_t>());
}

std::optional<std::vector<std::pair<std::string, std::string>>> ArgReader::text_map(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::object, "a map");
  if (!v) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entries;
  // The keys come out sorted, because the default object type is a std::map. So {"b":"2","a":""}
  // yields a then b.
  for (const auto& [name, item] : v->items()) {
    // A null value in the map is a wrong type; it is not skipped.
    if (!item.is_string()) {
      fail(key, "invalid type: " + describe_json(item) + ", expected a string");
      return std::nullopt;
    }
    entries.emplace_back(name, item.get<std::string>());
  }
  return entries;
}

std::optional<std::vector<std::uint8_t>> ArgReader::byte_array(const char* key, const Json& item) {
  if (!item.is_array()) {
    fail(key, "invalid type: " + describe_json(item) + ", expected a sequence");
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(item.size());
  for (const Json& byte : item) {
    // Floats, booleans and other non-integers fail as a wrong type. In-range and out-of-range
    // integers go on to the range check.
    if (!byte.is_number_integer()) {
      fail(key, "invalid type: " + describe_json(byte) + ", expected u8");
      return std::nullopt;
    }
    // Unsigned JSON numbers read as signed wrap negative, so one test covers both.
    const std::int64_t b =
        byte.is_number_unsigned() && byte.get<std::uint64_t>() > 255 ? 256 : byte.get<std::int64_t>();
    if (b < 0 || b > 255) {
      fail(key, "invalid value: " + describe_json(byte) + ", expected u8");
      return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(b));
  }
  return bytes;
}

// The first bad entry ends the read, and the message names only the argument, not the entry's
// index.
std::optional<std::vector<std::vector<std::uint8_t>>> ArgReader::byte_arrays(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::array, "a sequence");
  if (!v) return std::nullopt;
  std::vector<std::vector<std::uint8_t>> arrays;
  arrays.reserve(v->size());
  for (const Json& item : *v) {
    auto bytes = byte_array(key, item);
    if (!bytes) return std::nullopt;
    arrays.push_back(std::move(*bytes));
  }
  return arrays;
}

std::optional<std::vector<ByteSource>> ArgReader::byte_sources(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::array, "a sequence");
  if (!v) return std::nullopt;
  std::vector<ByteSource> sources;
  sources.reserve(v->size());
  for (const Json& item : *v) {
    // A non-empty string is a handle. An empty one is refused, since an empty handle already marks
    // inline bytes.
    if (item.is_string() && !item.get_ref<const std::string&>().empty()) {
      sources.push_back({{}, item.get<std::string>()});
      continue;
    }
    if (item.is_string()) {
      fail(key, "invalid value: " + describe_json(item) + ", expected a handle");
      return std::nullopt;
    }
    // Anything else must be a byte array, and byte_array words its own failure.
    auto bytes = byte_array(key, item);
    if (!bytes) return std::nullopt;
    sources.push_back({std::move(*bytes), {}});
  }
  return sources;
}

// Any value is returned as a copy. Under the null rule in required, a null inside a record passes
// here, as Item::any shows.
std::optional<Json> ArgReader::value(const char* key) {
  const Json* v = required(key);
  if (!v) return std::nullopt;
  return *v;
}

std::optional<Json> ArgReader::optional_value(const char* key) {
  const Json* v = optional(key);
  if (!v) return std::nullopt;
  return *v;
}

}  // namespace vantle
