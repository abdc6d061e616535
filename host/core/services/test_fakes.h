// Fakes of the platform services for tests.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/bridge/byte_channel.h"
#include "core/services/services.h"

namespace vantle::testing {

// Collects posted tasks; run_all() runs them on the test's thread.
class FakeMainThread final : public MainThread {
 public:
  // Takes the lock because `post` may be called from any thread; the task is only queued here and
  // runs later in run_all().
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Runs posted tasks (including ones they post) until none are left.
  void run_all() {
    // The lock is released before each task runs, so a task that posts more work does not
    // deadlock; the new tasks join the back of the queue and run in this same loop, first in,
    // first out.
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

// Records each window call as text in `calls`, so tests can check their order; `maximized` and
// `fullscreen` hold the state the getters report, and `pressed` stands for a pointer press being
// under way.
class FakeWindow final : public WindowControl {
 public:
  std::vector<std::string> calls;
  bool fullscreen = false;
  bool maximized = false;
  bool pressed = false;
  void minimize() override { calls.push_back("minimize"); }
  void maximize() override {
    maximized = true;
    calls.push_back("maximize");
  }
  void unmaximize() override {
    maximized = false;
    calls.push_back("unmaximize");
  }
  void toggle_maximize() override {
    maximized = !maximized;
    calls.push_back("toggle_maximize");
  }
  bool is_maximized() override { return maximized; }
  bool is_minimized() override { return false; }
  bool is_fullscreen() override { return fullscreen; }
  void set_fullscreen(bool on) override {
    fullscreen = on;
    calls.push_back(on ? "fullscreen" : "unfullscreen");
  }
  bool is_focused() override { return true; }
  bool is_visible() override { return true; }
  void close() override { calls.push_back("close"); }
  Result<Unit> start_dragging() override {
    // With no press the move fails and nothing is recorded, so `calls` lists only moves that
    // started.
    if (!pressed) return Error("cannot drag the window: no mouse button is held down");
    calls.push_back("start_dragging");
    return Unit{};
  }
  Result<Unit> start_resize_dragging(WindowEdge edge) override {
    if (!pressed) return Error("cannot resize the window: no mouse button is held down");
    // The edge is recorded as its enumerator's number; for example, kEast gives
    // "start_resize_dragging 2".
    calls.push_back("start_resize_dragging " + std::to_string(static_cast<int>(edge)));
    return Unit{};
  }
  void set_size(int w, int h) override { calls.push_back("set_size " + std::to_string(w) + "x" + std::to_string(h)); }
  // The coordinates are not recorded, only that the call happened.
  void set_position(int x, int y) override { calls.push_back("set_position"); }
  void set_title(const std::string& t) override { calls.push_back("set_title " + t); }
  std::string title() override { return "Vantle"; }
  Size inner_size() override { return {1300, 820}; }
  double scale_factor() override { return 1; }
};

// Both dialogs run `while_open` before they answer, so a test can act while a panel is still open;
// pick_files keeps the last title, and save_file keeps every request in order.
class FakeDialog final : public FileDialog {
 public:
  std::vector<std::string> answer;  // empty: the user cancels
  std::string shown_title;
  // Runs while a panel is "open" (before it answers), e.g. to hold it open.
  std::function<void()> while_open;
  std::vector<std::string> pick_files(const std::string& title) override {
    shown_title = title;
    if (while_open) while_open();
    return answer;
  }
  std::optional<std::string> save_answer;  // nullopt: the user cancels
  std::vector<SaveFileRequest> save_requests;
  std::optional<std::string> save_file(const SaveFileRequest& request) override {
    save_requests.push_back(request);
    if (while_open) while_open();
    return save_answer;
  }
};

class FakeOpener final : public Opener {
 public:
  std::vector<std::string> opened;
  Result<Unit> open_url(const std::string& url) override {
    opened.push_back(url);
    return Unit{};
  }
  Result<Unit> reveal(const std::string& path) override {
    opened.push_back("reveal " + path);
    return Unit{};
  }
};

class FakeProcess final : public ProcessControl {
 public:
  int restarts = 0;
  std::string restart_failure;  // non-empty: restarting fails with this text
  std::vector<int> exits;
  // Counts every attempt, including the ones that fail.
  Result<Unit> restart() override {
    ++restarts;
    if (!restart_failure.empty()) return Error(restart_failure);
    return Unit{};
  }
  void exit(int code) override { exits.push_back(code); }
};

class FakeByteChannel final : public ByteChannel {
 public:
  bool is_ready = true;
  std::vector<std::pair<std::uint64_t, UniqueFd>> sent;
  bool ready() const override { return is_ready; }
  // Takes ownership of each file and keeps it with its id, in the order the sends came.
  void send(std::uint64_t id, UniqueFd file) override { sent.emplace_back(id, std::move(file)); }
};

}  // namespace vantle::testing
