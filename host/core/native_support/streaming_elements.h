// What the GStreamer engine needs to find at run time, and the one decision
// it takes from that: stream, or say what is missing and stay unavailable.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantle {

// The elements of the streaming pipeline (window capture, conversion, VP8
// encoder and payloader, the WebRTC element) and those the WebRTC element
// makes itself (ICE transport, DTLS, SRTP, RTP session).
std::span<const std::string_view> streaming_elements();

// Whether a named element can be made here.
using ElementLookup = std::function<bool(std::string_view name)>;

// Why the engine cannot stream: none when the session is X11 and every
// element is found; else the line for the log, naming the first element
// missing.
std::optional<std::string> streaming_unavailable_reason(bool x11, const ElementLookup& lookup);

}  // namespace vantle
