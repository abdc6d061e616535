/*
 * Builds and drives the WebKitGTK view that shows the app. `create` sets up a persistent data
 * manager, the app scheme, the web process extension, the bridge script and the signal handlers,
 * and returns an Error at the first step that fails. Requests from the page arrive as user
 * messages: the gate checks the sender, the bridge runs the command, and the reply goes back once
 * it answers. Byte files go to the page only after its extension has announced itself, and that
 * flag is cleared when the web process ends. Navigation decisions keep the page on the app's
 * origin and hand other links to the opener.
 */
#include "platform/gtk/web_view.h"

#include <gio/gunixfdlist.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <optional>
#include <string>

#include "core/settings/identity.h"
#include "core/web/link_policy.h"
#include "core/web/origin_policy.h"
#include "platform/gtk/bridge_messages.h"
#include "platform/gtk/byte_messages.h"
#include "platform/gtk/scheme.h"
#include "platform/gtk/startup_trace.h"

namespace vantle {
// The bridge script's text, in which `bridge_script` replaces the __VANTLE_CONFIG__ marker.
extern const char kBridgeScript[];
}

namespace vantle::gtk {

namespace {

constexpr const char* kBridgeReplyMessage = "vantle-bridge-reply";

// Puts the page configuration JSON, with the stored tokens when a vault is given, in place of the
// first marker after "var config", so an earlier mention of the marker is skipped. If either text
// is absent, find yields npos and the script is returned unchanged.
std::string bridge_script(const HostSettings& settings, const TokenVault* tokens) {
  std::string script = kBridgeScript;
  const std::string marker = "__VANTLE_CONFIG__";
  auto at = script.find(marker, script.find("var config"));
  if (at != std::string::npos)
    script.replace(at, marker.size(),
                   page_config_json(settings, tokens ? tokens->tokens() : std::vector<StoredToken>{}));
  return script;
}

// The extension's folder beside the running executable, when the extension
// is there (a build or an installed copy); nullopt otherwise.
std::optional<std::string> extension_folder() {
  // /proc/self/exe resolves to the running program's file. The extension is looked for in
  // kExtensionFolder beside it and counts only if its kExtensionFile is a regular file.
  GCharPtr executable(g_file_read_link("/proc/self/exe", nullptr));
  if (!executable) return std::nullopt;
  GCharPtr dir(g_path_get_dirname(executable.get()));
  GCharPtr folder(g_build_filename(dir.get(), kExtensionFolder, nullptr));
  GCharPtr module(g_build_filename(folder.get(), kExtensionFile, nullptr));
  if (!g_file_test(module.get(), G_FILE_TEST_IS_REGULAR)) return std::nullopt;
  return std::string(folder.get());
}

// GVariant text must be UTF-8 (error texts may quote file names that are not).
std::string valid_utf8(const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  // g_utf8_make_valid replaces the invalid sequences, so the reply text always meets GVariant's
  // UTF-8 rule.
  GCharPtr repaired(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return repaired.get();
}

// The reply carries the success flag and one text: the answer on success, or the error message on
// failure.
void send_reply(WebKitUserMessage* request, const Result<std::string>& answer) {
  const std::string text = valid_utf8(answer.ok() ? answer.value() : answer.error().message());
  webkit_user_message_send_reply(
      request,
      webkit_user_message_new(kBridgeReplyMessage, g_variant_new(kBridgeReplyParameters, answer.ok(), text.c_str())));
}

}  // namespace

// On any failure the Error is returned, and the partly built object is destroyed with `self`.
Result<std::unique_ptr<WebView>> WebView::create(const HostSettings& settings, Parts parts) {
  std::unique_ptr<WebView> self(new WebView(settings, parts));
  // Web storage and cache get separate subfolders of the data folder, created for the owner only
  // (0700).
  const std::string data_dir = settings.data_dir + "/web";
  const std::string cache_dir = settings.data_dir + "/cache";
  if (g_mkdir_with_parents(data_dir.c_str(), 0700) != 0 || g_mkdir_with_parents(cache_dir.c_str(), 0700) != 0)
    return Error("cannot create the data folder " + settings.data_dir);

  // A data manager with fixed folders keeps local storage across restarts.
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  self->context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  if (!self->context_) return Error("cannot create the web view's context");
  register_app_scheme(self->context_.get(), *parts.bytes, parts.handles);
  // Without the extension, byte answers take the app scheme instead.
  const auto extension = extension_folder();
  if (extension) {
    webkit_web_context_set_web_extensions_directory(self->context_.get(), extension->c_str());
    // The extension receives the bytes protocol name and whether a dev server is in use.
    webkit_web_context_set_web_extensions_initialization_user_data(
        self->context_.get(), g_variant_new(kExtensionParameters, kBytesProtocol, settings.dev_server ? TRUE : FALSE));
  } else {
    // The extension carries the bridge, and tells the host which page sends each request.
    std::fprintf(stderr, "vantle: the web process extension was not found; the page cannot reach the host\n");
  }

  // Automation is allowed only when the settings ask for it. Each session it starts is then given
  // the application info and this view.
  if (settings.automation) {
    webkit_web_context_set_automation_allowed(self->context_.get(), TRUE);
    g_signal_connect(self->context_.get(), "automation-started", G_CALLBACK(on_automation_started), self.get());
  }

  self->content_.reset(webkit_user_content_manager_new());
  trace_screen_ready(self->content_.get());
  // Only the app's page gets the script (the extension gives only it the channel, too).
  self->add_bridge_script();

  // Console messages go to stdout, developer tools are on only with the dev server, and page
  // scripts may use the clipboard.
  WebKitSettings* web_settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(web_settings, TRUE);
  webkit_settings_set_enable_developer_extras(web_settings, settings.dev_server);
  webkit_settings_set_javascript_can_access_clipboard(web_settings, TRUE);

  self->view_ = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", self->context_.get(), "user-content-manager", self->content_.get(),
      "settings", web_settings, "is-controlled-by-automation", settings.automation ? TRUE : FALSE, nullptr));
  // The view holds its own reference to the settings, so this one can go.
  g_object_unref(web_settings);
  if (!self->view_) return Error("cannot create the web view");
  // A new widget starts with a floating reference; sinking it makes this object its owner until
  // the destructor's unref.
  g_object_ref_sink(self->view_);
  // Each handler receives this WebView as its user data.
  g_signal_connect(self->view_, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  g_signal_connect(self->view_, "user-message-received", G_CALLBACK(on_user_message), self.get());
  g_signal_connect(self->view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), self.get());
  // Makes this view the bridge's byte channel; the destructor detaches it before releasing the
  // view.
  parts.bridge->attach_byte_channel(self.get());
  trace_first_paint(self->view_);
  return self;
}

// Injects the script only into the top frames of pages that match the allow list. The app origin
// is always on it; the dev server origin is added only when one is used, and otherwise a null ends
// the list early. Any earlier script is removed first, so the page never gets two.
void WebView::add_bridge_script() {
  const std::string script = bridge_script(settings_, parts_.tokens);
  // The script carries the access tokens: only the app's own pages get it.
  const std::string app_pages = std::string(kAppPageOrigin) + "/*";
  const std::string dev_pages = std::string(kDevServerOrigin) + "/*";
  const char* allow[] = {app_pages.c_str(), settings_.dev_server ? dev_pages.c_str() : nullptr, nullptr};
  if (bridge_script_) webkit_user_content_manager_remove_script(content_.get(), bridge_script_.get());
  bridge_script_.reset(webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(content_.get(), bridge_script_.get());
}

void WebView::refresh_page_config() {
  // Replaces the bridge script; the next document gets the new one.
  add_bridge_script();
}

WebView::~WebView() {
  // Detaches the byte channel before dropping the view reference, the reverse of the order in
  // `create`.
  parts_.bridge->attach_byte_channel(nullptr);
  if (view_) g_object_unref(view_);
}

void WebView::send(std::uint64_t id, UniqueFd file) {
  // Until the extension has announced itself, files are not sent.
  if (!extension_ready_.load()) return;
  // The list takes the descriptor over and closes it once sent.
  int fd = file.release();
  GObjectPtr<GUnixFDList> fds(g_unix_fd_list_new_from_array(&fd, 1));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      kBytesFileMessage, g_variant_new(kBytesFileParameters, static_cast<guint64>(id), gint32{0}), fds.get());
  // Sending consumes the floating message; no reply is expected.
  webkit_web_view_send_message_to_page(view_, message, nullptr, nullptr, nullptr);
}

// Claims two message names by returning TRUE. Any other name returns FALSE, so WebKit treats it as
// unhandled. An exception while handling is answered with an error reply.
gboolean WebView::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) noexcept {
  try {
    auto* web_view = static_cast<WebView*>(self);
    const char* name = webkit_user_message_get_name(message);
    if (g_strcmp0(name, kBytesReadyMessage) == 0) {
      // From now on `send` passes files to the page.
      web_view->extension_ready_.store(true);
      return TRUE;
    }
    if (g_strcmp0(name, kBridgeRequestMessage) == 0) {
      web_view->answer(message);
      return TRUE;
    }
  } catch (...) {
    send_reply(message, Error("the command could not be run"));
    return TRUE;
  }
  return FALSE;
}

// The parameter type is checked before g_variant_get, whose format must match it. The strings are
// borrowed (&s) from the parameters, which live as long as the message.
void WebView::answer(WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kBridgeRequestParameters))) {
    send_reply(message, Error("malformed command request"));
    return;
  }
  const gchar* uri = nullptr;
  gboolean main_frame = FALSE;
  const gchar* request = nullptr;
  g_variant_get(parameters, "(&sb&s)", &uri, &main_frame, &request);
  // The sender is checked before a byte of the request is read.
  auto admitted = gate_.admit(uri, main_frame ? FrameKind::kMain : FrameKind::kSub);
  // A refused sender gets the gate's error as its reply text, and the bridge is never called.
  if (!admitted.ok()) {
    send_reply(message, admitted.error());
    return;
  }
  // Kept until the command answers.
  g_object_ref(message);
  // The callback may run later. It sends the reply, then drops the reference taken above, so the
  // message lives until it has been answered.
  parts_.bridge->call(request, [message](Result<std::string> answer) {
    send_reply(message, answer);
    g_object_unref(message);
  });
}

// Cleared so that `send` stops passing files until the new process's extension sends its ready
// message.
void WebView::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) noexcept {
  try {
    // The next web process announces its extension again.
    static_cast<WebView*>(self)->extension_ready_.store(false);
  } catch (...) {
  }
}

void WebView::load() {
  // With a dev server the page comes from the dev server's root; otherwise it is index.html
  // through the app scheme.
  if (settings_.dev_server)
    webkit_web_view_load_uri(view_, (std::string(kDevServerOrigin) + "/").c_str());
  else
    webkit_web_view_load_uri(view_, (std::string(kAppOrigin) + "/index.html").c_str());
}

// Runs a JavaScript function body whose named parameters come from the keys of the GVariant
// dictionary. The -1 length means the body is NUL-terminated. Results are discarded and only
// failures are logged.
void WebView::call_page(const char* body, GVariant* arguments) {
  webkit_web_view_call_async_javascript_function(
      view_, body, -1, arguments, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) noexcept {
        GError* raw = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw);
        GErrorPtr error(raw);
        if (error) std::fprintf(stderr, "vantle: a call into the page failed: %s\n", error->message);
        // The returned value belongs to the caller and is released unused.
        if (value) g_object_unref(value);
      },
      nullptr);
}

void WebView::deliver(std::uint64_t listener_id, const std::string& event, const std::string& payload_json) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  // Sent as a double because JavaScript numbers are doubles; ids up to 2^53 convert exactly.
  g_variant_dict_insert(&dict, "id", "d", static_cast<double>(listener_id));
  g_variant_dict_insert(&dict, "event", "s", event.c_str());
  g_variant_dict_insert(&dict, "payload", "s", payload_json.c_str());
  // The guard skips delivery while the page has no __VANTLE_HOST__, for example before the bridge
  // script has run.
  call_page("if (window.__VANTLE_HOST__) window.__VANTLE_HOST__.deliver(id, event, payload);",
            g_variant_dict_end(&dict));
}

gboolean WebView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) noexcept {
  try {
    // Only navigation and new-window decisions are handled here. FALSE leaves every other kind,
    // such as response decisions, to WebKit.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
      return FALSE;
    auto* web_view = static_cast<WebView*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const guint modifiers = webkit_navigation_action_get_modifiers(action);
    // The action is copied into a LinkClick with its URL, window kind, modifier keys and mouse
    // button, so the link policy can judge it without WebKit types.
    LinkClick click;
    click.url = uri ? uri : "";
    click.new_window = new_window;
    click.ctrl = modifiers & GDK_CONTROL_MASK;
    click.shift = modifiers & GDK_SHIFT_MASK;
    // Either Meta or Super counts as meta.
    click.meta = modifiers & (GDK_META_MASK | GDK_SUPER_MASK);
    click.alt = modifiers & GDK_MOD1_MASK;
    click.button = webkit_navigation_action_get_mouse_button(action);
    // Links the policy sends outside are opened by the system handler and cancelled in the view. A
    // failure to open is only logged.
    if (opens_externally(click)) {
      auto opened = web_view->parts_.opener->open_url(std::string(click.url));
      if (!opened.ok()) std::fprintf(stderr, "vantle: %s\n", opened.error().message().c_str());
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (new_window) {
      // The application has one window; other new-window requests go nowhere.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // The page never leaves the app: a link, a script, a form, a redirect or a
    // dropped address to anywhere else is cancelled (origin_policy.h). The
    // app has no frames of its own, so the rule holds for every frame.
    switch (decide_navigation(click.url, clicked, web_view->settings_.dev_server)) {
      // FALSE lets WebKit go on with the navigation.
      case NavigationVerdict::kAllow:
        return FALSE;
      // The system handler opens the address and the view stays where it is.
      case NavigationVerdict::kOpenExternally: {
        auto opened = web_view->parts_.opener->open_url(std::string(click.url));
        if (!opened.ok()) std::fprintf(stderr, "vantle: %s\n", opened.error().message().c_str());
        break;
      }
      case NavigationVerdict::kRefuse:
        // Only the origin of the refused address is logged, as given by refused_origin.
        std::fprintf(stderr, "vantle: a navigation away from the app was cancelled: %s\n",
                     refused_origin(click.url).c_str());
        break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  } catch (...) {
  }
  // Undecided here: cancel rather than let the page go.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Tells the automation session the product name and version. The version is parsed as
// "major.minor.micro", and any part that does not parse stays 0, so "2.1" gives 2.1.0.
void WebView::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) noexcept {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(identity::kProductName).c_str());
  int major = 0, minor = 0, micro = 0;
  std::sscanf(std::string(identity::kVersion).c_str(), "%d.%d.%d", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Every view the session asks for is this same view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), self);
}

WebKitWebView* WebView::on_automation_create_view(WebKitAutomationSession*, gpointer self) noexcept {
  return static_cast<WebView*>(self)->view_;
}

}  // namespace vantle::gtk
