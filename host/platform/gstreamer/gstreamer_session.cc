/*
 * Builds and owns one streaming pipeline per support session and connects GStreamer's callbacks to
 * it. create parses the fixed pipeline around the window id, makes webrtcbin's video line
 * send-only VP8, optionally limits ICE to loopback, then connects the signal handlers, the bus
 * sync handler and the capture probe with a raw Session pointer. Those callbacks run on GStreamer
 * threads and share state with the engine only through Session fields under session->mutex, waking
 * waiters through session->changed. The destructor stops the pipeline before disconnecting and
 * releasing everything.
 */
#include "platform/gstreamer/gstreamer_session.h"

#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>

#include <span>
#include <string_view>

namespace vantle::gst {

namespace {

using Session = GStreamerEngine::Session;

// The frame rate asked of the capture: enough to follow the pointer, little
// enough for the encoder to keep up on a small machine.
constexpr const char* kPipeline = "ximagesrc name=capture xid=%" G_GUINT64_FORMAT
                                  " use-damage=false ! video/x-raw,framerate=15/1 ! videoconvert ! queue ! "
                                  "vp8enc name=encoder deadline=1 ! rtpvp8pay name=payloader pt=96 ! "
                                  "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! "
                                  "webrtcbin name=webrtc bundle-policy=max-bundle";
// The same caps as the filter in kPipeline, reused as the transceiver's codec preference so the
// offer carries VP8 payload 96 before any frame flows.
constexpr const char* kVideoCaps = "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";

// The stage a pipeline error belongs to, from the element that posted it.
const char* stage_of(std::string_view element) {
  // The names match those given in kPipeline; any other source, including webrtcbin or an unnamed
  // one, counts as a media write failure.
  if (element == "capture") return "capture:failed";
  if (element == "encoder") return "encoder:failed";
  return "media:write-sample-failed";
}

// A sync handler, so it runs on the thread that posts the message, and dropping every message
// keeps the bus queue empty. Only the first error per session is kept; it is reported here once
// the offer has been handed over, and before that create_offer picks it up from session->error.
GstBusSyncReply on_bus(GstBus*, GstMessage* message, gpointer data) noexcept {
  // The handler is called from C code, so every exception is caught rather than allowed to cross
  // it.
  try {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return GST_BUS_DROP;
    auto* session = static_cast<Session*>(data);
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    const std::string text = error ? error->message : "unknown GStreamer error";
    g_clear_error(&error);
    g_free(debug);
    // A message can come without a source name, which then falls through to the media stage.
    const char* stage = stage_of(GST_MESSAGE_SRC_NAME(message) ? GST_MESSAGE_SRC_NAME(message) : "");
    bool report = false;
    {
      std::lock_guard lock(session->mutex);
      if (session->error) return GST_BUS_DROP;  // one failure per session is enough to act on
      session->error = text;
      session->error_stage = stage;
      report = session->handed_over;  // before that, create_offer reports it
      session->changed.notify_all();
    }
    // Emitted outside the lock, after the error has been recorded.
    if (report) emit_failed(session->events, session->id, stage, text, std::nullopt);
  } catch (...) {
  }
  return GST_BUS_DROP;
}

// Strips an "a=" prefix and ignores empty lines. Until handed_over, candidates are queued for
// create_offer to return with the offer; after it, each one goes out as an event.
void on_ice_candidate(GstElement*, guint mline, gchar* line, gpointer data) noexcept {
  try {
    auto* session = static_cast<Session*>(data);
    std::string_view text = line ? line : "";
    if (text.starts_with("a=")) text.remove_prefix(2);
    if (text.empty()) return;
    NativeIceCandidate candidate;
    candidate.candidate = std::string(text);
    candidate.sdp_m_line_index = mline;
    // mid_of locks session->mutex itself, so it is called before the lock below is taken.
    candidate.sdp_mid = session->mid_of(mline);
    {
      std::lock_guard lock(session->mutex);
      if (!session->handed_over) {
        session->gathered.push_back(std::move(candidate));
        return;
      }
    }
    session->events.emit("support:native-ice-candidate", candidate_payload(candidate));
  } catch (...) {
  }
}

// Only the complete state matters: it wakes create_offer's wait for gathering.
void on_gathering_state(GstElement* webrtc, GParamSpec*, gpointer data) noexcept {
  try {
    GstWebRTCICEGatheringState state = GST_WEBRTC_ICE_GATHERING_STATE_NEW;
    g_object_get(webrtc, "ice-gathering-state", &state, nullptr);
    if (state != GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE) return;
    auto* session = static_cast<Session*>(data);
    std::lock_guard lock(session->mutex);
    session->gathering_done = true;
    session->changed.notify_all();
  } catch (...) {
  }
}

// Checking, connected and completed go out as statuses, failed and disconnected as failures, and
// any other state emits nothing.
void on_connection_state(GstElement* webrtc, GParamSpec*, gpointer data) noexcept {
  try {
    GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    auto* session = static_cast<Session*>(data);
    constexpr const char* kStage = "webrtc:ice-connection-state";
    switch (state) {
      case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
        emit_status(session->events, session->id, kStage, "ICE connection checking", std::nullopt);
        break;
      case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
        emit_status(session->events, session->id, kStage, "ICE connection connected", std::nullopt);
        break;
      case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        emit_status(session->events, session->id, kStage, "ICE connection completed", std::nullopt);
        break;
      case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        emit_failed(session->events, session->id, kStage, "ICE connection failed", std::nullopt);
        break;
      case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        emit_failed(session->events, session->id, kStage, "ICE connection disconnected", std::nullopt);
        break;
      default:
        break;
    }
  } catch (...) {
  }
}

// The pixels of a captured buffer as RGB (the capture gives packed RGB of
// the X server's visual, BGRx on most).
Result<RgbFrame> frame_of(GstPad* pad, GstBuffer* buffer) {
  // The format comes from the pad's current caps, since a buffer carries none.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  GstVideoInfo info;
  const bool known = caps && gst_video_info_from_caps(&info, caps);
  if (caps) gst_caps_unref(caps);
  if (!known) return Error("The captured frame has no known format");
  const GstVideoFormatInfo* format = info.finfo;
  // Only single-plane 8-bit RGB formats pass, so the layout is one pixel stride plus the byte
  // offsets of R, G and B; for BGRx that is stride 4 with offsets 2, 1 and 0.
  if (!GST_VIDEO_FORMAT_INFO_IS_RGB(format) || GST_VIDEO_FORMAT_INFO_N_PLANES(format) != 1 ||
      GST_VIDEO_FORMAT_INFO_DEPTH(format, 0) != 8)
    return Error(std::string("The captured frame's format is not packed 8-bit RGB: ") +
                 GST_VIDEO_FORMAT_INFO_NAME(format));
  GstVideoFrame mapped;
  if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) return Error("The captured frame cannot be read");
  const auto stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0));
  const int height = GST_VIDEO_FRAME_HEIGHT(&mapped);
  // The span covers stride × height bytes, e.g. stride 5120 and 720 rows give 3,686,400 bytes; it
  // is valid only while mapped, so rgb_frame_from_packed runs before the unmap.
  std::span<const std::uint8_t> pixels(static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
                                       stride * static_cast<std::size_t>(height));
  PackedLayout layout{GST_VIDEO_FORMAT_INFO_PSTRIDE(format, 0),
                      static_cast<int>(GST_VIDEO_FORMAT_INFO_POFFSET(format, 0)),
                      static_cast<int>(GST_VIDEO_FORMAT_INFO_POFFSET(format, 1)),
                      static_cast<int>(GST_VIDEO_FORMAT_INFO_POFFSET(format, 2))};
  auto frame = rgb_frame_from_packed(pixels, GST_VIDEO_FRAME_WIDTH(&mapped), height, stride, layout);
  gst_video_frame_unmap(&mapped);
  return frame;
}

// Runs for every buffer leaving the capture source. The first one wakes create_offer's first-frame
// wait; a buffer is converted only when save_next_frame asked, and frame_wanted is cleared under
// the lock so just one buffer answers each request, with the conversion done outside the lock.
GstPadProbeReturn on_captured(GstPad* pad, GstPadProbeInfo* info, gpointer data) noexcept {
  try {
    auto* session = static_cast<Session*>(data);
    {
      std::lock_guard lock(session->mutex);
      const bool first = !session->captured;
      session->captured = true;
      if (first) session->changed.notify_all();
      if (!session->frame_wanted) return GST_PAD_PROBE_OK;
      session->frame_wanted = false;
    }
    auto frame = frame_of(pad, GST_PAD_PROBE_INFO_BUFFER(info));
    std::lock_guard lock(session->mutex);
    session->frame = std::move(frame);
    session->changed.notify_all();
  } catch (...) {
  }
  return GST_PAD_PROBE_OK;
}

}  // namespace

Result<std::shared_ptr<Session>> Session::create(std::string id, std::uint64_t xid, bool loopback_ice,
                                                 EventHub& events) {
  auto session = std::make_shared<Session>(std::move(id), events);
  // The cast matches G_GUINT64_FORMAT's width; e.g. xid 0x3a00007 becomes "xid=60817415".
  gchar* description = g_strdup_printf(kPipeline, static_cast<guint64>(xid));
  GError* error = nullptr;
  // With fatal errors a missing element or link fails the whole parse instead of yielding a
  // partial pipeline.
  session->pipeline = gst_parse_launch_full(description, nullptr, GST_PARSE_FLAG_FATAL_ERRORS, &error);
  g_free(description);
  if (!session->pipeline) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return Error("The streaming pipeline cannot be built: " + text);
  }
  // The parsed pipeline comes back as a floating reference; sinking it gives the Session a normal
  // one, which the destructor unrefs.
  gst_object_ref_sink(session->pipeline);
  session->webrtc = gst_bin_get_by_name(GST_BIN(session->pipeline), "webrtc");
  GstElement* capture = gst_bin_get_by_name(GST_BIN(session->pipeline), "capture");
  // Returning here with pipeline set still lets the Session destructor stop the pipeline and
  // release webrtc when the shared_ptr goes.
  if (!session->webrtc || !capture) {
    if (capture) gst_object_unref(capture);
    return Error("The streaming pipeline lacks its capture or WebRTC element");
  }
  session->capture_pad = gst_element_get_static_pad(capture, "src");
  gst_object_unref(capture);

  // A send-only video line with VP8, known before the first frame reaches it.
  if (GstPad* sink = gst_element_get_static_pad(session->webrtc, "sink_0")) {
    GstWebRTCRTPTransceiver* transceiver = nullptr;
    g_object_get(sink, "transceiver", &transceiver, nullptr);
    if (transceiver) {
      GstCaps* caps = gst_caps_from_string(kVideoCaps);
      g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "codec-preferences", caps,
                   nullptr);
      gst_caps_unref(caps);
      gst_object_unref(transceiver);
    }
    gst_object_unref(sink);
  }
  if (loopback_ice) {
    // Naming an address also stops the agent gathering on the others.
    GstObject* agent = nullptr;
    g_object_get(session->webrtc, "ice-agent", &agent, nullptr);
    gboolean added = FALSE;
    if (agent) {
      g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &added);
      gst_object_unref(agent);
    }
    // added stays FALSE when there is no agent, so that case is refused too.
    if (!added) return Error("The ICE agent refused to gather on 127.0.0.1");
  }

  // Each handler gets the raw Session pointer, and the destructor disconnects them by that same
  // pointer.
  g_signal_connect(session->webrtc, "on-ice-candidate", G_CALLBACK(on_ice_candidate), session.get());
  g_signal_connect(session->webrtc, "notify::ice-gathering-state", G_CALLBACK(on_gathering_state), session.get());
  g_signal_connect(session->webrtc, "notify::ice-connection-state", G_CALLBACK(on_connection_state), session.get());
  GstBus* bus = gst_element_get_bus(session->pipeline);
  gst_bus_set_sync_handler(bus, on_bus, session.get(), nullptr);
  gst_object_unref(bus);
  if (session->capture_pad)
    session->probe =
        gst_pad_add_probe(session->capture_pad, GST_PAD_PROBE_TYPE_BUFFER, on_captured, session.get(), nullptr);
  return session;
}

Session::~Session() {
  // A Session whose pipeline failed to parse has nothing to release.
  if (!pipeline) return;
  // Going to NULL joins the streaming threads and webrtcbin's own; after it
  // no callback runs, and none is left connected to this session.
  gst_element_set_state(pipeline, GST_STATE_NULL);
  if (capture_pad) {
    if (probe) gst_pad_remove_probe(capture_pad, probe);
    gst_object_unref(capture_pad);
  }
  if (webrtc) {
    g_signal_handlers_disconnect_by_data(webrtc, this);
    gst_object_unref(webrtc);
  }
  GstBus* bus = gst_element_get_bus(pipeline);
  // The sync handler is cleared so no later message reaches on_bus with this pointer.
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(pipeline);
}

// The mid of an m-line, or nothing when the index is beyond the offer's sections or that section
// had no mid.
std::optional<std::string> Session::mid_of(std::uint32_t index) {
  std::lock_guard lock(mutex);
  if (index < mids.size() && !mids[index].empty()) return mids[index];
  return std::nullopt;
}

}  // namespace vantle::gst
