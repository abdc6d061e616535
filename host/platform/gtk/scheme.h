// The app scheme: vantle://app/<path> serves the packaged interface from the
// table compiled into the executable, and parked byte answers once; the app's
// page POSTs bytes for a command's arguments to vantle://app/__bytes/ and
// gets back their handle.
#pragma once

#include <webkit2/webkit2.h>

#include "core/bridge/byte_handles.h"
#include "core/bridge/byte_store.h"

namespace vantle::gtk {

inline constexpr const char* kScheme = "vantle";
inline constexpr const char* kAppOrigin = "vantle://app";
inline constexpr const char* kUploadPath = "/__bytes/";

// Registers the scheme on `context` and marks it secure. `bytes` and
// `handles` outlive the context; without `handles` uploads are not taken.
void register_app_scheme(WebKitWebContext* context, ByteStore& bytes, ByteHandles* handles);

}  // namespace vantle::gtk
