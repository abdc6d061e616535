#include "core/upload/progress_throttle.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

TEST(ProgressThrottle, reports_changes_at_most_once_per_interval) {
  using namespace std::chrono_literals;
  struct Step {
    std::chrono::milliseconds at;
    int progress;
    bool due;
  };
  const Step steps[] = {
      {0ms, 0, true},      // the first report is always due
      {10ms, 5, false},    // too soon
      {99ms, 9, false},    // still too soon
      {100ms, 9, true},    // one interval after the last report
      {250ms, 9, false},   // unchanged since it was reported
      {260ms, 12, true},   // changed, and long enough after
      {300ms, 20, false},  // too soon after that
      {1000ms, 20, true},
  };
  ProgressThrottle<int> throttle(100ms);
  const auto start = ProgressThrottle<int>::Clock::time_point{};
  for (const auto& step : steps)
    EXPECT_EQ(throttle.due(step.progress, start + step.at), step.due) << step.at.count() << " ms";
}

}  // namespace
}  // namespace vantle
