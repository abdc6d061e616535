/*
 * Lists the GStreamer elements the engine needs and turns the X11 flag and an element lookup into
 * the reason streaming is off, or none.
 */
#include "core/native_support/streaming_elements.h"

namespace vantle {

std::span<const std::string_view> streaming_elements() {
  static constexpr std::string_view kElements[] = {
      "ximagesrc", "videoconvert", "queue",       "vp8enc",  "rtpvp8pay", "webrtcbin",
      "nicesrc",   "nicesink",     "dtlssrtpenc", "srtpenc", "rtpbin",
  };
  return kElements;
}

std::optional<std::string> streaming_unavailable_reason(bool x11, const ElementLookup& lookup) {
  // Checked before any lookup, so a session that is not X11 never queries elements.
  if (!x11) return "support streaming is off: it captures X11 windows only, and this is not an X11 session";
  // Checked in list order, so the reason names the first element missing.
  for (auto name : streaming_elements())
    if (!lookup(name))
      return "support streaming is off: the GStreamer element \"" + std::string(name) + "\" is missing";
  return std::nullopt;
}

}  // namespace vantle
