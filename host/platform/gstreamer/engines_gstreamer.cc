// The application's engines when it is built with GStreamer: the window
// streamed through webrtcbin on X11.
#include "platform/gstreamer/gstreamer_engine.h"

namespace vantle {

std::vector<std::unique_ptr<StreamingEngine>> built_streaming_engines(const StreamingSetup& setup) {
  std::vector<std::unique_ptr<StreamingEngine>> engines;
  engines.push_back(std::make_unique<gst::GStreamerEngine>(setup, gst::registry_has_element));
  return engines;
}

}  // namespace vantle
