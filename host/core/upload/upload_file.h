// `upload_file`: sends a file the user handed over as a multipart form,
// streamed from the open file, so that a file of any size costs one buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/bridge/args.h"

namespace vantle {

class ChosenFiles;

// The most of the server's answer that is kept, in bytes.
inline constexpr std::size_t kUploadAnswerLimit = 64 * 1024;

struct UploadFileArgs {
  std::string path;
  // http or https.
  std::string url;
  // Sent as "Authorization: Bearer <token>"; nothing is sent when empty.
  std::string token;
  // Text parts, sent before the file part in the order of their names.
  std::vector<std::pair<std::string, std::string>> fields;
  // The file part's name and type ("application/octet-stream" when empty).
  std::string file_name;
  std::string content_type;
  // Names the upload in its progress events.
  std::string upload_id;
  static UploadFileArgs decode(ArgReader& r) {
    UploadFileArgs a;
    a.path = r.text("path").value_or("");
    a.url = r.text("url").value_or("");
    a.token = r.text("token").value_or("");
    a.fields = r.text_map("fields").value_or(std::vector<std::pair<std::string, std::string>>{});
    a.file_name = r.text("fileName").value_or("");
    a.content_type = r.text("contentType").value_or("");
    a.upload_id = r.text("uploadId").value_or("");
    return a;
  }
};

struct UploadAnswer {
  long status = 0;
  // At most kUploadAnswerLimit bytes of the answer's body, cut at a character.
  std::string body;
};

// Bytes of the request body sent so far, of `total`.
struct UploadProgress {
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  bool operator==(const UploadProgress&) const = default;
};

// Called on the uploading thread whenever the count changes, and again while
// the answer is awaited (possibly with the same count). Unthrottled.
using OnUploadProgress = std::function<void(const UploadProgress&)>;

// Streams the file at `args.path` to `args.url` as a multipart form (the
// fields, then the file part named "file") and answers the HTTP status and
// the start of the answer, whatever the status. Fails, without connecting,
// when the user never handed the file over or the address is not http(s);
// with "<system text> (os error N)" when the file cannot be opened or read;
// and with the transfer's own text on a network failure. Blocks; any thread.
Result<UploadAnswer> upload_file(const UploadFileArgs& args, const ChosenFiles& chosen,
                                 const OnUploadProgress& on_progress);

}  // namespace vantle
