// MainThread over the GLib main loop.
#pragma once

#include "core/services/services.h"

namespace vantle::gtk {

class GtkMainThread final : public MainThread {
 public:
  // Any thread: the task runs from an idle source of the default main context.
  void post(std::function<void()> task) override;
};

}  // namespace vantle::gtk
