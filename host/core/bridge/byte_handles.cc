/*
 * Holds byte vectors under random handles until one take claims them or they sit unclaimed past
 * limits_.unclaimed. The mutex guards the map and total_, which always equals the summed size of
 * the held vectors. put and take first drop stale entries, then check or change the map, so expiry
 * happens only when one of them is called.
 */
#include "core/bridge/byte_handles.h"

#include "core/bridge/byte_store.h"

namespace vantle {

// Caller holds mutex_; an entry older than the unclaimed limit is removed and its size taken off
// total_.
void ByteHandles::expire(std::chrono::steady_clock::time_point now) {
  for (auto it = held_.begin(); it != held_.end();) {
    if (now - it->second.put_at > limits_.unclaimed) {
      total_ -= it->second.bytes.size();
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
}

Result<std::string> ByteHandles::put(std::vector<std::uint8_t> bytes) {
  // The size check needs no lock; a vector exactly max_size long is accepted.
  if (bytes.size() > limits_.max_size)
    return Error("the bytes are larger than " + std::to_string(limits_.max_size) + " bytes");
  const auto now = now_();
  std::lock_guard lock(mutex_);
  // Expiring first frees room, so stale entries do not count against the limits below.
  expire(now);
  if (held_.size() >= limits_.max_count) return Error("too many bytes are waiting for a command");
  // Refused when the new vector would push the total past max_total: with a total of 90, a max of
  // 100 and 20 new bytes, 110 exceeds it.
  if (total_ + bytes.size() > limits_.max_total) return Error("too many bytes are waiting for a command");
  std::string handle = random_token();
  total_ += bytes.size();
  held_[handle] = Held{std::move(bytes), now};
  return handle;
}

Result<std::vector<std::uint8_t>> ByteHandles::take(const std::string& handle) {
  const auto now = now_();
  std::lock_guard lock(mutex_);
  expire(now);
  auto it = held_.find(handle);
  if (it == held_.end()) return Error("unknown bytes handle");
  // Taking removes the entry, so the same handle cannot be claimed twice.
  std::vector<std::uint8_t> bytes = std::move(it->second.bytes);
  total_ -= bytes.size();
  held_.erase(it);
  return bytes;
}

// Releasing an unknown or expired handle does nothing, and release does not expire other entries.
void ByteHandles::release(const std::string& handle) {
  std::lock_guard lock(mutex_);
  auto it = held_.find(handle);
  if (it == held_.end()) return;
  total_ -= it->second.bytes.size();
  held_.erase(it);
}

// The count can include entries past their limit until the next put or take expires them.
std::size_t ByteHandles::count() const {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace vantle
