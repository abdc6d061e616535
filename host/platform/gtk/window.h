// WindowControl over the GtkWindow `main`.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "core/services/services.h"

namespace vantle::gtk {

// Whether GTK draws on an X server (not a Wayland compositor). After GTK is up.
bool x11_display();

// The X window id of `window`, 0 when it is not realised or not an X window.
// Main thread.
std::uint64_t x11_window_id(GtkWindow* window);

class GtkWindowControl final : public WindowControl {
 public:
  // `window` must outlive this object. Call watch_presses with the widget that
  // receives pointer presses (the web view) so start_dragging has a press to
  // start from.
  explicit GtkWindowControl(GtkWindow* window);
  ~GtkWindowControl() override;
  GtkWindowControl(const GtkWindowControl&) = delete;
  GtkWindowControl& operator=(const GtkWindowControl&) = delete;

  void watch_presses(GtkWidget* widget);

  void minimize() override;
  void maximize() override;
  void unmaximize() override;
  void toggle_maximize() override;
  bool is_maximized() override;
  bool is_minimized() override;
  bool is_fullscreen() override;
  void set_fullscreen(bool on) override;
  bool is_focused() override;
  bool is_visible() override;
  void close() override;
  Result<Unit> start_dragging() override;
  Result<Unit> start_resize_dragging(WindowEdge edge) override;
  void set_size(int width, int height) override;
  void set_position(int x, int y) override;
  void set_title(const std::string& title) override;
  std::string title() override;
  Size inner_size() override;
  double scale_factor() override;

 private:
  static gboolean on_press(GtkWidget*, GdkEventButton* event, gpointer self) noexcept;
  static gboolean on_release(GtkWidget*, GdkEventButton* event, gpointer self) noexcept;
  static gboolean on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept;

  GtkWindow* window_;
  GdkEvent* press_ = nullptr;  // the primary-button press under way, if any (owned copy)
  GdkWindowState state_ = GdkWindowState(0);
};

}  // namespace vantle::gtk
