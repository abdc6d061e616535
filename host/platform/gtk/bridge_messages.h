// The messages that carry the command bridge between the page, the web
// process extension (extension/bridge_channel.cc) and the host.
//
// The extension gives the app's page (origin_policy.h: the main frame at the
// app's origin) one function, `window.__VANTLE_CHANNEL__(request, done)`,
// which the bridge script takes and removes before any page script runs.
// Each call becomes one message to the host:
//
//   extension -> host  kBridgeRequestMessage, parameters "(sbs)": the URI of
//                      the document that called, whether it is in the main
//                      frame, and the request text.
//   host -> extension  its reply, parameters "(bs)": true and the answer
//                      envelope, or false and the error text; the extension
//                      calls `done(ok, text)`.
//
// The host checks the frame against the origin rule before it reads the
// request, so a page the extension should not have served is refused there too.
#pragma once

namespace vantle::gtk {

inline constexpr const char* kBridgeChannelName = "__VANTLE_CHANNEL__";
inline constexpr const char* kBridgeRequestMessage = "vantle-bridge-request";
inline constexpr const char* kBridgeRequestParameters = "(sbs)";
inline constexpr const char* kBridgeReplyParameters = "(bs)";
// The extension's initialisation data: the byte protocol's name
// (byte_messages.h) and whether the host runs with --dev.
inline constexpr const char* kExtensionParameters = "(sb)";

}  // namespace vantle::gtk
