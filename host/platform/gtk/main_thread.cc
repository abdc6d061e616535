/*
 * Runs posted tasks on the GLib default main context: `post` boxes each task on the heap and hands
 * it to an idle source, which runs it once and then frees it.
 */
#include "platform/gtk/main_thread.h"

#include <glib.h>

#include <cstdio>

namespace vantle::gtk {

namespace {

// Exceptions are logged here rather than let out of a C callback. G_SOURCE_REMOVE ends the source,
// so `delete_task` frees the box right after the one run.
gboolean run_task(gpointer data) noexcept {
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantle: a main-thread task failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "vantle: a main-thread task failed\n");
  }
  return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) noexcept {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void GtkMainThread::post(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, new std::function<void()>(std::move(task)), delete_task);
}

}  // namespace vantle::gtk
