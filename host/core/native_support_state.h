// State shared by the native-support commands: the current support session,
// if any. Created empty at start-up; reachable from every command.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace vantle {

class NativeSupportState {
 public:
  std::optional<std::string> session_id() const {
    std::lock_guard lock(mutex_);
    return session_id_;
  }
  void set_session_id(std::optional<std::string> id) {
    std::lock_guard lock(mutex_);
    session_id_ = std::move(id);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> session_id_;
};

}  // namespace vantle
