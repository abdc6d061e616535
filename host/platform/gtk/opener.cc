/*
 * Opens addresses and folders through GIO's default handlers and reports failures as Error
 * results. `reveal` turns a path into its parent folder's URI and passes that to `open_url`.
 */
#include "platform/gtk/opener.h"

#include <gio/gio.h>

#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

Result<Unit> GioOpener::open_url(const std::string& url) {
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw)) {
    // Owned so the GError is freed. A failure that carries no GError is reported as having no
    // handler.
    GErrorPtr error(raw);
    return Error("cannot open " + url + ": " + (error ? error->message : "no handler"));
  }
  return Unit{};
}

Result<Unit> GioOpener::reveal(const std::string& path) {
  GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
  GObjectPtr<GFile> parent(g_file_get_parent(file.get()));
  if (!parent) return Error("cannot reveal " + path + ": it has no parent folder");
  GCharPtr uri(g_file_get_uri(parent.get()));
  return open_url(uri.get());
}

}  // namespace vantle::gtk
