// Start-up timing for benchmarks: with VANTLE_TRACE_STARTUP set, prints the
// line "vantle-trace: first-paint" to stdout once the web view has finished
// loading its first page and the window has painted the next frame.
#pragma once

#include <webkit2/webkit2.h>

namespace vantle::gtk {

void trace_first_paint(WebKitWebView* view);

}  // namespace vantle::gtk
