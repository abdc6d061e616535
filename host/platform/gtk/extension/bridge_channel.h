// The command bridge's side in the web process: the channel function for the
// app's page (bridge_messages.h).
#pragma once

#include <webkit2/webkit-web-extension.h>

namespace vantle::gtk {

// Once, at the extension's initialisation: from then on every new document
// of the app's page gets the channel function. `dev_server` allows the
// development server's origin as well.
void install_bridge_channel(WebKitWebExtension* extension, bool dev_server);

// Whether `frame` holds the app's page in the main frame, so it may have the
// bridge and file bytes.
bool is_app_frame(WebKitFrame* frame);

}  // namespace vantle::gtk
