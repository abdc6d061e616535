// Decoding of a command's argument object into its typed struct.
//
// Each argument struct has `static Result<T> decode(ArgReader&)` that reads its
// fields in declaration order. The first missing or mistyped argument ends the
// decoding with the bridge's text:
//   invalid args `pageWidthPx` for command `export_report_pdf`: invalid type: string "a", expected a number
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace vantle {

using Json = nlohmann::json;

class ArgReader {
 public:
  ArgReader(const Json& args, std::string command) : args_(args), command_(std::move(command)) {}

  std::optional<std::string> text(const char* key);
  std::optional<double> number(const char* key);
  std::optional<bool> boolean(const char* key);
  // An integer from 0 to 2^32 - 1.
  std::optional<std::uint32_t> u32(const char* key);
  // A list of byte arrays, each a list of integers from 0 to 255.
  std::optional<std::vector<std::vector<std::uint8_t>>> byte_arrays(const char* key);
  // Any JSON value but null.
  std::optional<Json> value(const char* key);

  // The first failure, if any read failed.
  const std::optional<Error>& failure() const { return failure_; }

 private:
  const Json* field(const char* key, Json::value_t expected, const char* expected_name);
  void fail(const char* key, const std::string& description);

  const Json& args_;
  std::string command_;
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

}  // namespace vantle
