// Closing window `main` asks the page first. Every close (the interface's
// "Close" control, the window manager's close, Alt+F4) arrives as the
// window's delete event; the guard holds it and asks the page whether its
// `beforeunload` listeners want to stay. When they do, the guard puts the
// host's own question "Leave Vantle?" to the user; the same question answers
// WebKit's before-unload confirmation of a reload or any other navigation the
// page's guard holds up. The decision is core/window/close_decision.h.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>

#include "core/window/close_decision.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

inline constexpr const char* kLeaveTitle = "Leave Vantle?";
inline constexpr const char* kLeaveText = "An upload is still running. Leaving stops it.";

class CloseGuard {
 public:
  // Main thread. Connects to the window's delete event and the view's close
  // and script dialogs until the guard or they go.
  CloseGuard(GtkWindow* window, WebKitWebView* view);
  ~CloseGuard();
  CloseGuard(const CloseGuard&) = delete;
  CloseGuard& operator=(const CloseGuard&) = delete;

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept;
  static void on_view_close(WebKitWebView*, gpointer self) noexcept;
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) noexcept;
  static void on_response(GtkDialog* question, gint response, gpointer self) noexcept;
  static gboolean on_timeout(gpointer self) noexcept;
  struct Answer {
    CloseGuard* guard;
    guint64 serial;
  };
  static void on_page_answer(GObject* source, GAsyncResult* result, gpointer answer) noexcept;

  // Asks the page, unless a request is under way.
  void request_close();
  // Acts on decide_close for the request under way.
  void step(PageReply reply, LeaveChoice choice);
  void ask();
  void end_request();
  void close_now();

  GtkWindow* window_;
  WebKitWebView* view_;
  bool requested_ = false;                                // a close request is under way
  PageReply reply_ = PageReply::kNone;                    // the page's answer to it
  bool closing_ = false;                                  // the window is being destroyed
  gint64 asked_at_ = 0;                                   // monotonic microseconds when the page was asked
  guint timeout_ = 0;                                     // the request's time limit, while it runs
  guint64 serial_ = 0;                                    // numbers the requests, so a late answer is dropped
  GObjectPtr<GCancellable> cancel_{g_cancellable_new()};  // the page's answers, when the guard goes
  GtkWidget* question_ = nullptr;                         // the question while it is shown
  WebKitScriptDialog* confirmation_ = nullptr;            // WebKit's, held while the question is shown
};

}  // namespace vantle::gtk
