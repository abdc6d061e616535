/*
 * Drives one WebRTC streaming session at a time for support: create_offer builds a Session
 * pipeline, waits for its first captured frame, makes and applies the local offer, and returns it
 * with the ICE candidates gathered so far. set_answer and add_ice_candidate then feed the agent's
 * replies into that session's webrtcbin, save_next_frame pulls one frame out of it, and stop drops
 * it. The current session is a shared_ptr guarded by mutex_, and each command works on its own
 * copy taken through current(). The waits on webrtcbin promises and on the session's condition
 * variable block the calling thread.
 */
#include "platform/gstreamer/gstreamer_engine.h"

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <filesystem>
#include <system_error>

#include "platform/gstreamer/gstreamer_session.h"

namespace vantle::gst {

namespace {

// Initialises GStreamer on the first call only, through a function-local static; a failed init
// stays false for every later call and is never retried.
bool gstreamer_ready() {
  static const bool ready = [] {
    GError* error = nullptr;
    const bool ok = gst_init_check(nullptr, nullptr, &error);
    g_clear_error(&error);
    return ok;
  }();
  return ready;
}

// Waits for a webrtcbin promise; its reply's "error" field, if any, is the failure.
Result<Unit> await_promise(GstPromise* promise, const std::string& what) {
  // Blocks the calling thread until webrtcbin answers; an interrupted or expired promise counts as
  // no reply.
  const GstPromiseResult result = gst_promise_wait(promise);
  if (result != GST_PROMISE_RESULT_REPLIED) return Error(what + ": no reply from the WebRTC element");
  // The reply stays owned by the promise, so only the extracted GError is freed here.
  const GstStructure* reply = gst_promise_get_reply(promise);
  if (reply && gst_structure_has_field(reply, "error")) {
    GError* error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    std::string text = what + ": " + (error ? error->message : "refused");
    g_clear_error(&error);
    return Error(text);
  }
  return Unit{};
}

// The local offer as SDP text, plus each media section's mid in m-line order, so that mids[i] maps
// back to m-line i when the agent names a candidate by mid.
struct Offer {
  std::string sdp;
  std::vector<std::string> mids;
};

// Asks webrtcbin for an offer, records its mids and text, then sets it as the local description;
// the offer is returned only once both promises succeed, and each promise is unreffed on every
// path.
Result<Offer> make_offer(GstElement* webrtc) {
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
  auto waited = await_promise(promise, "The offer could not be made");
  if (!waited.ok()) {
    gst_promise_unref(promise);
    return waited.error();
  }
  GstWebRTCSessionDescription* offer = nullptr;
  // The description comes out as a copy owned here, which is freed after it has been applied
  // below.
  gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
  gst_promise_unref(promise);
  if (!offer) return Error("The offer could not be made: the WebRTC element answered none");

  Offer made;
  // A section without a mid attribute is kept as an empty string so the indexes still line up with
  // m-lines; mid_of treats the empty string as unknown.
  for (guint i = 0; i < gst_sdp_message_medias_len(offer->sdp); ++i) {
    const char* mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(offer->sdp, i), "mid");
    made.mids.emplace_back(mid ? mid : "");
  }
  // The text is taken before set-local-description, while the offer is still held here.
  gchar* text = gst_sdp_message_as_text(offer->sdp);
  made.sdp = text;
  g_free(text);
  promise = gst_promise_new();
  g_signal_emit_by_name(webrtc, "set-local-description", offer, promise);
  waited = await_promise(promise, "The offer could not be applied");
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(offer);
  if (!waited.ok()) return waited.error();
  return made;
}

}  // namespace

// False both when GStreamer cannot initialise and when no factory has the name; a found factory's
// reference is dropped at once, since only its presence matters.
bool registry_has_element(std::string_view name) {
  if (!gstreamer_ready()) return false;
  GstElementFactory* factory = gst_element_factory_find(std::string(name).c_str());
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

namespace {

// Runs once from the constructor: any reason is logged once through setup.log and leaves the
// engine unavailable for its whole life.
bool decide(const StreamingSetup& setup, const ElementLookup& lookup) {
  auto reason = streaming_unavailable_reason(setup.x11, lookup);
  if (reason && setup.log) setup.log(*reason);
  return !reason;
}

}  // namespace

// available_ is declared after setup_, so it is initialised second and decide reads the moved-in
// setup_ rather than the moved-from parameter.
GStreamerEngine::GStreamerEngine(StreamingSetup setup, const ElementLookup& lookup)
    : setup_(std::move(setup)), available_(decide(setup_, lookup)) {}

GStreamerEngine::~GStreamerEngine() = default;

// Copies the shared_ptr under the lock, so the caller keeps the session alive even if stop or a
// new offer replaces session_ meanwhile.
std::shared_ptr<GStreamerEngine::Session> GStreamerEngine::current() const {
  std::lock_guard lock(mutex_);
  return session_;
}

Result<NativeOffer> GStreamerEngine::create_offer(const NativeSessionConfig& config, NativeSupportState& state,
                                                  EventHub& events) {
  const std::string& id = config.session_id;
  emit_status(events, id, "create-offer:start", "Starting native support offer", std::nullopt);
  // The id is recorded before any check, so even a failed offer leaves it set in the state.
  auto stored = set_session(state, id);
  if (!stored.ok()) return stored.error();
  {
    // A second offer replaces the first stream.
    std::shared_ptr<Session> previous;
    // previous is declared before the lock, so it is destroyed after the lock is released and the
    // old pipeline's teardown does not run while mutex_ is held.
    std::lock_guard lock(mutex_);
    previous.swap(session_);
  }
  // Emits a failed status with the same text it returns, so the event and the error always agree.
  auto fail = [&](const char* stage, const std::string& text) -> Error {
    emit_failed(events, id, stage, text, std::nullopt);
    return Error(text);
  };
  // Checked after the old session is dropped, so an offer on an unavailable engine still ends any
  // earlier stream.
  if (!available_ || !gstreamer_ready()) return fail("native:available", kStreamingUnavailable);
  // A missing capture_window callback counts as no window, id 0.
  const std::uint64_t xid = setup_.capture_window ? setup_.capture_window() : 0;
  if (xid == 0) return fail("capture:failed", "The application window is not shown, so it cannot be captured");

  auto made = Session::create(id, xid, setup_.loopback_ice, events);
  if (!made.ok()) return fail("capture:failed", made.error().message());
  std::shared_ptr<Session> session = std::move(made).value();
  {
    // Current from here, so that a stop while the offer is made ends it.
    std::lock_guard lock(mutex_);
    // From here a stop or another create_offer swaps session_ away, which the check at the end of
    // this method detects.
    session_ = session;
  }
  // Clears session_ only while it still points at this session, so a newer one is not dropped,
  // then prefers the error the bus handler recorded, with its stage, over the fallback text.
  auto pipeline_error = [&](const char* fallback_stage, const std::string& fallback) -> Error {
    {
      std::lock_guard lock(mutex_);
      if (session_ == session) session_.reset();
    }
    std::lock_guard lock(session->mutex);
    // on_bus sets error_stage together with error, so it holds a value whenever error does.
    if (session->error) return fail(session->error_stage->c_str(), *session->error);
    return fail(fallback_stage, fallback);
  };
  if (gst_element_set_state(session->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    return pipeline_error("capture:failed", "The window capture could not start");
  {
    std::unique_lock lock(session->mutex);
    // Waits up to kFirstFrameWait for the capture probe to see a buffer or for the bus to record
    // an error; a timeout leaves captured false and is reported as no frame.
    session->changed.wait_for(lock, kFirstFrameWait, [&] { return session->captured || session->error; });
    if (!session->captured || session->error) {
      // Unlocked first because pipeline_error locks session->mutex again.
      lock.unlock();
      return pipeline_error("capture:failed", "No frame of the application window was captured");
    }
  }
  emit_status(events, id, "capture:started", "Capturing the application window", std::nullopt);

  auto offer = make_offer(session->webrtc);
  if (!offer.ok()) return pipeline_error("webrtc:create-offer", offer.error().message());
  // The description's type is "offer"; its candidates are filled in below.
  NativeOffer answer{{"offer", offer->sdp}, {}};
  {
    std::unique_lock lock(session->mutex);
    // Stored before the hand-over so mid_of can name later candidates; candidates gathered before
    // this point have no sdp_mid, since mids was still empty.
    session->mids = offer->mids;
    // Waits up to kGatherWait for gathering to complete; after a timeout the offer goes out with
    // what was gathered, and the rest follow as events.
    session->changed.wait_for(lock, kGatherWait, [&] { return session->gathering_done; });
    // From here on candidates and failures go out as they come.
    session->handed_over = true;
    // Done under the same lock that on_ice_candidate checks handed_over under, so each candidate
    // ends up either in this list or in an event, exactly once.
    answer.candidates = std::move(session->gathered);
    // A moved-from vector is valid but unspecified, so it is cleared explicitly.
    session->gathered.clear();
  }
  {
    std::lock_guard lock(mutex_);
    // A stop or a newer offer while this one was made swapped session_ away, so the offer is
    // refused although the pipeline was built.
    if (session_ != session) return fail("capture:failed", "The support session was stopped while its offer was made");
  }
  return answer;
}

Result<Unit> GStreamerEngine::set_answer(const NativeSessionDescription& description, NativeSupportState&,
                                         EventHub& events) {
  auto session = current();
  if (!session) return Error(kNoSessionText);
  if (description.type != "answer")
    return Error("The agent's description is not an answer: its type is \"" + description.type + "\"");
  GstSDPMessage* sdp = nullptr;
  if (gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp) != GST_SDP_OK || !sdp)
    return Error("The agent's answer is not a session description");
  // The WebRTC description takes ownership of sdp, so freeing answer below frees the message too.
  GstWebRTCSessionDescription* answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  GstPromise* promise = gst_promise_new();
  g_signal_emit_by_name(session->webrtc, "set-remote-description", answer, promise);
  auto applied = await_promise(promise, "The agent's answer could not be applied");
  gst_promise_unref(promise);
  gst_webrtc_session_description_free(answer);
  if (!applied.ok()) return applied.error();
  emit_status(events, session->id, "webrtc:answer-applied", "Applied the agent's answer", std::nullopt);
  return Unit{};
}

Result<Unit> GStreamerEngine::add_ice_candidate(const NativeIceCandidate& candidate, NativeSupportState&,
                                                EventHub& events) {
  auto session = current();
  if (!session) return Error(kNoSessionText);
  // Accepts the line with or without an "a=" prefix; webrtcbin is always given it without.
  std::string_view line = candidate.candidate;
  if (line.starts_with("a=")) line.remove_prefix(2);
  if (line.empty()) return Unit{};  // the end of the agent's candidates
  if (!line.starts_with("candidate:"))
    return Error("The agent's ICE candidate is not a candidate line: \"" + candidate.candidate + "\"");
  guint mline = 0;
  if (candidate.sdp_m_line_index) {
    mline = *candidate.sdp_m_line_index;
  } else if (candidate.sdp_mid) {
    std::lock_guard lock(session->mutex);
    for (guint i = 0; i < session->mids.size(); ++i)
      if (session->mids[i] == *candidate.sdp_mid) mline = i;
  }
  // The string copy gives webrtcbin a NUL-terminated buffer, which the string_view cannot promise.
  g_signal_emit_by_name(session->webrtc, "add-ice-candidate", mline, std::string(line).c_str());
  emit_status(events, session->id, "webrtc:candidate-added", "Added the agent's ICE candidate", std::nullopt);
  return Unit{};
}

// Requests one frame from the capture probe and waits up to kFrameWait for it; the probe converts
// the next buffer and stores the result in session->frame.
Result<std::string> GStreamerEngine::save_next_frame(NativeSupportState&) {
  auto session = current();
  if (!session) return Error(kNoSessionText);
  std::optional<Result<RgbFrame>> frame;
  {
    std::unique_lock lock(session->mutex);
    // Discards a frame a probe stored after an earlier request had timed out, so only a buffer
    // seen after this call counts.
    session->frame.reset();
    session->frame_wanted = true;
    session->changed.wait_for(lock, kFrameWait, [&] { return session->frame.has_value(); });
    // swap moves the result out and leaves session->frame empty; clearing frame_wanted stops a
    // buffer that arrives after a timeout from being converted.
    frame.swap(session->frame);
    session->frame_wanted = false;
  }
  if (!frame) return Error("No frame of the application window was captured");
  if (!frame->ok()) return frame->error();
  // One file per call, named by now_ms(), under the data directory; the folder is created on
  // demand.
  const std::string folder = setup_.data_dir + "/support-frames";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return Error("Cannot create " + folder + ": " + error.message());
  const std::string path = folder + "/frame-" + std::to_string(now_ms()) + ".png";
  auto written = write_frame_png(frame->value(), path);
  if (!written.ok()) return written.error();
  return path;
}

// Takes the session out under the lock and lets it go outside it; copies held through current()
// keep it alive until their command finishes. The state's session id is cleared even when nothing
// was streaming.
Result<Unit> GStreamerEngine::stop(NativeSupportState& state) {
  std::shared_ptr<Session> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(session_);
  }
  ended.reset();  // the last owner tears the pipeline down
  return set_session(state, std::nullopt);
}

}  // namespace vantle::gst
