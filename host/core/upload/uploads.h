// The uploads of a run, stopped all at once when the program ends: the
// transfer pool waits for its running tasks, and an upload must not keep a
// closed program alive for as long as the rest of its file takes.
#pragma once

#include <atomic>

namespace vantle {

class Uploads {
 public:
  // Any thread. Uploads in progress end within about a second with the
  // error "the upload was stopped"; later ones fail at once.
  void stop_all() { stopped_.store(true); }
  bool stopped() const { return stopped_.load(); }

 private:
  std::atomic<bool> stopped_{false};
};

}  // namespace vantle
