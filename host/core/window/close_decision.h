// Whether the window closes, from what the page answered when asked and how
// long it has been asked.
//
// Closing asks the page first (its `beforeunload`); a page that wants to stay
// (an upload still running) makes the host put its own question to the user.
// A page that does not answer at all (a hung web process) must not hold the
// window open, so after kPageAnswerTimeout the window closes anyway.
#pragma once

#include <chrono>

namespace vantle {

inline constexpr std::chrono::milliseconds kPageAnswerTimeout{5000};

// What the page said to the close request.
enum class PageReply {
  kNone,        // nothing yet
  kMayClose,    // no guard, or its question was answered "leave"
  kAsksToStay,  // its `beforeunload` asks to stay
};

// The user's answer to the host's question "Leave Vantle?".
enum class LeaveChoice { kNone, kStay, kLeave };

enum class CloseStep {
  kWait,      // keep waiting for the page
  kAskUser,   // show the question (or keep showing it)
  kClose,     // close the window
  kKeepOpen,  // the request is over; the window stays
};

// `waited`: the time since the page was asked.
CloseStep decide_close(PageReply reply, LeaveChoice choice, std::chrono::milliseconds waited);

}  // namespace vantle
