/*
 * Prints start-up trace lines to stdout when VANTLE_TRACE_STARTUP is set: the web view's
 * load-state changes, the first paint after the first page finishes loading, and a screen-ready
 * message sent by the page. Each handler disconnects itself after its last line, so each trace
 * covers the first page only. Every line is flushed at once, so a reader of the pipe sees it as it
 * happens.
 */
#include "platform/gtk/startup_trace.h"

#include <cstdio>
#include <cstdlib>

namespace vantle::gtk {

namespace {

void after_paint(GdkFrameClock* clock, gpointer) noexcept {
  std::printf("vantle-trace: first-paint\n");
  std::fflush(stdout);
  g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(after_paint), nullptr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) noexcept {
  // Indexed by the WebKitLoadEvent value, whose four members run from WEBKIT_LOAD_STARTED to
  // WEBKIT_LOAD_FINISHED in this order.
  static const char* const names[] = {"load-started", "load-redirected", "load-committed", "load-finished"};
  std::printf("vantle-trace: %s\n", names[event]);
  std::fflush(stdout);
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(view));
  if (!clock) return;
  g_signal_connect(clock, "after-paint", G_CALLBACK(after_paint), nullptr);
  // The redraw is queued so that after-paint fires for the next frame even when nothing else would
  // repaint.
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

void on_screen_ready(WebKitUserContentManager* content, WebKitJavascriptResult*, gpointer) noexcept {
  std::printf("vantle-trace: screen-ready\n");
  std::fflush(stdout);
  g_signal_handlers_disconnect_by_func(content, reinterpret_cast<gpointer>(on_screen_ready), nullptr);
}

}  // namespace

void trace_screen_ready(WebKitUserContentManager* content) {
  if (!std::getenv("VANTLE_TRACE_STARTUP")) return;
  // If the handler name cannot be registered, no signal is connected and screen-ready is never
  // printed.
  if (!webkit_user_content_manager_register_script_message_handler(content, "vantleStartup")) return;
  g_signal_connect(content, "script-message-received::vantleStartup", G_CALLBACK(on_screen_ready), nullptr);
}

void trace_first_paint(WebKitWebView* view) {
  if (!std::getenv("VANTLE_TRACE_STARTUP")) return;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace vantle::gtk
