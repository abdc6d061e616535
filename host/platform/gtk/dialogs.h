// FileDialog over GtkFileChooserNative.
#pragma once

#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <set>

#include "core/services/services.h"

namespace vantle::gtk {

class GtkFileDialog final : public FileDialog {
 public:
  GtkFileDialog(MainThread& main, GtkWindow* parent) : main_(main), parent_(parent) {}
  // Answers every dialog still open as cancelled, so no worker waits forever.
  ~GtkFileDialog() override;

  std::vector<std::string> pick_files(const std::string& title) override;
  std::optional<std::string> save_file(const SaveFileRequest& request) override;

 private:
  struct Pending;
  void open(const std::string& title, std::shared_ptr<Pending> pending);
  static void on_response(GtkNativeDialog* dialog, gint response, gpointer data) noexcept;

  MainThread& main_;
  GtkWindow* parent_;
  std::set<std::shared_ptr<Pending>> pending_;  // main thread only
};

}  // namespace vantle::gtk
