// Fuzz target: the bridge's argument decoding, with any request text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/bridge/args.h"
#include "core/bridge/file_commands.h"
#include "core/pdf/pdf_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vantle::Json args = vantle::Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) return 0;
  auto pdf = vantle::decode_args<vantle::ExportReportPdfArgs>(args, "export_report_pdf");
  // A refusal always has the bridge's form.
  if (!pdf.ok() && pdf.error().message().rfind("invalid args `", 0) != 0) __builtin_trap();
  auto read = vantle::decode_args<vantle::ReadFileBytesArgs>(args, "read_file_bytes");
  if (!read.ok() && read.error().message().rfind("invalid args `", 0) != 0) __builtin_trap();
  return 0;
}
