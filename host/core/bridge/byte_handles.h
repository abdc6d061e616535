// Bytes the page uploads ahead of a command that needs them, so that large
// byte arrays (a report's page images) reach the host in binary instead of as
// JSON number lists. The page POSTs each piece to the app scheme and receives
// a handle, a random text, which it then passes among the command's
// arguments; the command takes the bytes out by their handle.
//
// Handles are one-shot: taking or releasing one forgets it. The bytes are
// never served back. The store is bounded: one piece at most `max_size`
// bytes, at most `max_count` pieces and `max_total` bytes held at once, and a
// piece nobody takes within `unclaimed` is dropped (a page that failed half
// way through its uploads leaves nothing behind for long). Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace vantle {

struct ByteHandleLimits {
  std::size_t max_size = std::size_t{32} << 20;
  std::size_t max_count = 1000;
  std::size_t max_total = std::size_t{512} << 20;
  std::chrono::steady_clock::duration unclaimed = std::chrono::minutes(10);
};

class ByteHandles {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Limits = ByteHandleLimits;

  explicit ByteHandles(Limits limits = {}, Clock now = std::chrono::steady_clock::now)
      : limits_(limits), now_(std::move(now)) {}

  // Keeps `bytes` and answers their handle. Fails, keeping nothing, when the
  // piece is larger than `max_size` or would pass `max_count` or `max_total`.
  Result<std::string> put(std::vector<std::uint8_t> bytes);

  // The bytes kept under `handle`, forgotten from then on. Fails with
  // "unknown bytes handle" when the handle was never given, was already
  // taken or released, or expired.
  Result<std::vector<std::uint8_t>> take(const std::string& handle);

  // Forgets `handle` and drops its bytes, if it is still held.
  void release(const std::string& handle);

  std::size_t count() const;
  const Limits& limits() const { return limits_; }

 private:
  struct Held {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point put_at;
  };
  // Drops pieces older than `unclaimed`. REQUIRES: mutex_ held.
  void expire(std::chrono::steady_clock::time_point now);

  Limits limits_;
  Clock now_;
  mutable std::mutex mutex_;
  std::map<std::string, Held> held_;
  std::size_t total_ = 0;
};

// Releases the handles it is given when it goes, whatever became of the
// call that named them: taking them first is harmless.
class HandleRelease {
 public:
  HandleRelease(ByteHandles* handles, std::vector<std::string> names) : handles_(handles), names_(std::move(names)) {}
  ~HandleRelease() {
    if (!handles_) return;
    for (const auto& name : names_) handles_->release(name);
  }
  HandleRelease(const HandleRelease&) = delete;
  HandleRelease& operator=(const HandleRelease&) = delete;

 private:
  ByteHandles* handles_;
  std::vector<std::string> names_;
};

}  // namespace vantle
