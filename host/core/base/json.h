// The JSON value type of the host (command arguments, answers, event payloads).
#pragma once

#include <nlohmann/json.hpp>

namespace vantle {

using Json = nlohmann::json;

}  // namespace vantle
