/*
 * Tests drive ByteHandles through a clock lambda that reads the fixture's `now`, so a test ages
 * stored pieces by advancing `now` instead of waiting. The cases cover one-shot handles, each of
 * the three limits, release and expiry, and the HandleRelease guard.
 */
#include "core/bridge/byte_handles.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using std::chrono::minutes;
using std::chrono::steady_clock;

class ByteHandlesTest : public ::testing::Test {
 protected:
  ByteHandles store(ByteHandles::Limits limits = {}) {
    // The lambda captures `this`, so the returned store reads the fixture's `now` on every call
    // and must not outlive the fixture.
    return ByteHandles(limits, [this] { return now; });
  }
  steady_clock::time_point now{};
};

TEST_F(ByteHandlesTest, a_handle_answers_its_bytes_once) {
  ByteHandles handles = store();
  auto first = handles.put({1, 2, 3});
  auto second = handles.put({});
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value(), second.value());
  // Handles are 32 characters long, and even an empty piece gets its own handle.
  EXPECT_EQ(first.value().size(), 32u);

  auto taken = handles.take(first.value());
  ASSERT_TRUE(taken.ok());
  EXPECT_EQ(taken.value(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(handles.take(second.value()).value().empty());
  // Taken handles, a handle never given and the empty string all fail in the same way, with the
  // same message.
  for (const std::string& gone : {first.value(), second.value(), std::string("never-given"), std::string()}) {
    auto again = handles.take(gone);
    ASSERT_FALSE(again.ok()) << gone;
    EXPECT_EQ(again.error().message(), "unknown bytes handle");
  }
  EXPECT_EQ(handles.count(), 0u);
}

TEST_F(ByteHandlesTest, the_limits_refuse_and_keep_nothing) {
  // Traced: 11 bytes is over max_size, 10 is held, 7 more would make 17 > 16, 6 makes exactly 16
  // and fits, an empty piece is the third, and a fourth piece is over max_count.
  ByteHandles handles = store({.max_size = 10, .max_count = 3, .max_total = 16});
  EXPECT_FALSE(handles.put(std::vector<std::uint8_t>(11)).ok());
  ASSERT_TRUE(handles.put(std::vector<std::uint8_t>(10)).ok());
  EXPECT_FALSE(handles.put(std::vector<std::uint8_t>(7)).ok()) << "over the total";
  auto six = handles.put(std::vector<std::uint8_t>(6));
  ASSERT_TRUE(six.ok());
  ASSERT_TRUE(handles.put({}).ok());
  EXPECT_FALSE(handles.put({}).ok()) << "over the count";
  EXPECT_EQ(handles.count(), 3u);

  // Taking frees room again.
  ASSERT_TRUE(handles.take(six.value()).ok());
  // After the six is taken, 10 bytes in 2 pieces are held, so another 6 fits again.
  EXPECT_TRUE(handles.put(std::vector<std::uint8_t>(6)).ok());
}

TEST_F(ByteHandlesTest, released_and_unclaimed_bytes_are_dropped) {
  ByteHandles handles = store({.unclaimed = minutes(10)});
  auto released = handles.put({1});
  auto old = handles.put({2});
  ASSERT_TRUE(released.ok() && old.ok());
  handles.release(released.value());
  handles.release(released.value());  // twice is harmless
  EXPECT_FALSE(handles.take(released.value()).ok());

  // `old` was put at 0 and `fresh` at 9 minutes; at 11 minutes `old` has waited more than ten and
  // is gone, while `fresh` has waited only 2.
  now += minutes(9);
  auto fresh = handles.put({3});
  now += minutes(2);
  EXPECT_FALSE(handles.take(old.value()).ok()) << "older than ten minutes";
  EXPECT_TRUE(handles.take(fresh.value()).ok());
}

TEST_F(ByteHandlesTest, a_release_guard_releases_every_handle_it_names) {
  ByteHandles handles = store();
  auto a = handles.put({1});
  auto b = handles.put({2});
  auto kept = handles.put({3});
  {
    // The guard names `a`, which is taken before it goes, and "unknown", which was never given:
    // releasing either does nothing, and `b` is released.
    HandleRelease release(&handles, {a.value(), b.value(), "unknown"});
    ASSERT_TRUE(handles.take(a.value()).ok());
  }
  EXPECT_FALSE(handles.take(b.value()).ok());
  EXPECT_TRUE(handles.take(kept.value()).ok());
}

}  // namespace
}  // namespace vantle
