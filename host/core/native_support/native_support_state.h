// State shared by the native-support commands: the current support session,
// if any. Created empty at start-up; reachable from every command; safe to use
// from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/base/result.h"

namespace vantle {

class NativeSupportState {
 public:
  static constexpr const char* kLockedText = "Native support state is locked";

  std::optional<std::string> session_id() const {
    std::lock_guard lock(mutex_);
    return session_id_;
  }

  // Replaces the stored session id. Fails with kLockedText, changing nothing,
  // once the state is poisoned.
  Result<Unit> set_session_id(std::optional<std::string> id) {
    return update([&](std::optional<std::string>& stored) { stored = std::move(id); });
  }

  // Runs `change` on the stored id while holding the lock. If `change` throws,
  // the state counts as poisoned (its id may be half-changed): the exception
  // goes on, and every later change fails with kLockedText.
  template <typename Change>
  Result<Unit> update(Change&& change) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return Error(kLockedText);
    try {
      change(session_id_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return Unit{};
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  std::optional<std::string> session_id_;
};

}  // namespace vantle
