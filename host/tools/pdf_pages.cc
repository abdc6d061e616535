// Writes image files as a report PDF the way `export_report_pdf` does after
// its save panel, with the report view's 816 x 1056 page: for the benchmark
// (bench/pdf.bench.ts) and for trying decoders by hand.
//   vantle_pdf_pages OUT.pdf TITLE IMAGE...
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/pdf/pdf_export.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.pdf TITLE IMAGE...\n", argv[0]);
    return 2;
  }
  vantle::ExportReportPdfArgs args;
  args.title = argv[2];
  args.page_width_px = 816;
  args.page_height_px = 1056;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    args.images.push_back({{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, {}});
  }
  auto written = vantle::write_report_pdf(args, argv[1]);
  if (!written.ok()) {
    std::fprintf(stderr, "%s\n", written.error().message().c_str());
    return 1;
  }
  return 0;
}
