/*
 * Restarts or quits the running program. `own_command_line` and `own_executable_path` read this
 * process's arguments and file from /proc. GtkProcessControl either re-executes its launcher with
 * the arguments it keeps, or records an exit code and quits the GApplication.
 */
#include "platform/gtk/process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/base/os_error.h"

namespace vantle::gtk {

std::vector<std::string> own_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  // Arguments in the file are separated by NUL bytes: "a\0b\0" gives {"a", "b"}. After the last
  // NUL, start equals the size, so no empty entry is added.
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

std::string own_executable_path() {
  std::string path(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink writes no terminating NUL, so on success the buffer is cut to the n bytes it wrote;
  // on failure the link's own path is returned.
  if (n <= 0) return "/proc/self/exe";
  path.resize(static_cast<std::size_t>(n));
  return path;
}

Result<Unit> GtkProcessControl::restart() {
  std::vector<char*> argv;
  for (auto& a : argv_) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Buffered output is flushed first because execv replaces the process, and anything still
  // buffered would be lost.
  std::fflush(nullptr);
  // The launcher, not /proc/self/exe: after an update it points at the new release.
  ::execv(executable_.c_str(), argv.data());
  // execv returns only when it fails, so reaching this line means the restart did not happen.
  std::string failure = "restart failed: " + executable_ + ": " + os_error_text(errno);
  std::fprintf(stderr, "vantle: %s\n", failure.c_str());
  return Error(failure);
}

void GtkProcessControl::exit(int code) {
  // The code is stored before quitting so it can still be read through exit_code() after the loop
  // ends.
  exit_code_ = code;
  if (before_quit_) before_quit_();
  g_application_quit(app_);
}

}  // namespace vantle::gtk
