// Spacing of progress reports: the page hears of a transfer at most once per
// interval, and only when the count has changed since it last heard.
#pragma once

#include <chrono>

namespace vantle {

template <typename Progress>
class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ProgressThrottle(Clock::duration interval) : interval_(interval) {}

  // Whether `progress`, seen at `now`, is to be reported; if so it counts as
  // reported at `now`. The first report is always due.
  bool due(const Progress& progress, Clock::time_point now) {
    if (reported_ && (progress == last_ || now - last_at_ < interval_)) return false;
    reported_ = true;
    last_ = progress;
    last_at_ = now;
    return true;
  }

 private:
  Clock::duration interval_;
  bool reported_ = false;
  Progress last_{};
  Clock::time_point last_at_{};
};

}  // namespace vantle
