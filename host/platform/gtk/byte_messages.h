// The messages between the host and its web process extension
// (extension/byte_receiver.cc) that carry `read_file_bytes` answers.
//
//   extension -> host  kBytesReadyMessage, no parameters: sent when the
//                      extension serves a page; from then on files may be sent.
//   host -> extension  kBytesFileMessage, parameters "(th)": the file id that
//                      the command's answer names, and the index of the open
//                      file in the message's descriptor list.
//
// The extension reads the file and calls the page's
// `window.__VANTLE_HOST__.receiveBytes(id, uint8Array, null)`, or
// `receiveBytes(id, null, errorText)` when it cannot be read.
#pragma once

namespace vantle::gtk {

// The initialisation data the host gives the extension. An extension built
// for other messages ignores pages, so the host never waits on it.
inline constexpr const char* kBytesProtocol = "vantle-bytes-1";
inline constexpr const char* kBytesReadyMessage = "vantle-bytes-ready";
inline constexpr const char* kBytesFileMessage = "vantle-bytes-file";
inline constexpr const char* kBytesFileParameters = "(th)";
// The extension's folder beside the executable and its file name.
inline constexpr const char* kExtensionFolder = "web-extension";
inline constexpr const char* kExtensionFile = "libvantle-web-extension.so";

}  // namespace vantle::gtk
