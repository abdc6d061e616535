// The application's engines: none streams on this platform yet.
#include "core/native_support/streaming_engine.h"

namespace vantle {

std::vector<std::unique_ptr<StreamingEngine>> built_streaming_engines(const StreamingSetup&) {
  return {};
}

}  // namespace vantle
