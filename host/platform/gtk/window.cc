/*
 * Puts a GtkWindow behind the WindowControl interface, plus two helpers that tell whether GTK runs
 * on X11 and give a window's X id. The control copies the primary-button press last seen on a
 * watched widget, so that a later start_dragging or start_resize_dragging can give the window
 * manager that press's button, root position and timestamp. A primary release, or a drag once
 * started, drops the copy. Window-state events keep the state flags that is_minimized and
 * is_fullscreen read, while maximized, focused and visible are asked of GTK on each call.
 */
#include "platform/gtk/window.h"

#include <gdk/gdkx.h>

namespace vantle::gtk {

// False as well when there is no default display yet.
bool x11_display() {
  GdkDisplay* display = gdk_display_get_default();
  return display && GDK_IS_X11_DISPLAY(display);
}

std::uint64_t x11_window_id(GtkWindow* window) {
  GdkWindow* native = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  // A window that is not yet realised has no GdkWindow, and a Wayland window is not an X window;
  // both give 0.
  if (!native || !GDK_IS_X11_WINDOW(native)) return 0;
  return static_cast<std::uint64_t>(gdk_x11_window_get_xid(native));
}

GtkWindowControl::GtkWindowControl(GtkWindow* window) : window_(window) {
  // Until the first state event arrives, state_ stays 0, so is_minimized and is_fullscreen report
  // false.
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_state), this);
}

GtkWindowControl::~GtkWindowControl() {
  // A press still held when the control is destroyed is its own copy to free.
  if (press_) gdk_event_free(press_);
}

void GtkWindowControl::watch_presses(GtkWidget* widget) {
  gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  // Connected before the web view's own handlers run; they return FALSE so
  // the page still gets every press.
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_press), this);
  g_signal_connect(widget, "button-release-event", G_CALLBACK(on_release), this);
}

gboolean GtkWindowControl::on_press(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
  auto* control = static_cast<GtkWindowControl*>(self);
  // Only single primary presses are kept; a GDK_2BUTTON_PRESS of a double click leaves the copy of
  // the press that came before it.
  if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) {
    // Frees the older copy so that at most one press is owned at a time.
    if (control->press_) gdk_event_free(control->press_);
    control->press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;
}

gboolean GtkWindowControl::on_release(GtkWidget*, GdkEventButton* event, gpointer self) noexcept {
  auto* control = static_cast<GtkWindowControl*>(self);
  // Once the button is up, a drag request that arrives later fails with "no mouse button is held
  // down" rather than starting from a stale press.
  if (event->button == GDK_BUTTON_PRIMARY && control->press_) {
    gdk_event_free(control->press_);
    control->press_ = nullptr;
  }
  return FALSE;
}

gboolean GtkWindowControl::on_state(GtkWidget*, GdkEventWindowState* event, gpointer self) noexcept {
  // The whole flag set is replaced, so leaving fullscreen clears the bit that is_fullscreen reads.
  static_cast<GtkWindowControl*>(self)->state_ = event->new_window_state;
  return FALSE;
}

void GtkWindowControl::minimize() {
  gtk_window_iconify(window_);
}
void GtkWindowControl::maximize() {
  gtk_window_maximize(window_);
}
void GtkWindowControl::unmaximize() {
  gtk_window_unmaximize(window_);
}
void GtkWindowControl::toggle_maximize() {
  // Decides from GTK's own state at the moment of the call, not from state_.
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}
bool GtkWindowControl::is_maximized() {
  return gtk_window_is_maximized(window_);
}
bool GtkWindowControl::is_minimized() {
  return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0;
}
bool GtkWindowControl::is_fullscreen() {
  return (state_ & GDK_WINDOW_STATE_FULLSCREEN) != 0;
}
void GtkWindowControl::set_fullscreen(bool on) {
  if (on)
    gtk_window_fullscreen(window_);
  else
    gtk_window_unfullscreen(window_);
}
bool GtkWindowControl::is_focused() {
  return gtk_window_is_active(window_);
}
bool GtkWindowControl::is_visible() {
  return gtk_widget_get_visible(GTK_WIDGET(window_));
}
void GtkWindowControl::close() {
  gtk_window_close(window_);
}

Result<Unit> GtkWindowControl::start_dragging() {
  // The drag takes the press's own button, root coordinates and timestamp, so the window manager
  // can match it to the grab under way.
  if (!press_) return Error("cannot drag the window: no mouse button is held down");
  const GdkEventButton& press = press_->button;
  gtk_window_begin_move_drag(window_, static_cast<gint>(press.button), static_cast<gint>(press.x_root),
                             static_cast<gint>(press.y_root), press.time);
  // Dropping the press means each press starts at most one drag; a second call fails until the
  // next press.
  gdk_event_free(press_);
  press_ = nullptr;
  return Unit{};
}

namespace {

GdkWindowEdge gdk_edge(WindowEdge edge) {
  switch (edge) {
    case WindowEdge::kNorth:
      return GDK_WINDOW_EDGE_NORTH;
    case WindowEdge::kNorthEast:
      return GDK_WINDOW_EDGE_NORTH_EAST;
    case WindowEdge::kEast:
      return GDK_WINDOW_EDGE_EAST;
    case WindowEdge::kSouthEast:
      return GDK_WINDOW_EDGE_SOUTH_EAST;
    case WindowEdge::kSouth:
      return GDK_WINDOW_EDGE_SOUTH;
    case WindowEdge::kSouthWest:
      return GDK_WINDOW_EDGE_SOUTH_WEST;
    case WindowEdge::kWest:
      return GDK_WINDOW_EDGE_WEST;
    case WindowEdge::kNorthWest:
      return GDK_WINDOW_EDGE_NORTH_WEST;
  }
  // Reached only for a value outside the eight enumerators, for example one cast from an integer.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

}  // namespace

Result<Unit> GtkWindowControl::start_resize_dragging(WindowEdge edge) {
  // Same precondition as start_dragging: a primary press copied by on_press and not yet released.
  if (!press_) return Error("cannot resize the window: no mouse button is held down");
  const GdkEventButton& press = press_->button;
  // The window manager applies the window's geometry hints (its minimum size)
  // while it resizes.
  gtk_window_begin_resize_drag(window_, gdk_edge(edge), static_cast<gint>(press.button),
                               static_cast<gint>(press.x_root), static_cast<gint>(press.y_root), press.time);
  gdk_event_free(press_);
  press_ = nullptr;
  return Unit{};
}

void GtkWindowControl::set_size(int width, int height) {
  gtk_window_resize(window_, width, height);
}
void GtkWindowControl::set_position(int x, int y) {
  gtk_window_move(window_, x, y);
}
void GtkWindowControl::set_title(const std::string& title) {
  gtk_window_set_title(window_, title.c_str());
}
std::string GtkWindowControl::title() {
  const char* t = gtk_window_get_title(window_);
  // An untitled window gives an empty string instead of a null pointer.
  return t ? t : "";
}
WindowControl::Size GtkWindowControl::inner_size() {
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  return {w, h};
}
double GtkWindowControl::scale_factor() {
  // GTK's scale factor is an integer, such as 1 or 2, returned here as a double.
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_));
}

}  // namespace vantle::gtk
