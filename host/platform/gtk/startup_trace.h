// Start-up timing for benchmarks. With VANTLE_TRACE_STARTUP set, the host
// prints to stdout:
// - "vantle-trace: load-started" (and -committed, -finished) as the first
//   page loads;
// - "vantle-trace: first-paint" once the web view has finished loading its
//   first page and the window has painted the next frame;
// - "vantle-trace: screen-ready" when the page reports its first screen
//   complete (drawn, fonts loaded, two frames later) through the
//   `vantleStartup` script message handler, which exists only while tracing.
#pragma once

#include <webkit2/webkit2.h>

namespace vantle::gtk {

void trace_first_paint(WebKitWebView* view);
void trace_screen_ready(WebKitUserContentManager* content);

}  // namespace vantle::gtk
