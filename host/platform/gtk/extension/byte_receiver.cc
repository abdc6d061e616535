// The web process extension: receives the open files that the host sends as
// `read_file_bytes` answers and hands each to the page as a byte array of its
// main world, without serialising the bytes.
//
// Script values belong to the web process's main thread: the array is made,
// filled and handed over there. A worker thread reads the file in chunks and
// passes them over through a short queue; the main thread copies each chunk
// into the array while the worker reads the next.
//
// The array is made by the page's engine and filled in place: an ArrayBuffer
// over memory allocated here would have to leave the engine's caged heap,
// which the web process forbids (it aborts).
//
// The host keeps the check of which files may be read; this side only reads
// the descriptors it is given.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/base/os_error.h"
#include "core/base/unique_fd.h"
#include "platform/gtk/bridge_messages.h"
#include "platform/gtk/byte_messages.h"
#include "platform/gtk/extension/bridge_channel.h"
#include "platform/gtk/gobject_ptr.h"

namespace vantle::gtk {
namespace {

// The page's main-world script context of its current document, kept on the
// page object (the page no longer names its main frame).
constexpr const char* kMainWorldKey = "vantle-main-world";

// Bytes a worker read, waiting for the main thread to copy them. The buffers
// go back to the worker once copied, so a file costs a few of them.
struct Chunk {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::unique_ptr<guint8[]> bytes;
};

// One file on its way to the page. Shared by its GTask and the main-thread
// callbacks that copy chunks. `context` and `array` are touched only on the
// main thread; the worker sees the file, the sizes and the queue.
struct Reading {
  std::uint64_t id = 0;
  UniqueFd fd;
  GObjectPtr<JSCContext> context;
  GObjectPtr<JSCValue> array;
  std::size_t size = 0;
  // Main thread: bytes copied into the array.
  std::size_t copied = 0;

  std::mutex mutex;
  std::condition_variable room;  // the queue has room again
  std::deque<Chunk> queue;
  std::vector<std::unique_ptr<guint8[]>> spare;  // copied buffers for the worker
  bool copy_scheduled = false;                   // a main-thread callback will empty the queue
  std::string error;                             // set by the worker before it finishes
};

// Small chunks stay in the processor's cache between the worker's read and
// the main thread's copy (measured with bench/bytes: 256 KiB beat 1-4 MiB by a
// third); the queue bounds what a slow page holds to 8 MiB.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;
constexpr std::size_t kQueuedChunks = 32;

// Main thread: copies every queued chunk into the page's array.
void copy_queued(Reading& reading) {
  std::deque<Chunk> chunks;
  {
    std::lock_guard lock(reading.mutex);
    chunks.swap(reading.queue);
    reading.copy_scheduled = false;
  }
  if (!chunks.empty() && reading.array) {
    gsize length = 0;
    auto* data = static_cast<guint8*>(jsc_value_typed_array_get_data(reading.array.get(), &length));
    for (const Chunk& chunk : chunks) {
      if (!data || chunk.offset + chunk.length > length) continue;
      std::memcpy(data + chunk.offset, chunk.bytes.get(), chunk.length);
      reading.copied = std::max(reading.copied, chunk.offset + chunk.length);
    }
  }
  {
    std::lock_guard lock(reading.mutex);
    for (Chunk& chunk : chunks) reading.spare.push_back(std::move(chunk.bytes));
  }
  reading.room.notify_one();
}

// Worker thread: reads up to the size measured on arrival, from the file's
// start (the descriptor's offset is shared with the host, so positions are
// explicit). A file that shrank meanwhile gives fewer bytes.
void read_file(const std::shared_ptr<Reading>& shared) {
  Reading& reading = *shared;
  std::size_t offset = 0;
  while (offset < reading.size) {
    const std::size_t wanted = std::min(kChunkBytes, reading.size - offset);
    Chunk chunk{offset, 0, nullptr};
    {
      std::unique_lock lock(reading.mutex);
      reading.room.wait(lock, [&reading] { return reading.queue.size() < kQueuedChunks; });
      if (!reading.spare.empty()) {
        chunk.bytes = std::move(reading.spare.back());
        reading.spare.pop_back();
      }
    }
    if (!chunk.bytes) chunk.bytes.reset(new guint8[kChunkBytes]);
    std::size_t filled = 0;
    while (filled < wanted) {
      ssize_t n =
          ::pread(reading.fd.get(), chunk.bytes.get() + filled, wanted - filled, static_cast<off_t>(offset + filled));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        const int error_number = errno;
        std::lock_guard lock(reading.mutex);
        reading.error = os_error_text(error_number);
        return;
      }
      if (n == 0) break;
      filled += static_cast<std::size_t>(n);
    }
    chunk.length = filled;
    offset += filled;
    if (filled > 0) {
      bool schedule = false;
      {
        std::lock_guard lock(reading.mutex);
        reading.queue.push_back(std::move(chunk));
        schedule = !std::exchange(reading.copy_scheduled, true);
      }
      // The callback holds the reading until it ran.
      if (schedule)
        g_idle_add_full(
            G_PRIORITY_HIGH,
            [](gpointer data) noexcept -> gboolean {
              try {
                copy_queued(**static_cast<std::shared_ptr<Reading>*>(data));
              } catch (...) {
              }
              return G_SOURCE_REMOVE;
            },
            new std::shared_ptr<Reading>(shared),
            [](gpointer data) { delete static_cast<std::shared_ptr<Reading>*>(data); });
    }
    if (filled < wanted) break;  // the file shrank
  }
}

void read_in_thread(GTask* task, gpointer, gpointer task_data, GCancellable*) noexcept {
  auto& shared = *static_cast<std::shared_ptr<Reading>*>(task_data);
  try {
    read_file(shared);
  } catch (...) {
    std::lock_guard lock(shared->mutex);
    shared->error = "the file could not be read";
  }
  g_task_return_boolean(task, TRUE);
}

// Logs and clears a script exception; true when there was one.
bool take_exception(JSCContext* context, const char* doing) {
  JSCException* exception = jsc_context_get_exception(context);
  if (!exception) return false;
  std::fprintf(stderr, "vantle: %s: %s\n", doing, jsc_exception_get_message(exception));
  jsc_context_clear_exception(context);
  return true;
}

// Main thread: hands the bytes (or the error) to the page's bridge script.
void deliver(Reading& reading) {
  JSCContext* context = reading.context.get();
  if (!context) return;  // the page had no document to receive bytes
  GObjectPtr<JSCValue> host(jsc_context_get_value(context, "__VANTLE_HOST__"));
  if (!host || !jsc_value_is_object(host.get())) return;
  GObjectPtr<JSCValue> receive(jsc_value_object_get_property(host.get(), "receiveBytes"));
  if (!receive || !jsc_value_is_function(receive.get())) return;

  GObjectPtr<JSCValue> id(jsc_value_new_number(context, static_cast<double>(reading.id)));
  GObjectPtr<JSCValue> bytes;
  GObjectPtr<JSCValue> error;
  if (reading.error.empty() && reading.array) {
    if (reading.copied < reading.size)
      bytes.reset(jsc_value_object_invoke_method(reading.array.get(), "subarray", G_TYPE_DOUBLE, 0.0, G_TYPE_DOUBLE,
                                                 static_cast<double>(reading.copied), G_TYPE_NONE));
    else
      bytes.reset(JSC_VALUE(g_object_ref(reading.array.get())));
    error.reset(jsc_value_new_null(context));
  } else {
    bytes.reset(jsc_value_new_null(context));
    error.reset(
        jsc_value_new_string(context, reading.error.empty() ? "the file could not be read" : reading.error.c_str()));
  }
  if (!bytes || !error) return;
  JSCValue* arguments[] = {id.get(), bytes.get(), error.get()};
  GObjectPtr<JSCValue> returned(jsc_value_function_callv(receive.get(), 3, arguments));
  take_exception(context, "the page did not take a file's bytes");
}

void on_read(GObject*, GAsyncResult* result, gpointer) noexcept {
  auto& reading = **static_cast<std::shared_ptr<Reading>*>(g_task_get_task_data(G_TASK(result)));
  try {
    g_task_propagate_boolean(G_TASK(result), nullptr);
    // The worker is done: what it queued last is copied here, not left to
    // callbacks that may run after this one.
    copy_queued(reading);
    deliver(reading);
  } catch (...) {
  }
  // The reading may be freed on another thread; script values go here.
  reading.array.reset();
  reading.context.reset();
}

// Main thread: sizes the file and makes its byte array in the page's main
// world; fills `reading.error` when either fails.
void prepare(Reading& reading, WebKitWebPage* page) {
  struct stat info {};
  if (::fstat(reading.fd.get(), &info) != 0) {
    reading.error = os_error_text(errno);
    return;
  }
  reading.size = static_cast<std::size_t>(info.st_size);
  auto* main_world = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kMainWorldKey));
  if (!main_world) {
    reading.error = "the page is not ready for file bytes";
    return;
  }
  reading.context.reset(JSC_CONTEXT(g_object_ref(main_world)));
  reading.array.reset(jsc_value_new_typed_array(main_world, JSC_TYPED_ARRAY_UINT8, reading.size));
  if (take_exception(main_world, "no byte array for a file") || !reading.array ||
      !jsc_value_is_typed_array(reading.array.get())) {
    reading.array.reset();
    reading.error = os_error_text(ENOMEM);
    return;
  }
  gsize length = 0;
  auto* data = jsc_value_typed_array_get_data(reading.array.get(), &length);
  if (length != reading.size || (!data && length > 0)) {
    reading.array.reset();
    reading.error = os_error_text(ENOMEM);
  }
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) noexcept {
  try {
    if (g_strcmp0(webkit_user_message_get_name(message), kBytesFileMessage) != 0) return FALSE;
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* fds = webkit_user_message_get_fd_list(message);
    if (!parameters || !fds || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kBytesFileParameters))) return TRUE;
    guint64 id = 0;
    gint32 index = 0;
    g_variant_get(parameters, kBytesFileParameters, &id, &index);

    auto shared = std::make_shared<Reading>();
    Reading* reading = shared.get();
    GObjectPtr<GTask> task(g_task_new(page, nullptr, on_read, nullptr));
    g_task_set_task_data(task.get(), new std::shared_ptr<Reading>(std::move(shared)),
                         [](gpointer data) { delete static_cast<std::shared_ptr<Reading>*>(data); });
    reading->id = id;
    GError* raw = nullptr;
    reading->fd = UniqueFd(g_unix_fd_list_get(fds, index, &raw));
    GErrorPtr error(raw);
    if (error)
      reading->error = error->message;
    else
      prepare(*reading, page);
    if (reading->error.empty() && reading->size > 0)
      g_task_run_in_thread(task.get(), read_in_thread);
    else
      g_task_return_boolean(task.get(), TRUE);
  } catch (...) {
  }
  return TRUE;
}

// A new document's window in some frame and world: remember the main frame's
// main world. Releasing the previous document's context lets its window go.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) noexcept {
  try {
    if (world != webkit_script_world_get_default() || !webkit_frame_is_main_frame(frame)) return;
    // Only the app's page receives file bytes; any other document gets none.
    JSCContext* context = is_app_frame(frame) ? webkit_frame_get_js_context_for_script_world(frame, world) : nullptr;
    g_object_set_data_full(G_OBJECT(page), kMainWorldKey, context, g_object_unref);
  } catch (...) {
  }
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) noexcept {
  try {
    g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
    webkit_web_page_send_message_to_view(page, webkit_user_message_new(kBytesReadyMessage, nullptr), nullptr, nullptr,
                                         nullptr);
  } catch (...) {
  }
}

}  // namespace
}  // namespace vantle::gtk

// The release this extension was built for, readable in the installed file
// (`nm -D`, `strings`): an update replaces it together with the executable.
extern "C" G_MODULE_EXPORT const char vantle_web_extension_version[] = VANTLE_VERSION;

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant* user_data) {
  // Read only; the typedef's const does not fit the GVariant functions.
  auto* data = const_cast<GVariant*>(user_data);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  if (!data || !g_variant_is_of_type(data, G_VARIANT_TYPE(vantle::gtk::kExtensionParameters))) return;
  const gchar* protocol = nullptr;
  gboolean dev_server = FALSE;
  g_variant_get(data, "(&sb)", &protocol, &dev_server);
  if (g_strcmp0(protocol, vantle::gtk::kBytesProtocol) != 0) return;
  vantle::gtk::install_bridge_channel(extension, dev_server);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(vantle::gtk::on_window_object_cleared), nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(vantle::gtk::on_page_created), nullptr);
}
