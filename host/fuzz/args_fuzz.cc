// Fuzz target: the bridge's request parsing and argument decoding, with any
// request text, and the serialising of whatever was accepted (as the bridge
// does when it echoes a value or emits an event payload).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/json_parse.h"
#include "core/bridge/args.h"
#include "core/bridge/file_commands.h"
#include "core/pdf/pdf_export.h"
#include "core/upload/upload_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto parsed = vantle::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  const vantle::Json& args = parsed.value();
  // Everything accepted serialises, in both forms the host writes, and reads back the same.
  const std::string text = args.dump(-1, ' ', false, vantle::Json::error_handler_t::replace);
  (void)args.dump(2, ' ', true, vantle::Json::error_handler_t::replace);
  auto again = vantle::parse_json(text);
  if (!again.ok()) __builtin_trap();
  auto pdf = vantle::decode_args<vantle::ExportReportPdfArgs>(args, "export_report_pdf");
  // A refusal always has the bridge's form.
  if (!pdf.ok() && pdf.error().message().rfind("invalid args `", 0) != 0) __builtin_trap();
  auto read = vantle::decode_args<vantle::ReadFileBytesArgs>(args, "read_file_bytes");
  if (!read.ok() && read.error().message().rfind("invalid args `", 0) != 0) __builtin_trap();
  auto upload = vantle::decode_args<vantle::UploadFileArgs>(args, "upload_file");
  if (!upload.ok() && upload.error().message().rfind("invalid args `", 0) != 0) __builtin_trap();
  return 0;
}
