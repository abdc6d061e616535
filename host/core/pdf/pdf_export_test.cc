// Export through the fake save panel, checked by reading the written PDF with
// qpdf and by rendering its pages with pdftoppm.
#include "core/pdf/pdf_export.h"

// Defined before any qpdf header is included, because the qpdf headers read it.
#define POINTERHOLDER_TRANSITION 4
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "core/bridge/byte_handles.h"
#include "core/bridge/command_table.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

namespace fs = std::filesystem;
using Colour = std::array<std::uint8_t, 3>;

// A PNG of one colour; with 4 channels the alpha is `alpha`.
std::vector<std::uint8_t> png(int width, int height, Colour colour, int channels = 3, std::uint8_t alpha = 255) {
  // The width is widened to size_t before multiplying, so the product is never computed in int. A
  // 1632 x 2112 RGB page is 10,340,352 samples.
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * channels);
  // Each step covers one pixel. The three colour bytes are written first, and with 4 channels the
  // fourth byte is the alpha.
  for (std::size_t i = 0; i < pixels.size(); i += channels) {
    std::copy(colour.begin(), colour.end(), pixels.begin() + i);
    if (channels == 4) pixels[i + 3] = alpha;
  }
  std::vector<std::uint8_t> out;
  // The encoder may hand the PNG to the callback in several pieces. Each piece is appended to
  // `out`, which is passed as the context. The last argument is the row stride in bytes.
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, channels, pixels.data(), width * channels);
  return out;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The file is opened in binary mode, so the PPM samples reach the caller byte for byte.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One page rendered at 72 dpi, so one pixel is one point (origin top-left).
struct Rendered {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  Colour at(int x, int y) const {
    // Row-major, three bytes per pixel. On a 612-pixel-wide page, (1, 1) starts at (612 + 1) * 3 =
    // 1839.
    const std::size_t i = (std::size_t(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Rendered render(const fs::path& pdf, int page) {
  const fs::path out = pdf.parent_path() / ("page" + std::to_string(page));
  // With -singlefile, pdftoppm writes `<out>.ppm` with no page number in the name. At -r 72, the
  // pixel size equals the page size in points.
  const std::string command = "pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                              " -singlefile '" + pdf.string() + "' '" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string ppm = read_text(out.string() + ".ppm");
  Rendered r;
  int max = 0, consumed = 0;
  // %n records how far the header reaches. For "P6\n612 792\n255\n" that is 14, and the +1 below
  // skips the single whitespace byte before the samples.
  EXPECT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &r.width, &r.height, &max, &consumed), 3);
  r.rgb.assign(ppm.begin() + consumed + 1, ppm.end());
  // A Letter page is 612 * 792 * 3 = 1,454,112 bytes.
  EXPECT_EQ(r.rgb.size(), std::size_t(r.width) * r.height * 3);
  return r;
}

// Rendering resamples the image, which may move a sample by one.
::testing::AssertionResult near(Colour got, Colour want) {
  // Each channel may differ from the wanted value by up to 2.
  for (int c = 0; c < 3; ++c)
    if (std::abs(int(got[c]) - int(want[c])) > 2)
      return ::testing::AssertionFailure() << "got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                                           << " want " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
  return ::testing::AssertionSuccess();
}

class PdfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the process id and the test, so tests never share files; TearDown
    // removes it. The panel answers out.pdf unless a test resets the answer to cancel.
    dir = fs::temp_directory_path() / ("vantle-pdf-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    dialog.save_answer = (dir / "out.pdf").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  Result<Json> export_pdf(std::vector<std::vector<std::uint8_t>> images, std::uint32_t width = 816,
                          std::uint32_t height = 1056, std::string title = "Sales.pdf") {
    ExportReportPdfArgs args;
    args.title = std::move(title);
    args.page_width_px = width;
    args.page_height_px = height;
    // Images are passed as bytes, not by handle, so these tests need no ByteHandles.
    for (auto& image : images) args.images.push_back({std::move(image), {}});
    return export_report_pdf(args, dialog);
  }

  // Opens the written PDF; checks what every export has: version 1.3, Letter
  // pages each with one "Layer 1".
  std::unique_ptr<QPDF> open_checked(std::size_t pages) {
    auto pdf = std::make_unique<QPDF>();
    pdf->processFile((dir / "out.pdf").c_str());
    EXPECT_EQ(pdf->getPDFVersion(), "1.3");
    auto all = QPDFPageDocumentHelper(*pdf).getAllPages();
    EXPECT_EQ(all.size(), pages);
    for (auto& page : all) {
      // 612 x 792 points is US Letter at 72 points per inch. This is checked whatever page pixel
      // size the export was given.
      EXPECT_EQ(page.getObjectHandle().getKey("/MediaBox").unparse(), "[ 0 0 612 792 ]");
      auto layers = page.getObjectHandle().getKey("/Resources").getKey("/Properties");
      EXPECT_EQ(layers.getKeys().size(), 1u);
      for (const auto& key : layers.getKeys()) EXPECT_EQ(layers.getKey(key).getKey("/Name").getUTF8Value(), "Layer 1");
    }
    return pdf;
  }

  fs::path dir;
  testing::FakeDialog dialog;
};

TEST(PdfNames, unsafe_characters_become_hyphens_and_pdf_is_appended_once) {
  const std::pair<std::string, std::string> cases[] = {
      {"Q1/Q2: sales?.pdf", "Q1-Q2- sales-.pdf"},
      {"Weekly report", "Weekly report.pdf"},
      {"a\\b*c\"d<e>f|g", "a-b-c-d-e-f-g.pdf"},
      {"Ünïcode . report.PDF", "Ünïcode . report.PDF.pdf"},
      {"", ".pdf"},
  };
  // The title "" still gets ".pdf". The ".pdf" check is case-sensitive, so a title ending in
  // ".PDF" gains a second extension.
  for (const auto& [title, suggested] : cases) EXPECT_EQ(suggested_pdf_name(title), suggested) << title;
}

TEST_F(PdfExportTest, the_panel_shows_the_title_as_given_and_the_safe_name) {
  // The panel cancels, so this test checks only what the panel was asked to show. The title is
  // shown raw, and only the suggested name is made safe.
  dialog.save_answer.reset();
  auto answer = export_pdf({}, 816, 1056, "Q1/Q2: sales?.pdf");
  ASSERT_EQ(dialog.save_requests.size(), 1u);
  const SaveFileRequest& shown = dialog.save_requests[0];
  EXPECT_EQ(shown.title, "Export Q1/Q2: sales?.pdf");
  EXPECT_EQ(shown.filter_name, "PDF");
  EXPECT_EQ(shown.extension, "pdf");
  EXPECT_EQ(shown.suggested_name, "Q1-Q2- sales-.pdf");
}

TEST_F(PdfExportTest, cancelling_answers_null_and_writes_nothing_even_for_bad_images) {
  dialog.save_answer.reset();
  // The bytes {1, 2, 3} are no image, yet cancelling still answers null. The images are not
  // decoded before the panel answers.
  auto answer = export_pdf({{1, 2, 3}});
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_TRUE(answer.value().is_null());
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PdfExportTest, no_images_write_one_blank_letter_page_titled_as_given) {
  // Even with no images, one blank page is written. The Info title is the raw title, not the safe
  // file name.
  auto answer = export_pdf({}, 816, 1056, "Q1/Q2: sales?.pdf");
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer.value(), (dir / "out.pdf").string());
  auto pdf = open_checked(1);
  EXPECT_EQ(pdf->getTrailer().getKey("/Info").getKey("/Title").getUTF8Value(), "Q1/Q2: sales?.pdf");
  Rendered page = render(dir / "out.pdf", 1);
  ASSERT_EQ(page.width, 612);
  ASSERT_EQ(page.height, 792);
  // The checks cover both corners and the centre of the 612 x 792 render.
  for (auto [x, y] : {std::pair{0, 0}, {306, 396}, {611, 791}}) EXPECT_EQ(page.at(x, y), (Colour{255, 255, 255}));
}

TEST_F(PdfExportTest, report_pages_fill_their_pages_in_order) {
  const Colour colours[] = {{200, 20, 20}, {20, 160, 40}, {30, 40, 220}};
  std::vector<std::vector<std::uint8_t>> images;
  // 1632 x 2112 is twice the 816 x 1056 page pixels, so each image should cover its whole Letter
  // page. The checks sit one point inside the edges.
  for (const Colour& c : colours) images.push_back(png(1632, 2112, c));
  auto answer = export_pdf(images);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  open_checked(3);
  for (int i = 0; i < 3; ++i) {
    Rendered page = render(dir / "out.pdf", i + 1);
    for (auto [x, y] : {std::pair{1, 1}, {306, 396}, {610, 790}}) EXPECT_TRUE(near(page.at(x, y), colours[i])) << i;
  }
}

TEST_F(PdfExportTest, the_scale_follows_the_page_pixels_but_the_page_stays_letter) {
  // s = min(400 / 800, 400 / 1600) = 0.25: drawn 150 x 300 points, lower left.
  auto answer = export_pdf({png(800, 1600, {10, 90, 200})}, 400, 400);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  open_checked(1);
  Rendered page = render(dir / "out.pdf", 1);
  const Colour image{10, 90, 200}, white{255, 255, 255};
  // The drawing is anchored at the lower left, and the render's origin is at the top left. So the
  // image covers x 0 to 150 and y 792 - 300 = 492 to 792. (148, 493) is just inside its top-right
  // corner, while (152, 790) and (1, 489) are just outside it.
  EXPECT_TRUE(near(page.at(1, 790), image));
  EXPECT_TRUE(near(page.at(148, 493), image));
  EXPECT_EQ(page.at(152, 790), white);
  EXPECT_EQ(page.at(1, 489), white);
  EXPECT_EQ(page.at(600, 10), white);
}

TEST_F(PdfExportTest, transparency_is_dropped_and_colours_are_kept) {
  // The alpha is 0 everywhere, yet the colour must still render. The channel is dropped rather
  // than blended with white.
  auto answer = export_pdf({png(1632, 2112, {200, 30, 60}, 4, 0)});
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  auto pdf = open_checked(1);
  auto page = QPDFPageDocumentHelper(*pdf).getAllPages().at(0);
  auto images = page.getImages();
  ASSERT_EQ(images.size(), 1u);
  auto dict = images.begin()->second.getDict();
  EXPECT_FALSE(dict.hasKey("/SMask"));
  EXPECT_EQ(dict.getKey("/ColorSpace").getName(), "/DeviceRGB");
  EXPECT_EQ(dict.getKey("/BitsPerComponent").getIntValue(), 8);
  // A width of 1632 shows that the image is embedded at its own pixel size, not resampled to the
  // page.
  EXPECT_EQ(dict.getKey("/Width").getIntValue(), 1632);
  EXPECT_EQ(dict.getKey("/Filter").getName(), "/FlateDecode");
  EXPECT_TRUE(near(render(dir / "out.pdf", 1).at(306, 396), {200, 30, 60}));
}

TEST_F(PdfExportTest, an_undecodable_image_fails_and_leaves_no_file) {
  const auto good = png(16, 16, {1, 2, 3});
  // The bad image is third of five: the whole export fails with the decoder's message and writes
  // no file.
  auto answer = export_pdf({good, good, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, good, good});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message(), "The image format could not be determined");
  EXPECT_FALSE(fs::exists(dir / "out.pdf"));

  // An existing file at the chosen path is left as it was.
  std::ofstream(dir / "out.pdf") << "earlier";
  // The second page's bytes are rejected by the decoder. The existing file must survive, because
  // the PDF only replaces it once every page is drawn.
  ASSERT_FALSE(export_pdf({good, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}}).ok());
  EXPECT_EQ(read_text(dir / "out.pdf"), "earlier");
}

TEST_F(PdfExportTest, saving_over_an_existing_file_replaces_it) {
  // 4 << 20 is 4,194,304 bytes. A result under 1 MiB shows the old file was replaced, not
  // overwritten in place with its tail left behind.
  std::ofstream(dir / "out.pdf") << std::string(4 << 20, 'x');
  auto answer = export_pdf({png(32, 32, {5, 5, 5})});
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_LT(fs::file_size(dir / "out.pdf"), std::uintmax_t{1} << 20);
  open_checked(1);
}

TEST_F(PdfExportTest, a_path_that_cannot_be_created_fails_with_the_os_error) {
  // The parent folder does not exist, so the OS error number 2 and its text come through.
  dialog.save_answer = (dir / "missing" / "out.pdf").string();
  auto answer = export_pdf({png(8, 8, {1, 1, 1})});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message(), "No such file or directory (os error 2)");
}

// The command as the bridge runs it, with page images uploaded ahead by handle.
class PdfCommandTest : public PdfExportTest {
 protected:
  // Runs the command as the bridge does: it is looked up in the command table, given raw JSON
  // arguments, and handed services holding the fake panel and this fixture's handles.
  Result<Answer> run(Json images) {
    Services services;
    services.dialog = &dialog;
    services.byte_handles = &handles;
    const Command command = pdf_commands().at(0);
    EXPECT_EQ(command.name, "export_report_pdf");
    return command.run({{"title", "Register.pdf"}, {"pageWidthPx", 816}, {"pageHeightPx", 1056}, {"images", images}},
                       services);
  }
  // `put` answers a Result; its value is the handle string the page would send.
  std::string upload(std::vector<std::uint8_t> bytes) { return handles.put(std::move(bytes)).value(); }

  ByteHandles handles;
};

TEST_F(PdfCommandTest, pages_given_by_handle_are_written_in_order_and_their_handles_are_spent) {
  const Colour colours[] = {{200, 20, 20}, {20, 160, 40}, {30, 40, 220}};
  const std::string first = upload(png(1632, 2112, colours[0]));
  const std::string third = upload(png(1632, 2112, colours[2]));
  // The list form is still read, and both may be mixed.
  const auto inline_page = png(1632, 2112, colours[1]);
  // The handles are first and third, and the inline list is in the middle. Page order follows the
  // list, not the kind of source.
  auto answer = run(Json::array({first, Json(inline_page), third}));
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->value, (dir / "out.pdf").string());
  open_checked(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(render(dir / "out.pdf", i + 1).at(306, 396), colours[i])) << i;
  // Every handle is claimed by the export, so none is held afterwards.
  EXPECT_EQ(handles.count(), 0u);

  // One-shot: the same handles again are unknown.
  auto again = run(Json::array({first}));
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message(), "unknown page image handle");
}

TEST_F(PdfCommandTest, every_handle_of_a_call_is_released_however_it_ends) {
  const auto good = png(16, 16, {1, 2, 3});
  struct Case {
    const char* name;
    bool cancel;
    bool unknown_handle;
    bool bad_image;
    const char* error;  // nullptr: answers
  };
  const Case cases[] = {
      {"cancelled", true, false, false, nullptr},
      {"an unknown handle", false, true, false, "unknown page image handle"},
      {"an undecodable image", false, false, true, "The image format could not be determined"},
  };
  for (const Case& c : cases) {
    // Requests from the previous case are cleared, so the check on an empty panel below sees only
    // this run.
    dialog.save_requests.clear();
    if (c.cancel)
      dialog.save_answer.reset();
    else
      dialog.save_answer = (dir / "out.pdf").string();
    // Each case uploads three real handles. In the bad image case, the middle one holds two bytes
    // that are no image.
    Json images = Json::array({upload(good), upload(c.bad_image ? std::vector<std::uint8_t>{'n', 'o'} : good)});
    // This handle was never issued by `handles`, so claiming it fails.
    if (c.unknown_handle) images.push_back("0123456789abcdef0123456789abcdef");
    images.push_back(upload(good));
    auto answer = run(images);
    if (c.error) {
      ASSERT_FALSE(answer.ok()) << c.name;
      EXPECT_EQ(answer.error().message(), c.error) << c.name;
    } else {
      ASSERT_TRUE(answer.ok()) << c.name;
      EXPECT_TRUE(answer->value.is_null()) << c.name;
    }
    EXPECT_EQ(handles.count(), 0u) << c.name;
    EXPECT_FALSE(fs::exists(dir / "out.pdf")) << c.name;
    // A call that names a handle the host never gave shows no panel.
    if (c.unknown_handle) EXPECT_TRUE(dialog.save_requests.empty());
  }
}

TEST_F(PdfCommandTest, an_empty_handle_is_refused_as_invalid_args) {
  // An empty handle is refused while the arguments are decoded, with the bridge's invalid args
  // message.
  auto answer = run(Json::array({""}));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message(),
            "invalid args `images` for command `export_report_pdf`: invalid value: string \"\", expected a handle");
}

}  // namespace
}  // namespace vantle
