// Decoding of a command's argument object into its typed struct.
//
// Each argument struct has `static T decode(ArgReader&)` that reads its fields
// in declaration order. The first missing or mistyped argument ends the
// decoding (later reads answer nullopt) with the bridge's text:
//   invalid args `pageWidthPx` for command `export_report_pdf`: invalid type: string "a", expected a number
//
// An argument may be a record: a JSON object whose struct decodes the same way
// from a reader of its fields. A failure inside a record is told in field
// terms after the argument that holds it:
//   invalid args `config` for command `native_support_create_offer`: missing field `sessionId`
//   invalid args `config` for command `native_support_create_offer`: invalid type: integer `5`, expected a string
//   for field `sessionId`
// Among arguments a null value counts as missing; among a record's fields it
// is a value (of the wrong type, unless any value will do).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"

namespace vantle {

// One entry of a list of byte sources: bytes given inline as a list of
// integers, or the handle (a text) of bytes the page uploaded before the call
// (byte_handles.h); `handle` is empty for inline bytes.
struct ByteSource {
  std::vector<std::uint8_t> bytes;
  std::string handle;
};

class ArgReader {
 public:
  // Reads the arguments of `command`.
  ArgReader(const Json& args, std::string command) : args_(args), command_(std::move(command)) {}

  // Required values.
  std::optional<std::string> text(const char* key);
  std::optional<double> number(const char* key);
  std::optional<bool> boolean(const char* key);
  // An integer from 0 to 2^32 - 1.
  std::optional<std::uint32_t> u32(const char* key);
  // A map of text values (a JSON object whose values are strings), in the
  // order of its keys.
  std::optional<std::vector<std::pair<std::string, std::string>>> text_map(const char* key);
  // A list of byte arrays, each a list of integers from 0 to 255.
  std::optional<std::vector<std::vector<std::uint8_t>>> byte_arrays(const char* key);
  // A list whose entries are each a byte array or a non-empty handle text.
  std::optional<std::vector<ByteSource>> byte_sources(const char* key);
  // Any JSON value (see above for null).
  std::optional<Json> value(const char* key);
  // A record decoded by `T::decode(ArgReader&)`; `T::kTypeName` (e.g.
  // "struct NativeIceServer") names it when the value is not an object.
  template <typename T>
  std::optional<T> record(const char* key);
  // A list of such records; the first that fails ends the decoding.
  template <typename T>
  std::optional<std::vector<T>> records(const char* key);

  // Optional values: nullopt, without failing, when absent or null.
  std::optional<std::string> optional_text(const char* key);
  // An integer from 0 to 65535. Out of range fails as a wrong type.
  std::optional<std::uint16_t> optional_u16(const char* key);
  std::optional<Json> optional_value(const char* key);

  // The first failure, if any read failed.
  const std::optional<Error>& failure() const { return failure_; }

 private:
  // Reads the fields of a record.
  explicit ArgReader(const Json& record) : args_(record), in_record_(true) {}

  const Json* required(const char* key);
  const Json* optional(const char* key);
  // `value`, if it has the expected type ("a number" takes any number).
  const Json* typed(const Json* value, const char* key, Json::value_t expected, const char* expected_name);
  template <typename T>
  std::optional<T> decode_record(const char* key, const Json& value);
  // One list of integers from 0 to 255 held by `key`.
  std::optional<std::vector<std::uint8_t>> byte_array(const char* key, const Json& item);

  void fail_missing(const char* key);
  // `description` says what is wrong with the value of `key`.
  void fail(const char* key, const std::string& description);
  // `description` is the whole failure of a record held by `key`.
  void fail_record(const char* key, const std::string& description);

  const Json& args_;
  std::string command_;
  bool in_record_ = false;
  std::optional<Error> failure_;
};

// How the decoder names a JSON value in its description, e.g. `string "a"`.
std::string describe_json(const Json& value);

template <typename T>
Result<T> decode_args(const Json& args, const std::string& command) {
  ArgReader reader(args, command);
  T decoded = T::decode(reader);
  if (reader.failure()) return *reader.failure();
  return decoded;
}

template <typename T>
std::optional<T> ArgReader::decode_record(const char* key, const Json& value) {
  if (!value.is_object()) {
    fail_record(key, "invalid type: " + describe_json(value) + ", expected " + T::kTypeName);
    return std::nullopt;
  }
  ArgReader fields(value);
  T decoded = T::decode(fields);
  if (fields.failure_) {
    fail_record(key, fields.failure_->message());
    return std::nullopt;
  }
  return decoded;
}

template <typename T>
std::optional<T> ArgReader::record(const char* key) {
  const Json* v = required(key);
  if (!v) return std::nullopt;
  return decode_record<T>(key, *v);
}

template <typename T>
std::optional<std::vector<T>> ArgReader::records(const char* key) {
  const Json* v = typed(required(key), key, Json::value_t::array, "a sequence");
  if (!v) return std::nullopt;
  std::vector<T> decoded;
  decoded.reserve(v->size());
  for (const Json& item : *v) {
    auto one = decode_record<T>(key, item);
    if (!one) return std::nullopt;
    decoded.push_back(std::move(*one));
  }
  return decoded;
}

}  // namespace vantle
