// FileDialog over GtkFileChooserNative.
#pragma once

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <mutex>
#include <set>

#include "core/services/services.h"

namespace vantle::gtk {

class GtkFileDialog final : public FileDialog {
 public:
  GtkFileDialog(MainThread& main, GtkWindow* parent) : main_(main), parent_(parent) {}
  // Closes every panel (close_all), so no worker waits forever.
  ~GtkFileDialog() override;

  std::vector<std::string> pick_files(const std::string& title) override;
  // Any thread. From a worker the panel is shown on the main thread while the
  // worker waits; quitting (close_all) answers it as cancelled even before it
  // is shown.
  std::optional<std::string> save_file(const SaveFileRequest& request) override;

  // Main thread, when the application quits: closes the open panels, which
  // answer as cancelled (the save panel's nested loop ends), answers picks
  // asked for but not yet shown, and from then on answers every new one as
  // cancelled without showing it.
  void close_all();

 private:
  struct Pending;
  void open(const std::string& title, std::shared_ptr<Pending> pending);
  // Main thread: runs the save panel's nested loop.
  std::optional<std::string> run_save_panel(const SaveFileRequest& request);
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) noexcept;

  MainThread& main_;
  GtkWindow* parent_;
  std::mutex mutex_;  // guards the two below (pick_files is called on workers)
  std::set<std::shared_ptr<Pending>> pending_;
  bool closing_ = false;
  GtkNativeDialog* saving_ = nullptr;  // the save panel while it runs; main thread only
};

}  // namespace vantle::gtk
