// At most one modal panel per window.
//
// A panel (the file dialog, the save panel) runs while the page keeps
// working, and the save panel even runs a nested event loop on the main
// thread, so a second panel could otherwise open over the first and the
// command that opened the first would answer after the second. Commands that
// open a panel take the window's slot first and are refused at once while it
// is taken; every other command keeps working.
#pragma once

#include <atomic>

namespace vantle {

inline constexpr const char* kAnotherDialogOpen = "Another dialog is already open";

// Thread-safe.
class SingleFlight {
 public:
  // Takes the slot; false when it is already taken (nothing changes then).
  bool try_enter() {
    bool expected = false;
    return busy_.compare_exchange_strong(expected, true);
  }
  // REQUIRES: the caller holds the slot (its try_enter answered true).
  void leave() { busy_.store(false); }
  bool busy() const { return busy_.load(); }

 private:
  std::atomic<bool> busy_{false};
};

}  // namespace vantle
