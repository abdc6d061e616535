#include "platform/gtk/drop.h"

#include <glib/gstdio.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

namespace {

struct DropWatch {
  WebView* view;
  ChosenFiles* chosen;
};

void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                  gpointer user_data) noexcept {
  try {
    auto* watch = static_cast<DropWatch*>(user_data);
    gchar** uris = gtk_selection_data_get_uris(data);
    if (!uris) return;
    std::vector<std::string> paths;
    for (gchar** uri = uris; *uri; ++uri) {
      GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
      // Paths that are not UTF-8 cannot be named to the page; skip them.
      if (path && g_utf8_validate(path.get(), -1, nullptr)) paths.emplace_back(path.get());
    }
    g_strfreev(uris);
    // Arrays cannot be passed as call arguments; the paths travel as JSON
    // text, with the size of each regular file (null for anything else), so
    // that the page can plan its reads without asking.
    nlohmann::json list = nlohmann::json::array();
    nlohmann::json sizes = nlohmann::json::array();
    for (const auto& path : paths) {
      watch->chosen->add(path);
      list.push_back(path);
      GStatBuf info;
      if (g_stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        sizes.push_back(static_cast<std::uint64_t>(info.st_size));
      else
        sizes.push_back(nullptr);
    }
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "paths", "s", list.dump().c_str());
    g_variant_dict_insert(&dict, "sizes", "s", sizes.dump().c_str());
    watch->view->call_page(
        "if (window.__VANTLE_HOST__) window.__VANTLE_HOST__.setDroppedPaths(JSON.parse(paths), JSON.parse(sizes));",
        g_variant_dict_end(&dict));
  } catch (...) {
  }
}

}  // namespace

void watch_file_drops(WebView& view, ChosenFiles& chosen) {
  auto* watch = new DropWatch{&view, &chosen};
  g_signal_connect_data(
      view.widget(), "drag-data-received", G_CALLBACK(on_drag_data), watch,
      [](gpointer data, GClosure*) { delete static_cast<DropWatch*>(data); }, GConnectFlags(0));
}

}  // namespace vantle::gtk
