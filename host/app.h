// The host's entry point.
#pragma once

namespace vantle_lib {

// Builds and runs the application: settings, services, command table, menu,
// window `main` with the packaged interface, then the event loop. Returns the
// process exit status once the event loop has ended. A failure to build or
// run the application ends the process with a message that names it.
int run();

}  // namespace vantle_lib
