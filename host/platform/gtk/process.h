// ProcessControl: restart by executing the same program again; exit by
// quitting the application's event loop.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "core/services.h"

namespace vantle::gtk {

class GtkProcessControl final : public ProcessControl {
 public:
  GtkProcessControl(GApplication* app, std::vector<std::string> argv) : app_(app), argv_(std::move(argv)) {}
  void restart() override;
  void exit(int code) override;
  int exit_code() const { return exit_code_; }

 private:
  GApplication* app_;
  std::vector<std::string> argv_;
  int exit_code_ = 0;
};

// The command line of this process, read from /proc/self/cmdline.
std::vector<std::string> own_command_line();

}  // namespace vantle::gtk
