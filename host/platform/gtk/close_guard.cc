#include "platform/gtk/close_guard.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace vantle::gtk {

CloseGuard::CloseGuard(GtkWindow* window, WebKitWebView* view) : window_(window), view_(view) {
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  // Either may be finalized first; the destructor disconnects only what is left.
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

CloseGuard::~CloseGuard() {
  g_cancellable_cancel(cancel_.get());
  if (timeout_) g_source_remove(timeout_);
  if (question_) gtk_widget_destroy(question_);
  if (confirmation_) webkit_script_dialog_close(confirmation_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
}

gboolean CloseGuard::on_delete(GtkWidget*, GdkEvent*, gpointer self) noexcept {
  try {
    auto* guard = static_cast<CloseGuard*>(self);
    if (guard->closing_) return FALSE;
    guard->request_close();
  } catch (...) {
  }
  return TRUE;
}

void CloseGuard::request_close() {
  if (question_) {
    gtk_window_present(GTK_WINDOW(question_));
    return;
  }
  if (requested_) return;
  requested_ = true;
  reply_ = PageReply::kNone;
  asked_at_ = g_get_monotonic_time();
  const auto limit = static_cast<guint>(kPageAnswerTimeout.count());
  timeout_ = g_timeout_add(limit, on_timeout, this);
  // The page's own `beforeunload` listeners answer (bridge.js). WebKit's
  // try-close would ask them too, but holds the question back from a page the
  // user has not clicked since it loaded, and a page whose upload runs must
  // be asked whatever the user did last.
  const guint64 serial = ++serial_;
  webkit_web_view_call_async_javascript_function(
      view_, "return window.__VANTLE_HOST__ ? window.__VANTLE_HOST__.asksToStay() : false;", -1, nullptr, nullptr,
      nullptr, cancel_.get(), on_page_answer, new Answer{this, serial});
}

void CloseGuard::on_page_answer(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  GError* raw = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw);
  GErrorPtr error(raw);
  const bool stay = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value) g_object_unref(value);
  // Cancelled: the guard is gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  try {
    CloseGuard* guard = answer->guard;
    if (!guard->requested_ || answer->serial != guard->serial_) return;
    // A page that cannot answer (no bridge, a script error) holds nothing.
    if (error) std::fprintf(stderr, "vantle: the page could not be asked before closing: %s\n", error->message);
    guard->reply_ = stay ? PageReply::kAsksToStay : PageReply::kMayClose;
    // While a navigation's question is open, the close waits for its answer.
    if (!guard->question_) guard->step(guard->reply_, LeaveChoice::kNone);
  } catch (...) {
  }
}

gboolean CloseGuard::on_timeout(gpointer self) noexcept {
  auto* guard = static_cast<CloseGuard*>(self);
  guard->timeout_ = 0;
  try {
    if (guard->requested_) guard->step(guard->reply_, LeaveChoice::kNone);
  } catch (...) {
  }
  return G_SOURCE_REMOVE;
}

void CloseGuard::on_view_close(WebKitWebView*, gpointer self) noexcept {
  try {
    // Also an ending WebDriver session closing the view: no request is under way then.
    static_cast<CloseGuard*>(self)->close_now();
  } catch (...) {
  }
}

gboolean CloseGuard::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) noexcept {
  try {
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
    auto* guard = static_cast<CloseGuard*>(self);
    if (guard->question_) {
      // One question at a time; a second confirmation stays on the page.
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      return TRUE;
    }
    guard->ask();  // a reload or another navigation the page's guard holds up
    // Held until the user answers; WebKit waits for it.
    guard->confirmation_ = webkit_script_dialog_ref(dialog);
  } catch (...) {
    webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  }
  return TRUE;
}

void CloseGuard::ask() {
  GtkWidget* question = gtk_dialog_new_with_buttons(kLeaveTitle, window_,
                                                    GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                                    "Stay", GTK_RESPONSE_CANCEL, "Leave", GTK_RESPONSE_ACCEPT, nullptr);
  GtkWidget* text = gtk_label_new(kLeaveText);
  g_object_set(text, "margin", 18, nullptr);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(question))), text);
  // "Stay" is the default: Return answers it, and Escape (the dialog's close) does too.
  gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL);
  gtk_window_set_resizable(GTK_WINDOW(question), FALSE);
  g_signal_connect(question, "response", G_CALLBACK(on_response), this);
  // Destroyed with the window too (an ending WebDriver session closes it).
  g_signal_connect(question, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer self) noexcept {
                     auto* guard = static_cast<CloseGuard*>(self);
                     if (guard->question_ == widget) guard->question_ = nullptr;
                   }),
                   this);
  gtk_widget_show_all(question);
  gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(question), GTK_RESPONSE_CANCEL));
  gtk_window_present(GTK_WINDOW(question));
  question_ = question;
}

void CloseGuard::on_response(GtkDialog* question, gint response, gpointer self) noexcept {
  auto* guard = static_cast<CloseGuard*>(self);
  try {
    const LeaveChoice choice = response == GTK_RESPONSE_ACCEPT ? LeaveChoice::kLeave : LeaveChoice::kStay;
    guard->question_ = nullptr;
    gtk_widget_destroy(GTK_WIDGET(question));
    // WebKit goes on with the navigation it held up (a reload), or stays.
    if (WebKitScriptDialog* confirmation = std::exchange(guard->confirmation_, nullptr)) {
      webkit_script_dialog_confirm_set_confirmed(confirmation, choice == LeaveChoice::kLeave);
      webkit_script_dialog_close(confirmation);
      // A close asked meanwhile goes on from the page's answer.
      if (guard->requested_) guard->step(guard->reply_, LeaveChoice::kNone);
    } else if (guard->requested_) {
      guard->step(guard->reply_, choice);
    }
  } catch (...) {
  }
}

void CloseGuard::step(PageReply reply, LeaveChoice choice) {
  const auto waited = std::chrono::milliseconds((g_get_monotonic_time() - asked_at_) / 1000);
  switch (decide_close(reply, choice, waited)) {
    case CloseStep::kWait:
      break;
    case CloseStep::kAskUser:
      if (!question_) ask();
      break;
    case CloseStep::kClose:
      // A page that never answered is not waited for.
      if (reply == PageReply::kNone) std::fprintf(stderr, "vantle: the page did not answer in time; closing\n");
      close_now();
      break;
    case CloseStep::kKeepOpen:
      end_request();
      break;
  }
}

void CloseGuard::end_request() {
  requested_ = false;
  if (timeout_) g_source_remove(std::exchange(timeout_, 0));
}

void CloseGuard::close_now() {
  if (closing_) return;
  closing_ = true;
  end_request();
  // The delete event lets this one through; the window's "destroy" ends the application.
  gtk_window_close(window_);
}

}  // namespace vantle::gtk
