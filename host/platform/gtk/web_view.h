// The web view of window `main`: its context (storage, app scheme,
// automation, the web process extension), the injected bridge script, the
// command bridge's requests from the extension (only from the app's page),
// the byte channel to the extension, host events into the page and the
// navigation policy that keeps the page on the app.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "core/bridge/bridge.h"
#include "core/bridge/byte_handles.h"
#include "core/bridge/events.h"
#include "core/secrets/token_store.h"
#include "core/settings/settings.h"
#include "core/web/origin_policy.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

class WebView final : public EventSink, public ByteChannel {
 public:
  struct Parts {
    Bridge* bridge;
    ByteStore* bytes;
    Opener* opener;
    // The access tokens the page starts with (may be null: none).
    const TokenVault* tokens = nullptr;
    // Where the page's uploads for command arguments go (may be null: none).
    ByteHandles* handles = nullptr;
  };
  // Fails when the storage folders or the web view cannot be made. Attaches
  // itself to the bridge as its byte channel until destroyed.
  static Result<std::unique_ptr<WebView>> create(const HostSettings& settings, Parts parts);
  ~WebView() override;
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  WebKitWebView* view() const { return view_; }

  // Loads the packaged page (or the dev server's, with --dev).
  void load();
  // Main thread. Hands the current start-up configuration (the tokens may
  // have changed) to the documents that load from now on.
  void refresh_page_config();

  // Main thread.
  void deliver(std::uint64_t listener_id, const std::string& event, const std::string& payload_json) override;
  // Calls `window.__VANTLE_HOST__.<function>(...)` with the given arguments.
  void call_page(const char* body, GVariant* arguments);

  // The byte channel: ready once the web process extension has announced
  // itself (never when it was not found beside the executable).
  bool ready() const override { return extension_ready_.load(); }
  void send(std::uint64_t id, UniqueFd file) override;

 private:
  WebView(const HostSettings& settings, Parts parts) : settings_(settings), parts_(parts) {}
  void add_bridge_script();

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self) noexcept;
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) noexcept;
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) noexcept;
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) noexcept;
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self) noexcept;

  // Main thread: checks a bridge request's sender (origin_policy.h), then
  // hands it to the bridge and replies once with its answer.
  void answer(WebKitUserMessage* message);

  HostSettings settings_;
  Parts parts_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  struct UserScriptUnref {
    void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
  };
  std::unique_ptr<WebKitUserScript, UserScriptUnref> bridge_script_;
  WebKitWebView* view_ = nullptr;  // owned by its parent container once packed
  std::atomic<bool> extension_ready_{false};
  BridgeGate gate_{settings_.dev_server,
                   [](const std::string& line) { std::fprintf(stderr, "vantle: %s\n", line.c_str()); }};
};

}  // namespace vantle::gtk
