#include "platform/gtk/scheme.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/web/assets.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

namespace {

const char* reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 404:
      return "Not Found";
    default:
      return "Internal Server Error";
  }
}

void respond(WebKitURISchemeRequest* request, int status, const std::string& content_type,
             std::vector<std::uint8_t> body) {
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  gint64 size = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), reason_for(status));
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void handle(WebKitURISchemeRequest* request, gpointer data) noexcept {
  try {
    auto& byte_store = *static_cast<ByteStore*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string path = raw_path ? raw_path : "/";
    const std::string prefix = std::string(kAppOrigin) + "/";
    if (!uri || std::strncmp(uri, prefix.c_str(), prefix.size()) != 0) {
      std::string text = "not found";
      respond(request, 404, "text/plain; charset=utf-8", {text.begin(), text.end()});
      return;
    }
    if (path.rfind(ByteStore::kPathPrefix, 0) == 0) {
      auto bytes = byte_store.take(path);
      if (!bytes) {
        std::string text = "not found";
        respond(request, 404, "text/plain; charset=utf-8", {text.begin(), text.end()});
        return;
      }
      respond(request, 200, "application/octet-stream", std::move(*bytes));
      return;
    }
    assets::Served served = assets::serve(assets::embedded_table(), path);
    respond(request, served.status, served.content_type, std::move(served.body));
  } catch (...) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the app scheme could not answer");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

}  // namespace

void register_app_scheme(WebKitWebContext* context, ByteStore& bytes) {
  webkit_web_context_register_uri_scheme(context, kScheme, handle, &bytes, nullptr);
  // Secure, never local: as a local scheme the page's own module fails CORS.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kScheme);
}

}  // namespace vantle::gtk
