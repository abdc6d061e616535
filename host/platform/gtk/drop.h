// Files dropped from the desktop onto the web view.
//
// Workaround: WebKitGTK (seen with 2.50 on Linux) gives the page's drop event
// an empty dataTransfer.files. GTK's own drag data carries the file URIs as
// the drag enters, so we hand their paths to the page script (bridge.js),
// which turns the empty drop into the window event `vantle:drop-paths` with
// the paths and the pointer position; the page reads a file only when the
// window it landed on takes files. Delete this once the web view fills
// dataTransfer.files itself.
#pragma once

#include "core/bridge/file_commands.h"
#include "platform/gtk/web_view.h"

namespace vantle::gtk {

// Dropped files become readable by path (read_file_bytes, upload_file): the user handed them over.
void watch_file_drops(WebView& view, ChosenFiles& chosen);

}  // namespace vantle::gtk
