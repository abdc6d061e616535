#include "platform/gtk/scheme.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/web/assets.h"
#include "core/web/origin_policy.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

namespace {

const char* reason_for(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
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

void respond_text(WebKitURISchemeRequest* request, int status, const std::string& text) {
  respond(request, status, "text/plain; charset=utf-8", {text.begin(), text.end()});
}

struct Stores {
  ByteStore* bytes;
  ByteHandles* handles;
};

// Whether an upload comes from the app's own page: the web view shows the
// app's page, and the request names the app's page as where it comes from.
// The web view leaves out the Origin header on the app page's own requests
// but sends its Referer; a document of another origin (a frame inside the
// page) sends its own origin or address, or neither. Pages cannot set either
// header.
bool from_app_page(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return false;
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  if (origin && std::string_view(origin) != kAppPageOrigin) return false;
  const char* referer = soup_message_headers_get_one(headers, "Referer");
  if (!origin && !(referer && is_app_page(referer, false))) return false;
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  const char* page = view ? webkit_web_view_get_uri(view) : nullptr;
  return page && is_app_page(page, false);
}

// An upload being read: the request (kept alive until answered), its body
// and the bytes so far.
struct Upload {
  GObjectPtr<WebKitURISchemeRequest> request;
  GObjectPtr<GInputStream> body;
  ByteHandles* handles;
  std::vector<std::uint8_t> bytes;
};

constexpr gsize kUploadPiece = gsize{256} << 10;

void read_upload_piece(std::unique_ptr<Upload> upload);

void on_upload_piece(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Upload> upload(static_cast<Upload*>(data));
  try {
    GError* error = nullptr;
    GBytes* piece = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
    if (!piece) {
      std::string text = error ? error->message : "the body could not be read";
      if (error) g_error_free(error);
      return respond_text(upload->request.get(), 400, text);
    }
    gsize size = 0;
    const auto* data_in = static_cast<const std::uint8_t*>(g_bytes_get_data(piece, &size));
    if (size == 0) {
      g_bytes_unref(piece);
      auto handle = upload->handles->put(std::move(upload->bytes));
      if (!handle.ok()) return respond_text(upload->request.get(), 413, handle.error().message());
      return respond_text(upload->request.get(), 200, handle.value());
    }
    if (upload->bytes.size() + size > upload->handles->limits().max_size) {
      g_bytes_unref(piece);
      return respond_text(upload->request.get(), 413, "too large");
    }
    upload->bytes.insert(upload->bytes.end(), data_in, data_in + size);
    g_bytes_unref(piece);
    read_upload_piece(std::move(upload));
  } catch (...) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the upload could not be taken");
    webkit_uri_scheme_request_finish_error(upload->request.get(), error);
    g_error_free(error);
  }
}

void read_upload_piece(std::unique_ptr<Upload> upload) {
  GInputStream* body = upload->body.get();
  // The callback owns the upload from here.
  g_input_stream_read_bytes_async(body, kUploadPiece, G_PRIORITY_DEFAULT, nullptr, on_upload_piece, upload.release());
}

// POST vantle://app/__bytes/ with the bytes as the body: keeps them and
// answers their handle as text (byte_handles.h). Refused for other methods,
// other pages, and bodies over the store's size limit. Nothing is ever served
// back from this address. The body is read without blocking the main thread.
void take_upload(WebKitURISchemeRequest* request, ByteHandles& handles) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::string_view(method) != "POST") return respond_text(request, 405, "only POST");
  // Checked before the body is touched: this web view (2.50) crashes in
  // get_http_body on a Blob body, which the app's page never sends (it sends
  // the blob's bytes); other pages must not reach it.
  if (!from_app_page(request)) return respond_text(request, 403, "not allowed from this page");
  GObjectPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  if (!body) {
    auto handle = handles.put({});
    if (!handle.ok()) return respond_text(request, 413, handle.error().message());
    return respond_text(request, 200, handle.value());
  }
  auto upload = std::make_unique<Upload>();
  upload->request.reset(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)));
  upload->body = std::move(body);
  upload->handles = &handles;
  read_upload_piece(std::move(upload));
}

void handle(WebKitURISchemeRequest* request, gpointer data) noexcept {
  try {
    auto& stores = *static_cast<Stores*>(data);
    auto& byte_store = *stores.bytes;
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string path = raw_path ? raw_path : "/";
    const std::string prefix = std::string(kAppOrigin) + "/";
    if (!uri || std::strncmp(uri, prefix.c_str(), prefix.size()) != 0) {
      std::string text = "not found";
      respond(request, 404, "text/plain; charset=utf-8", {text.begin(), text.end()});
      return;
    }
    if (path == kUploadPath && stores.handles) {
      take_upload(request, *stores.handles);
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

void register_app_scheme(WebKitWebContext* context, ByteStore& bytes, ByteHandles* handles) {
  webkit_web_context_register_uri_scheme(context, kScheme, handle, new Stores{&bytes, handles},
                                         [](gpointer data) { delete static_cast<Stores*>(data); });
  // Secure, never local: as a local scheme the page's own module fails CORS.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), kScheme);
}

}  // namespace vantle::gtk
