#include "core/window/close_decision.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

using std::chrono::milliseconds;

struct Case {
  const char* name;
  PageReply reply;
  LeaveChoice choice;
  milliseconds waited;
  CloseStep expected;
};

TEST(DecideClose, follows_the_page_the_user_and_the_time) {
  const Case cases[] = {
      {"no guard: close", PageReply::kMayClose, LeaveChoice::kNone, milliseconds(3), CloseStep::kClose},
      {"guard: ask", PageReply::kAsksToStay, LeaveChoice::kNone, milliseconds(3), CloseStep::kAskUser},
      {"Stay", PageReply::kAsksToStay, LeaveChoice::kStay, milliseconds(800), CloseStep::kKeepOpen},
      {"Leave", PageReply::kAsksToStay, LeaveChoice::kLeave, milliseconds(800), CloseStep::kClose},
      {"no answer yet", PageReply::kNone, LeaveChoice::kNone, milliseconds(4999), CloseStep::kWait},
      {"no answer within 5 s: close", PageReply::kNone, LeaveChoice::kNone, milliseconds(5000), CloseStep::kClose},
      {"a question open past 5 s stays open", PageReply::kAsksToStay, LeaveChoice::kNone, milliseconds(60000),
       CloseStep::kAskUser},
      {"Stay after 5 s keeps the window", PageReply::kAsksToStay, LeaveChoice::kStay, milliseconds(60000),
       CloseStep::kKeepOpen},
  };
  for (const auto& c : cases) EXPECT_EQ(decide_close(c.reply, c.choice, c.waited), c.expected) << c.name;
}

}  // namespace
}  // namespace vantle
