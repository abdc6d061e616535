// The platform services that commands use. Each backend (GTK today) gives one
// implementation; tests give fakes. Unless stated otherwise, methods are called
// on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/result.h"

namespace vantle {

// Runs work on the main thread. `post` may be called from any thread; the task
// runs later, in order, on the main thread's event loop.
class MainThread {
 public:
  virtual ~MainThread() = default;
  virtual void post(std::function<void()> task) = 0;
};

// An edge or corner of the window that a resize starts from.
enum class WindowEdge { kNorth, kNorthEast, kEast, kSouthEast, kSouth, kSouthWest, kWest, kNorthWest };

// The edge the page names ("north", "north-east", ... "north-west"), or
// nullopt for any other text.
inline std::optional<WindowEdge> parse_window_edge(std::string_view name) {
  constexpr std::pair<std::string_view, WindowEdge> kNames[] = {
      {"north", WindowEdge::kNorth}, {"north-east", WindowEdge::kNorthEast},
      {"east", WindowEdge::kEast},   {"south-east", WindowEdge::kSouthEast},
      {"south", WindowEdge::kSouth}, {"south-west", WindowEdge::kSouthWest},
      {"west", WindowEdge::kWest},   {"north-west", WindowEdge::kNorthWest},
  };
  for (const auto& [text, edge] : kNames)
    if (text == name) return edge;
  return std::nullopt;
}

// The application window `main`.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void toggle_maximize() = 0;
  virtual bool is_maximized() = 0;
  virtual bool is_minimized() = 0;
  virtual bool is_fullscreen() = 0;
  virtual void set_fullscreen(bool on) = 0;
  virtual bool is_focused() = 0;
  virtual bool is_visible() = 0;
  virtual void close() = 0;
  // Starts a move of the window from the last pointer press in the web view.
  // Fails when no press is under way.
  virtual Result<Unit> start_dragging() = 0;
  // Starts the window manager's resize from `edge`, from the last pointer
  // press in the web view. Fails when no press is under way; the window's
  // minimum size still holds during the resize.
  virtual Result<Unit> start_resize_dragging(WindowEdge edge) = 0;
  virtual void set_size(int width, int height) = 0;
  virtual void set_position(int x, int y) = 0;
  virtual void set_title(const std::string& title) = 0;
  virtual std::string title() = 0;
  struct Size {
    int width;
    int height;
  };
  virtual Size inner_size() = 0;
  virtual double scale_factor() = 0;
};

// What the save panel shows.
struct SaveFileRequest {
  std::string title;           // the panel's title
  std::string filter_name;     // the one file-type filter, e.g. "PDF"
  std::string extension;       // its single extension, without the dot, e.g. "pdf"
  std::string suggested_name;  // put in the name field; no folder is preset
};

// The native file dialogs.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Main thread. Shows the save panel, modal to the application and not
  // attached to the window, and returns when the user is done: the chosen
  // path (file-system bytes, possibly not UTF-8), or nullopt when cancelled.
  virtual std::optional<std::string> save_file(const SaveFileRequest& request) = 0;
  // Shows the dialog and blocks the calling worker thread until the user is
  // done; the dialog itself runs on the main thread. An empty list means the
  // user cancelled. Must not be called on the main thread.
  virtual std::vector<std::string> pick_files(const std::string& title) = 0;
};

// Hands addresses to the system's default handler.
class Opener {
 public:
  virtual ~Opener() = default;
  virtual Result<Unit> open_url(const std::string& url) = 0;
  virtual Result<Unit> reveal(const std::string& path) = 0;
};

// Ends or restarts this process.
class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // Replaces this process with a fresh start of the program; returns only
  // when that fails.
  virtual Result<Unit> restart() = 0;
  virtual void exit(int code) = 0;
};

}  // namespace vantle
