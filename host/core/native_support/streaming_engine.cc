#include "core/native_support/streaming_engine.h"

namespace vantle {

std::unique_ptr<StreamingEngine> choose_streaming_engine(std::vector<std::unique_ptr<StreamingEngine>> built) {
  for (auto& engine : built)
    if (engine && engine->available()) return std::move(engine);
  return make_unavailable_engine();
}

nlohmann::json candidate_payload(const NativeIceCandidate& candidate) {
  nlohmann::json payload = {{"candidate", candidate.candidate}};
  if (candidate.sdp_mid) payload["sdpMid"] = *candidate.sdp_mid;
  if (candidate.sdp_m_line_index) payload["sdpMLineIndex"] = *candidate.sdp_m_line_index;
  return payload;
}

}  // namespace vantle
