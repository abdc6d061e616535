// Start-up of the host on GTK: settings, managed state, services, command
// table, application menu, window `main` with its web view, event loop.
#include "app.h"

#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/bridge/bridge.h"
#include "core/bridge/events.h"
#include "core/bridge/file_commands.h"
#include "core/drafts/draft_folder.h"
#include "core/native_support/native_support_state.h"
#include "core/native_support/streaming_engine.h"
#include "core/pdf/export_file.h"
#include "core/services/test_save_folder.h"
#include "core/settings/identity.h"
#include "core/settings/settings.h"
#include "core/update/install_layout.h"
#include "core/update/updater.h"
#include "core/update/updater_settings.h"
#include "core/upload/uploads.h"
#include "platform/gtk/close_guard.h"
#include "platform/gtk/dialogs.h"
#include "platform/gtk/drop.h"
#include "platform/gtk/main_thread.h"
#include "platform/gtk/opener.h"
#include "platform/gtk/process.h"
#include "platform/gtk/web_view.h"
#include "platform/gtk/window.h"
#include "platform/secret/secret_service.h"

namespace vantle::gtk {

namespace {

constexpr int kWidth = 1300;
constexpr int kHeight = 820;
constexpr int kMinWidth = 1170;

[[noreturn]] void fatal(const std::string& what) {
  std::fprintf(stderr, "vantle: fatal: %s\n", what.c_str());
  std::exit(1);
}

std::optional<std::string> read_settings_file() {
  const std::string path = std::string(g_get_user_config_dir()) + "/vantle/settings.json";
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything that lives as long as the application.
struct Host {
  HostSettings settings;
  UpdaterSettings updater;
  NativeSupportState native_support;
  std::unique_ptr<StreamingEngine> streaming;
  // The X window id of `main` once shown, for the streaming engine's capture.
  std::atomic<std::uint64_t> capture_window{0};
  GtkMainThread main_thread;
  ByteStore bytes;
  ByteHandles handles;  // the page's uploads for command arguments
  ChosenFiles chosen;
  GioOpener opener;
  std::unique_ptr<GtkProcessControl> process;
  std::unique_ptr<EventHub> events;
  CurlHttpClient http;
  std::unique_ptr<Updater> update_service;
  std::unique_ptr<TokenVault> tokens;
  std::unique_ptr<ExportJournal> exports;
  std::unique_ptr<DraftFolder> drafts;
  Uploads uploads;
  // Created with the window:
  GtkWindow* window = nullptr;
  std::unique_ptr<GtkWindowControl> window_control;
  std::unique_ptr<GtkFileDialog> dialog;
  std::unique_ptr<TestSaveFolderDialog> test_save_folder;  // under automation with VANTLE_TEST_SAVE_DIR
  std::unique_ptr<Bridge> bridge;
  std::unique_ptr<WebView> web_view;
  std::unique_ptr<CloseGuard> close_guard;
  // Last, so they are destroyed first: commands still running (an update's
  // download, say) finish while the services they use are alive. Uploads have
  // a pool of their own, so that long transfers hold up no other command.
  WorkerPool transfers{4};
  WorkerPool workers{4};
};

void add_action(GtkApplication* app, const char* name, GCallback callback, gpointer data) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", callback, data);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(action));
  g_object_unref(action);
}

void editing_command(Host* host, const char* command) {
  if (host->web_view) webkit_web_view_execute_editing_command(host->web_view->view(), command);
}

// The standard application menu. GTK has no global menu bar here, so the
// window does not show it (the interface draws its own bars); its actions and
// shortcuts still work.
// Closes the open panels first: the event loop cannot end inside a panel's nested loop.
void quit(Host* host) {
  if (host->dialog) host->dialog->close_all();
  g_application_quit(g_application_get_default());
}

void install_menu(GtkApplication* app, Host* host) {
  add_action(app, "quit", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) { quit(static_cast<Host*>(h)); }),
             host);
  add_action(app, "about", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               auto* host = static_cast<Host*>(h);
               gtk_show_about_dialog(host->window, "program-name", std::string(identity::kProductName).c_str(),
                                     "version", std::string(identity::kVersion).c_str(), nullptr);
             }),
             host);
  add_action(app, "minimize", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               if (auto* host = static_cast<Host*>(h); host->window_control) host->window_control->minimize();
             }),
             host);
  add_action(app, "fullscreen", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               auto* host = static_cast<Host*>(h);
               if (host->window_control) host->window_control->set_fullscreen(!host->window_control->is_fullscreen());
             }),
             host);
  add_action(app, "front", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               if (auto* host = static_cast<Host*>(h); host->window) gtk_window_present(host->window);
             }),
             host);
  add_action(app, "undo", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_UNDO);
             }),
             host);
  add_action(app, "redo", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_REDO);
             }),
             host);
  add_action(app, "cut", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_CUT);
             }),
             host);
  add_action(app, "copy", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_COPY);
             }),
             host);
  add_action(app, "paste", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_PASTE);
             }),
             host);
  add_action(app, "select-all", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer h) {
               editing_command(static_cast<Host*>(h), WEBKIT_EDITING_COMMAND_SELECT_ALL);
             }),
             host);

  const char* quit[] = {"<Primary>q", nullptr};
  const char* full[] = {"F11", nullptr};
  const char* mini[] = {"<Primary>m", nullptr};
  gtk_application_set_accels_for_action(app, "app.quit", quit);
  gtk_application_set_accels_for_action(app, "app.fullscreen", full);
  gtk_application_set_accels_for_action(app, "app.minimize", mini);

  GMenu* bar = g_menu_new();
  auto submenu = [bar](const char* label, std::initializer_list<std::pair<const char*, const char*>> items) {
    GMenu* menu = g_menu_new();
    for (const auto& [item, action] : items) g_menu_append(menu, item, action);
    g_menu_append_submenu(bar, label, G_MENU_MODEL(menu));
    g_object_unref(menu);
  };
  submenu("Vantle", {{"About Vantle", "app.about"}, {"Quit Vantle", "app.quit"}});
  submenu("Edit", {{"Undo", "app.undo"},
                   {"Redo", "app.redo"},
                   {"Cut", "app.cut"},
                   {"Copy", "app.copy"},
                   {"Paste", "app.paste"},
                   {"Select All", "app.select-all"}});
  submenu("View", {{"Enter Full Screen", "app.fullscreen"}});
  submenu("Window", {{"Minimize", "app.minimize"}, {"Bring All to Front", "app.front"}});
  submenu("Help", {{"About Vantle", "app.about"}});
  gtk_application_set_menubar(app, G_MENU_MODEL(bar));
  g_object_unref(bar);
}

// The first streaming engine this program is built with that can run here,
// looked for when support is first asked about. Set up once GTK is up, which
// tells whether the windows are X11 windows.
void choose_streaming(Host* host) {
  StreamingSetup setup;
  setup.environment = [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  setup.data_dir = host->settings.data_dir;
  setup.loopback_ice = host->settings.support_loopback_ice;
  setup.x11 = x11_display();
  setup.capture_window = [host] { return host->capture_window.load(); };
  setup.log = [](const std::string& line) { std::fprintf(stderr, "vantle: %s\n", line.c_str()); };
  host->streaming =
      make_deferred_engine([setup] { return choose_streaming_engine(built_streaming_engines(setup)); });
}

void create_main_window(GtkApplication* app, Host* host) {
  GtkWidget* window = gtk_application_window_new(app);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  host->window = GTK_WINDOW(window);
  gtk_window_set_title(host->window, std::string(identity::kProductName).c_str());
  gtk_window_set_default_size(host->window, kWidth, kHeight);
  gtk_window_set_decorated(host->window, FALSE);
  gtk_window_set_resizable(host->window, TRUE);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = 1;
  gtk_window_set_geometry_hints(host->window, nullptr, &hints, GDK_HINT_MIN_SIZE);

  host->window_control = std::make_unique<GtkWindowControl>(host->window);
  host->dialog = std::make_unique<GtkFileDialog>(host->main_thread, host->window);
  host->process->set_before_quit([host] { host->dialog->close_all(); });
  // Closing the window ends the application; a panel left open would hold it.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer h) noexcept {
                     try {
                       if (auto* host = static_cast<Host*>(h); host->dialog) host->dialog->close_all();
                     } catch (...) {
                     }
                   }),
                   host);
  Services services;
  services.window = host->window_control.get();
  if (!host->settings.test_save_dir.empty())
    host->test_save_folder = std::make_unique<TestSaveFolderDialog>(*host->dialog, host->settings.test_save_dir);
  services.dialog =
      host->test_save_folder ? static_cast<FileDialog*>(host->test_save_folder.get()) : host->dialog.get();
  services.opener = &host->opener;
  services.process = host->process.get();
  services.events = host->events.get();
  services.chosen = &host->chosen;
  services.native_support = &host->native_support;
  services.streaming = host->streaming.get();
  services.updater = host->update_service.get();
  services.tokens = host->tokens.get();
  services.exports = host->exports.get();
  services.drafts = host->drafts.get();
  services.uploads = &host->uploads;
  services.byte_handles = &host->handles;
  host->bridge = std::make_unique<Bridge>(services, host->main_thread, host->workers, host->transfers, host->bytes);

  auto view = WebView::create(host->settings, {host->bridge.get(), &host->bytes, &host->opener, host->tokens.get(), &host->handles});
  if (!view.ok()) fatal(view.error().message());
  host->web_view = std::move(view).value();
  // Token commands run on the main thread, so the page a sign-in or sign-out
  // reloads into starts with the new tokens.
  host->tokens->on_change([host] {
    if (host->web_view) host->web_view->refresh_page_config();
  });
  host->events->attach(host->web_view.get());
  host->window_control->watch_presses(host->web_view->widget());
  watch_file_drops(*host->web_view, host->chosen);
  // Every close asks the page first; the page (or an ending WebDriver session)
  // closing the view closes the window.
  host->close_guard = std::make_unique<CloseGuard>(host->window, host->web_view->view());

  gtk_container_add(GTK_CONTAINER(window), host->web_view->widget());
  host->web_view->load();
  gtk_widget_show_all(window);
  gtk_window_present(host->window);
  host->capture_window = x11_window_id(host->window);
}

}  // namespace

int run_host() {
  std::vector<std::string> command_line = own_command_line();
  std::vector<std::string> args(command_line.size() > 1 ? command_line.begin() + 1 : command_line.end(),
                                command_line.end());
  switch (command_line_request(args)) {
    case CommandLineRequest::kVersion:
      std::printf("vantle %s\n", std::string(identity::kVersion).c_str());
      return 0;
    case CommandLineRequest::kHelp:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case CommandLineRequest::kRun:
      break;
  }
  const std::string default_data_dir = std::string(g_get_user_data_dir()) + "/vantle";
  auto settings = load_settings(
      args,
      [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
      },
      read_settings_file(), default_data_dir);
  if (!settings.ok()) {
    // A command line this program does not understand: say what, show the options.
    std::fprintf(stderr, "vantle: %s\n\n%s", settings.error().message().c_str(), usage_text().c_str());
    return 2;
  }
  for (const auto& warning : settings->warnings) std::fprintf(stderr, "vantle: %s\n", warning.c_str());
  if (settings->support_url.empty()) settings->support_url = std::string(identity::kSupportUrl);

  // The window's class ("vantle", "Vantle") and icon name are the desktop
  // entry's, so the task switcher finds the installed entry and its icon.
  g_set_prgname("vantle");
  gtk_window_set_default_icon_name("vantle");

  // 1. The application with the shell's defaults.
  GtkApplication* app = gtk_application_new(std::string(identity::kBundleId).c_str(), G_APPLICATION_NON_UNIQUE);
  if (!app) fatal("cannot create the application");
  g_set_application_name(std::string(identity::kProductName).c_str());

  // 2. Managed state. 3. Services: link opener, updater settings, process control.
  auto host = std::make_unique<Host>();
  host->settings = std::move(settings).value();
  auto updater = compiled_updater_settings();
  if (!updater.ok()) fatal(updater.error().message());
  host->updater = std::move(updater).value();
  // What an interrupted update left goes first; a restart runs the launcher,
  // which an install points at the new release.
  const InstallLayout install = locate_install(own_executable_path());
  for (const auto& removed : clean_install(install))
    std::fprintf(stderr, "vantle: removed %s, left by an earlier update\n", removed.c_str());
  // Exports that a crash or kill interrupted left temporary files beside their targets.
  host->exports = std::make_unique<ExportJournal>(host->settings.data_dir + "/exports-in-progress");
  for (const auto& removed : host->exports->clean())
    std::fprintf(stderr, "vantle: removed %s, left by an interrupted export\n", removed.c_str());
  // The drafts of unsaved edits; the page lists them after sign-in.
  host->drafts = std::make_unique<DraftFolder>(host->settings.data_dir + "/drafts");
  host->update_service = std::make_unique<Updater>(host->updater, std::string(identity::kVersion),
                                                   std::string(update_target()), install.running, host->http);
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  host->update_service->set_download_folder(downloads ? downloads : g_get_home_dir());
  host->process = std::make_unique<GtkProcessControl>(G_APPLICATION(app), command_line, install.launcher);
  host->events = std::make_unique<EventHub>(host->main_thread);
  // Read once, before the page exists. The data folder holds the fallback file.
  if (g_mkdir_with_parents(host->settings.data_dir.c_str(), 0700) != 0)
    fatal("cannot create the data folder " + host->settings.data_dir);
  host->tokens = secret::open_token_vault(
      host->settings.data_dir, [](const std::string& line) { std::fprintf(stderr, "vantle: %s\n", line.c_str()); });
  // 4. The command table is built with the window (it needs the window's services).
  // 6. Menu and services once GTK is up; 7. the window on activation.
  g_signal_connect(app, "startup", G_CALLBACK(+[](GtkApplication* a, gpointer h) {
                     auto* host = static_cast<Host*>(h);
                     install_menu(a, host);
                     choose_streaming(host);
                   }),
                   host.get());
  g_signal_connect(app, "activate", G_CALLBACK(+[](GtkApplication* a, gpointer h) {
                     auto* host = static_cast<Host*>(h);
                     if (host->window) {
                       gtk_window_present(host->window);
                       return;
                     }
                     create_main_window(a, host);
                   }),
                   host.get());

  // 8. The event loop; our own options were read above, so GTK sees none.
  char* argv0[] = {command_line.empty() ? const_cast<char*>("vantle") : command_line[0].data(), nullptr};
  int status = g_application_run(G_APPLICATION(app), 1, argv0);
  if (status == 0) status = host->process->exit_code();
  host->events->attach(nullptr);
  host->close_guard.reset();
  host->web_view.reset();
  host->test_save_folder.reset();  // holds the dialog below
  host->dialog.reset();            // answers open dialogs so no worker waits
  host->update_service->cancel();  // a download in progress stops rather than outlive the window
  host->uploads.stop_all();        // and so do uploads
  if (host->streaming) {
    // A stream still running ends before the events it reports to.
    auto stopped = host->streaming->stop(host->native_support);
    (void)stopped;
  }
  host.reset();
  g_object_unref(app);
  return status;
}

}  // namespace vantle::gtk

namespace vantle_lib {

int run() {
  try {
    return vantle::gtk::run_host();
  } catch (const std::exception& e) {
    vantle::gtk::fatal(std::string("the application failed: ") + e.what());
  }
}

}  // namespace vantle_lib
