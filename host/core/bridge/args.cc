#include "core/bridge/args.h"

namespace vantle {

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

void ArgReader::fail(const char* key, const std::string& description) {
  if (failure_) return;
  failure_ = Error("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + description);
}

const Json* ArgReader::field(const char* key, Json::value_t expected, const char* expected_name) {
  if (failure_) return nullptr;
  if (!args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) {
    fail(key, std::string("command ") + command_ + " missing required key " + key);
    return nullptr;
  }
  const Json& v = args_.at(key);
  bool matches = v.type() == expected || (expected == Json::value_t::number_float && v.is_number());
  if (!matches) {
    fail(key, "invalid type: " + describe_json(v) + ", expected " + expected_name);
    return nullptr;
  }
  return &v;
}

std::optional<std::string> ArgReader::text(const char* key) {
  const Json* v = field(key, Json::value_t::string, "a string");
  if (!v) return std::nullopt;
  return v->get<std::string>();
}

std::optional<double> ArgReader::number(const char* key) {
  const Json* v = field(key, Json::value_t::number_float, "a number");
  if (!v) return std::nullopt;
  return v->get<double>();
}

std::optional<bool> ArgReader::boolean(const char* key) {
  const Json* v = field(key, Json::value_t::boolean, "a boolean");
  if (!v) return std::nullopt;
  return v->get<bool>();
}

std::optional<std::uint32_t> ArgReader::u32(const char* key) {
  const Json* v = field(key, Json::value_t::number_float, "u32");
  if (!v) return std::nullopt;
  if (v->is_number_float()) {
    fail(key, "invalid type: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  if (v->is_number_integer() && (v->get<std::int64_t>() < 0 || v->get<std::int64_t>() > 0xffffffffLL)) {
    fail(key, "invalid value: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > 0xffffffffULL) {
    fail(key, "invalid value: " + describe_json(*v) + ", expected u32");
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(v->get<std::uint64_t>());
}

std::optional<std::vector<std::vector<std::uint8_t>>> ArgReader::byte_arrays(const char* key) {
  const Json* v = field(key, Json::value_t::array, "a sequence");
  if (!v) return std::nullopt;
  std::vector<std::vector<std::uint8_t>> arrays;
  arrays.reserve(v->size());
  for (const Json& item : *v) {
    if (!item.is_array()) {
      fail(key, "invalid type: " + describe_json(item) + ", expected a sequence");
      return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(item.size());
    for (const Json& byte : item) {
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
    arrays.push_back(std::move(bytes));
  }
  return arrays;
}

std::optional<Json> ArgReader::value(const char* key) {
  if (failure_) return std::nullopt;
  if (!args_.is_object() || !args_.contains(key) || args_.at(key).is_null()) {
    fail(key, std::string("command ") + command_ + " missing required key " + key);
    return std::nullopt;
  }
  return args_.at(key);
}

}  // namespace vantle
