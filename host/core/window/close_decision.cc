#include "core/window/close_decision.h"

namespace vantle {

CloseStep decide_close(PageReply reply, LeaveChoice choice, std::chrono::milliseconds waited) {
  switch (reply) {
    case PageReply::kMayClose:
      return CloseStep::kClose;
    case PageReply::kAsksToStay:
      // The page has answered: the time no longer counts, the user decides.
      if (choice == LeaveChoice::kLeave) return CloseStep::kClose;
      if (choice == LeaveChoice::kStay) return CloseStep::kKeepOpen;
      return CloseStep::kAskUser;
    case PageReply::kNone:
      break;
  }
  return waited >= kPageAnswerTimeout ? CloseStep::kClose : CloseStep::kWait;
}

}  // namespace vantle
