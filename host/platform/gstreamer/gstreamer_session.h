// One streaming session of the GStreamer engine: its pipeline, what its
// callbacks have seen, and its teardown. Internal to gstreamer_engine.cc.
#pragma once

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/bridge/events.h"
#include "core/native_support/native_support.h"
#include "core/native_support/streaming_frame.h"
#include "platform/gstreamer/gstreamer_engine.h"

namespace vantle::gst {

struct GStreamerEngine::Session {
  // Builds the pipeline for window `xid` (not yet playing) and connects the
  // callbacks. On failure the text says why.
  static Result<std::shared_ptr<Session>> create(std::string id, std::uint64_t xid, bool loopback_ice,
                                                 EventHub& events);
  Session(std::string id, EventHub& events) : id(std::move(id)), events(events) {}
  // Stops the pipeline (its threads end) and disconnects every callback.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The mid of media line `index`, if the offer has one.
  std::optional<std::string> mid_of(std::uint32_t index);

  const std::string id;
  EventHub& events;
  GstElement* pipeline = nullptr;  // owned
  GstElement* webrtc = nullptr;    // owned reference
  GstPad* capture_pad = nullptr;   // owned reference
  gulong probe = 0;

  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex:
  std::vector<std::string> mids;
  std::vector<NativeIceCandidate> gathered;  // until the offer is handed over
  bool handed_over = false;                  // later candidates and failures are emitted as found
  bool gathering_done = false;
  bool captured = false;  // a first frame came
  bool frame_wanted = false;
  std::optional<Result<RgbFrame>> frame;
  std::optional<std::string> error;  // the first pipeline error
  std::optional<std::string> error_stage;
};

}  // namespace vantle::gst
