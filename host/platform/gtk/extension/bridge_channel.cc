// The channel function through which the app's page reaches the host (see
// bridge_messages.h). Only documents of the app's page get it; the host
// checks the sender again before it reads a request.
#include "platform/gtk/extension/bridge_channel.h"

#include <cstdio>
#include <memory>
#include <string>

#include "core/web/origin_policy.h"
#include "platform/gtk/bridge_messages.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {
namespace {

WebKitWebExtension* g_extension = nullptr;  // lives as long as the web process
bool g_dev_server = false;

// The frame a channel function was made for; owned by the function.
struct ChannelFrame {
  guint64 page_id = 0;
  GObjectPtr<WebKitFrame> frame;
};

// The page's `done` callback while its request is with the host.
struct Waiting {
  GObjectPtr<JSCValue> done;
};

// GVariant text must be UTF-8; anything else is repaired rather than dropped.
std::string valid_utf8(const char* text) {
  if (!text) return {};
  if (g_utf8_validate(text, -1, nullptr)) return text;
  GCharPtr repaired(g_utf8_make_valid(text, -1));
  return repaired.get();
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) noexcept {
  std::unique_ptr<Waiting> waiting(static_cast<Waiting*>(data));
  try {
    GError* raw = nullptr;
    GObjectPtr<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, &raw));
    GErrorPtr error(raw);
    gboolean ok = FALSE;
    const char* text = "the host did not answer";
    GVariant* parameters = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
    if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(kBridgeReplyParameters)))
      g_variant_get(parameters, "(b&s)", &ok, &text);
    JSCContext* context = jsc_value_get_context(waiting->done.get());
    GObjectPtr<JSCValue> returned(
        jsc_value_function_call(waiting->done.get(), G_TYPE_BOOLEAN, ok, G_TYPE_STRING, text, G_TYPE_NONE));
    if (JSCException* exception = jsc_context_get_exception(context)) {
      std::fprintf(stderr, "vantle: the page did not take a command's answer: %s\n",
                   jsc_exception_get_message(exception));
      jsc_context_clear_exception(context);
    }
  } catch (...) {
  }
}

// `__VANTLE_CHANNEL__(request, done)` in the page.
void post(const char* request, JSCValue* done, gpointer data) noexcept {
  try {
    auto* channel = static_cast<ChannelFrame*>(data);
    if (!done || !jsc_value_is_function(done)) return;
    WebKitWebPage* page = webkit_web_extension_get_page(g_extension, channel->page_id);
    if (!page) return;
    const char* uri = webkit_frame_get_uri(channel->frame.get());
    const std::string text = valid_utf8(request);
    WebKitUserMessage* message = webkit_user_message_new(
        kBridgeRequestMessage, g_variant_new(kBridgeRequestParameters, valid_utf8(uri).c_str(),
                                             webkit_frame_is_main_frame(channel->frame.get()), text.c_str()));
    auto* waiting = new Waiting{GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(done)))};
    // Sending consumes the floating message.
    webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, waiting);
  } catch (...) {
  }
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) noexcept {
  try {
    if (world != webkit_script_world_get_default() || !is_app_frame(frame)) return;
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    if (!context) return;
    auto* channel =
        new ChannelFrame{webkit_web_page_get_id(page), GObjectPtr<WebKitFrame>(WEBKIT_FRAME(g_object_ref(frame)))};
    GObjectPtr<JSCValue> function(jsc_value_new_function(
        context.get(), kBridgeChannelName, G_CALLBACK(post), channel,
        [](gpointer data) { delete static_cast<ChannelFrame*>(data); }, G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE));
    jsc_context_set_value(context.get(), kBridgeChannelName, function.get());
  } catch (...) {
  }
}

}  // namespace

void install_bridge_channel(WebKitWebExtension* extension, bool dev_server) {
  g_extension = extension;
  g_dev_server = dev_server;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}

bool is_app_frame(WebKitFrame* frame) {
  const char* uri = webkit_frame_get_uri(frame);
  return may_use_bridge(uri ? uri : "", webkit_frame_is_main_frame(frame) ? FrameKind::kMain : FrameKind::kSub,
                        g_dev_server);
}

}  // namespace vantle::gtk
