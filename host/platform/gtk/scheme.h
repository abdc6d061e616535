// The app scheme: vantle://app/<path> serves the packaged interface from the
// table compiled into the executable, and parked byte answers once.
#pragma once

#include <webkit2/webkit2.h>

#include "core/bridge/byte_store.h"

namespace vantle::gtk {

inline constexpr const char* kScheme = "vantle";
inline constexpr const char* kAppOrigin = "vantle://app";

// Registers the scheme on `context` and marks it secure. `bytes` outlives the context.
void register_app_scheme(WebKitWebContext* context, ByteStore& bytes);

}  // namespace vantle::gtk
