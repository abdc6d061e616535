// The streaming double's program: the application with the double as its
// engine (VANTLE_STREAMING_DOUBLE_FAIL=create-offer makes its offers fail).
#include "core/native_support/streaming_double.h"

namespace vantle {

std::vector<std::unique_ptr<StreamingEngine>> built_streaming_engines(const StreamingSetup& setup) {
  std::vector<std::unique_ptr<StreamingEngine>> engines;
  engines.push_back(
      std::make_unique<StreamingDouble>(StreamingDouble::failure_of(setup.environment("VANTLE_STREAMING_DOUBLE_FAIL"))));
  return engines;
}

}  // namespace vantle
