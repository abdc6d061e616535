#include "core/bridge/file_commands.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/services/test_fakes.h"

namespace vantle {
namespace {

Result<std::vector<std::uint8_t>> read_chosen(const std::string& path) {
  ChosenFiles chosen;
  chosen.add(path);
  return read_file_bytes({path}, chosen);
}

TEST(ReadFileBytes, reads_whole_files) {
  auto empty = read_chosen(VANTLE_FIXTURES "/empty.bin");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
  auto three = read_chosen(VANTLE_FIXTURES "/three_bytes.bin");
  ASSERT_TRUE(three.ok());
  EXPECT_EQ(three->size(), 3u);
}

TEST(ReadFileBytes, reports_system_errors_with_their_number) {
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {VANTLE_FIXTURES "/missing.bin", "No such file or directory (os error 2)"},
      {VANTLE_FIXTURES, "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    auto result = read_chosen(c.path);
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_EQ(result.error().message(), c.expected);
  }
}

TEST(ReadFileBytes, reads_past_the_size_known_when_it_started) {
  // A pipe has no size up front: the buffer must grow past its first chunk.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  UniqueFd in(ends[0]);
  std::vector<std::uint8_t> sent(300000);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  std::thread writer([&, out = UniqueFd(ends[1])] {
    std::size_t done = 0;
    while (done < sent.size()) {
      ssize_t n = ::write(out.get(), sent.data() + done, sent.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  });
  auto read = read_to_end(in.get());
  writer.join();
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), sent);
}

TEST(ReadFileBytes, files_the_user_did_not_choose_are_refused_unread) {
  ChosenFiles chosen;
  chosen.add("/tmp/other.txt");
  auto result = read_file_bytes({"/etc/hostname"}, chosen);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message().find("only files chosen"), std::string::npos);
}

TEST(PickFiles, cancel_answers_an_empty_list_and_marks_nothing) {
  testing::FakeDialog dialog;
  ChosenFiles chosen;
  EXPECT_TRUE(pick_files(dialog, chosen).empty());
  dialog.answer = {"/a/b.txt"};
  EXPECT_EQ(pick_files(dialog, chosen), std::vector<std::string>{"/a/b.txt"});
  EXPECT_TRUE(chosen.contains("/a/b.txt"));
}

}  // namespace
}  // namespace vantle
