/*
 * Runs native file panels for callers on any thread. A pick registers a Pending entry in pending_,
 * posts the panel to the main thread through main_, and blocks on the entry's future. Whoever
 * removes the entry from pending_ under mutex_ answers it: on_response when the user is done, the
 * posted save task after its panel, or close_all on quit. close_all also hides saving_, ending the
 * save panel's nested gtk_native_dialog_run loop.
 */
#include "platform/gtk/dialogs.h"

#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {

struct GtkFileDialog::Pending {
  GtkFileDialog* owner;
  std::promise<std::vector<std::string>> answer;
  GtkFileChooserNative* dialog = nullptr;
  bool answered = false;
  // Answers at most once; a second set_value on the same promise would throw std::future_error.
  void finish(std::vector<std::string> paths) {
    if (answered) return;
    answered = true;
    answer.set_value(std::move(paths));
  }
};

GtkFileDialog::~GtkFileDialog() {
  close_all();
}

void GtkFileDialog::close_all() {
  std::set<std::shared_ptr<Pending>> pending;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    // Emptying pending_ under the lock means a response that arrives later finds nothing and
    // returns; the panels are hidden outside the lock.
    pending.swap(pending_);
  }
  for (const auto& p : pending) {
    if (p->dialog) {
      gtk_native_dialog_hide(GTK_NATIVE_DIALOG(p->dialog));
      // Drops the reference that gtk_file_chooser_native_new gave in open.
      g_object_unref(p->dialog);
      p->dialog = nullptr;
    }
    p->finish({});
  }
  // Hiding ends the panel's nested loop; save_file then answers as cancelled.
  if (saving_) gtk_native_dialog_hide(saving_);
}

std::vector<std::string> GtkFileDialog::pick_files(const std::string& title) {
  auto pending = std::make_shared<Pending>();
  pending->owner = this;
  auto answer = pending->answer.get_future();
  {
    // Known from the start, so that quitting answers it even before it is shown.
    std::lock_guard lock(mutex_);
    if (closing_) return {};
    pending_.insert(pending);
  }
  // The copied shared_ptr keeps the entry alive until the task runs; answer.get() then waits for
  // on_response or close_all.
  main_.post([this, title, pending] { open(title, pending); });
  return answer.get();
}

void GtkFileDialog::open(const std::string& title, std::shared_ptr<Pending> pending) {
  {
    std::lock_guard lock(mutex_);
    // close_all may have answered the entry between the post and this task running; then no panel
    // is made.
    if (closing_ || pending->answered) return;
  }
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title.c_str(), parent_, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open", "_Cancel");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  pending->dialog = dialog;
  // The raw pointer owns nothing; on_response looks it up in pending_ before using it.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending.get());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

std::optional<std::string> GtkFileDialog::save_file(const SaveFileRequest& request) {
  // On the main thread the panel runs here directly, with no Pending entry; close_all ends it
  // through saving_.
  if (g_main_context_is_owner(g_main_context_default())) {
    {
      std::lock_guard lock(mutex_);
      if (closing_) return std::nullopt;
    }
    return run_save_panel(request);
  }
  // From a worker: known from the start, like a pick, so that quitting answers
  // it whether or not the panel has been shown yet.
  auto pending = std::make_shared<Pending>();
  pending->owner = this;
  auto answer = pending->answer.get_future();
  {
    std::lock_guard lock(mutex_);
    if (closing_) return std::nullopt;
    pending_.insert(pending);
  }
  main_.post([this, request, pending] {
    {
      std::lock_guard lock(mutex_);
      if (closing_ || pending->answered) return;
    }
    std::optional<std::string> path = run_save_panel(request);
    std::lock_guard lock(mutex_);
    if (pending_.erase(pending) == 0) return;  // close_all answered it meanwhile
    // An empty vector means cancelled; the waiting worker turns it into nullopt.
    pending->finish(path ? std::vector<std::string>{*path} : std::vector<std::string>{});
  });
  std::vector<std::string> paths = answer.get();
  if (paths.empty()) return std::nullopt;
  return paths.front();
}

std::optional<std::string> GtkFileDialog::run_save_panel(const SaveFileRequest& request) {
  // No parent: the panel is modal to the application, not a sheet of the window.
  GObjectPtr<GtkFileChooserNative> dialog(
      gtk_file_chooser_native_new(request.title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.get());
  GtkFileFilter* filter = gtk_file_filter_new();  // floating; the chooser takes it
  gtk_file_filter_set_name(filter, request.filter_name.c_str());
  // For example, the extension "csv" gives the pattern "*.csv".
  gtk_file_filter_add_pattern(filter, ("*." + request.extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  gtk_file_chooser_set_current_name(chooser, request.suggested_name.c_str());
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog.get()), TRUE);
  // Runs a nested main loop until the user is done (or close_all hides it);
  // the command is synchronous.
  saving_ = GTK_NATIVE_DIALOG(dialog.get());
  // When close_all hides the panel, the response is not GTK_RESPONSE_ACCEPT, so the call returns
  // nullopt.
  const gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get()));
  saving_ = nullptr;
  if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
  GCharPtr path(gtk_file_chooser_get_filename(chooser));
  if (!path) return std::nullopt;
  return std::string(path.get());
}

void GtkFileDialog::on_response(GtkNativeDialog* dialog, gint response, gpointer data) noexcept {
  auto* raw = static_cast<Pending*>(data);
  GtkFileDialog* owner = raw->owner;
  std::vector<std::string> paths;
  // Building the strings may throw; this noexcept callback then answers with no paths, as if
  // cancelled.
  try {
    if (response == GTK_RESPONSE_ACCEPT) {
      GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
      for (GSList* item = files; item; item = item->next) {
        auto* name = static_cast<gchar*>(item->data);
        // Bytes that are not valid UTF-8 become U+FFFD.
        GCharPtr display(g_filename_display_name(name));
        paths.emplace_back(display.get());
        // gtk_file_chooser_get_filenames hands over the list and each string, so both are freed
        // here.
        g_free(name);
      }
      g_slist_free(files);
    }
  } catch (...) {
    paths.clear();
  }
  std::shared_ptr<Pending> pending;
  {
    std::lock_guard lock(owner->mutex_);
    // The set is ordered by shared_ptr, so the entry is found by comparing the raw pointer.
    for (auto it = owner->pending_.begin(); it != owner->pending_.end(); ++it) {
      if (it->get() != raw) continue;
      pending = *it;
      owner->pending_.erase(it);
      break;
    }
  }
  // No entry means close_all already answered it and released the dialog.
  if (!pending) return;
  pending->finish(std::move(paths));
  if (pending->dialog) g_object_unref(pending->dialog);
  pending->dialog = nullptr;
}

}  // namespace vantle::gtk
