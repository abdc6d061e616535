/*
 * Checks that the save panel answers the folder plus the suggested name without reaching the
 * wrapped dialog, whether or not the folder ends in '/', and that picking files still goes to the
 * wrapped dialog with its title.
 */
#include "core/services/test_save_folder.h"

#include <gtest/gtest.h>

#include "core/services/test_fakes.h"

namespace vantle {
namespace {

TEST(TestSaveFolder, the_save_panel_answers_the_folder_and_the_suggested_name_without_showing) {
  for (const std::string folder : {"/tmp/out", "/tmp/out/"}) {
    testing::FakeDialog real;
    TestSaveFolderDialog dialog(real, folder);
    EXPECT_EQ(dialog.save_file({"Export R.pdf", "PDF", "pdf", "R-1.pdf"}), "/tmp/out/R-1.pdf");
    EXPECT_TRUE(real.save_requests.empty());
  }
}

TEST(TestSaveFolder, picking_files_still_shows_the_real_dialog) {
  testing::FakeDialog real;
  real.answer = {"/a.txt"};
  TestSaveFolderDialog dialog(real, "/tmp/out");
  EXPECT_EQ(dialog.pick_files("Upload"), std::vector<std::string>{"/a.txt"});
  EXPECT_EQ(real.shown_title, "Upload");
}

}  // namespace
}  // namespace vantle
