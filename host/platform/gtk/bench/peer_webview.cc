// Benchmark peer: the bare minimum GTK + WebKitGTK program, one window with a
// web view, traced like the application. With no argument it loads an empty
// page; given a folder, it serves that folder's files under its own scheme
// (as the application serves its packaged page) and loads its index.html.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/startup_trace.h"

namespace {

// Picks the MIME type from the path's suffix alone, so "/app.js" gives text/javascript; any other
// suffix, or none, gives application/octet-stream.
const char* content_type(const std::string& path) {
  auto ends = [&](const char* suffix) {
    const std::string s(suffix);
    // The size check keeps the compare offset from going below zero when the path is shorter than
    // the suffix.
    return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
  };
  if (ends(".html")) return "text/html";
  if (ends(".css")) return "text/css";
  if (ends(".js")) return "text/javascript";
  if (ends(".woff2")) return "font/woff2";
  if (ends(".png")) return "image/png";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer folder) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  // A path containing ".." anywhere is answered with a not-found error and its file is never read.
  if (path.find("..") != std::string::npos) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The request path begins with a slash, so folder "/tmp/site" and path "/index.html" join to
  // "/tmp/site/index.html".
  const std::string file = std::string(static_cast<const char*>(folder)) + path;
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  // A failed read hands GLib's own error to the page and then frees it here.
  if (!g_file_get_contents(file.c_str(), &contents, &length, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The stream takes the buffer and releases it with g_free when it is done, so `contents` is not
  // freed here.
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), content_type(path));
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const char* folder = argc > 1 ? argv[1] : nullptr;
  WebKitWebContext* context = webkit_web_context_get_default();
  // The scheme is registered only when a folder is given; the folder string comes from argv, which
  // lives as long as the program, so no destroy callback is passed.
  if (folder) webkit_web_context_register_uri_scheme(context, "peer", serve, const_cast<char*>(folder), nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  vantle::gtk::trace_screen_ready(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1300, 820);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  vantle::gtk::trace_first_paint(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Only the path of this URI reaches `serve`, so the host name "page" plays no part in finding
  // the file.
  if (folder)
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "peer://page/index.html");
  else
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<!doctype html><html><body></body></html>", nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
