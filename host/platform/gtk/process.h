// ProcessControl: restart by executing the same program again; exit by
// quitting the application's event loop.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "core/services/services.h"

namespace vantle::gtk {

class GtkProcessControl final : public ProcessControl {
 public:
  // `executable` is what a restart runs: the launcher the program was
  // started from (install_layout.h), so that a restart after an update runs
  // the release the update switched to.
  GtkProcessControl(GApplication* app, std::vector<std::string> argv, std::string executable)
      : app_(app), argv_(std::move(argv)), executable_(std::move(executable)) {}
  Result<Unit> restart() override;
  void exit(int code) override;
  int exit_code() const { return exit_code_; }
  // Runs on the main thread just before `exit` quits the event loop (which
  // cannot end while a panel's nested loop runs).
  void set_before_quit(std::function<void()> before_quit) { before_quit_ = std::move(before_quit); }

 private:
  GApplication* app_;
  std::vector<std::string> argv_;
  std::string executable_;
  int exit_code_ = 0;
  std::function<void()> before_quit_;
};

// The command line of this process, read from /proc/self/cmdline.
std::vector<std::string> own_command_line();

// The absolute path of this program's file (from /proc/self/exe).
std::string own_executable_path();

}  // namespace vantle::gtk
