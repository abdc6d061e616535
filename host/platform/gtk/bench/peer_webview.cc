// Benchmark peer: the bare minimum GTK + WebKitGTK program, one window with a
// web view loading an empty page, traced like the application.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gtk/startup_trace.h"

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1300, 820);
  GtkWidget* view = webkit_web_view_new();
  vantle::gtk::trace_first_paint(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
