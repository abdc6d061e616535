#include "core/web/assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/web/mime.h"

namespace vantle::assets {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_built(const std::string& path) {
  std::ifstream in(fs::path(VANTLE_UI_DIR) / path.substr(1), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedTable, every_entry_serves_the_built_file_with_its_type) {
  auto table = embedded_table();
  std::size_t files = 0;
  for (const auto& item : fs::recursive_directory_iterator(VANTLE_UI_DIR))
    if (item.is_regular_file()) ++files;
  ASSERT_EQ(table.size(), files);
  bool has_index = false;
  for (const Entry& entry : table) {
    Served served = serve(table, entry.path);
    EXPECT_EQ(served.status, 200) << entry.path;
    EXPECT_EQ(served.body, read_built(std::string(entry.path))) << entry.path;
    EXPECT_EQ(served.content_type, content_type_for(entry.path));
    has_index |= entry.path == "/index.html";
  }
  EXPECT_TRUE(has_index);
  EXPECT_EQ(serve(table, "/").body, read_built("/index.html"));
  EXPECT_EQ(serve(table, "/index.html?x=1#top").status, 200);
}

TEST(EmbeddedTable, unknown_paths_are_404_and_never_read_from_disk) {
  for (const char* path : {"/missing.js", "/../etc/passwd", "/assets/", "/index.htm", "/.bytes/abc"}) {
    Served served = serve(embedded_table(), path);
    EXPECT_EQ(served.status, 404) << path;
  }
}

TEST(EmbeddedTable, a_corrupt_entry_is_an_error_not_garbage) {
  const unsigned char junk[] = {1, 2, 3, 4};
  Entry bad{"/x.js", junk, sizeof junk, 10};
  Served served = serve(std::span<const Entry>(&bad, 1), "/x.js");
  EXPECT_EQ(served.status, 500);
}

TEST(ContentTypes, by_extension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-HYwTnr6x.js", "text/javascript; charset=utf-8"},
      {"/assets/index-CQc9_QJf.css", "text/css; charset=utf-8"},
      {"/assets/JetBrainsMono-Regular-B4_tsz70.woff2", "font/woff2"},
      {"/assets/logo_box_color-CfGSSRUJ.PNG", "image/png"},
      {"/noext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vantle::assets
