/*
 * Exercises the file commands against fixture files, a pipe and a temporary file: whole reads, the
 * "<system text> (os error N)" errors, reading past a size not known up front, range slicing and
 * its refusals, and the dialog marking the paths it answers. Each read goes through a ChosenFiles
 * that holds the path, so these tests reach the reading code; refusals get their own ChosenFiles
 * that lacks the path.
 */
#include "core/bridge/file_commands.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/base/os_error.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

// Marks the path before reading, so a failure here comes from the read itself and never from the
// chosen-files check.
Result<std::vector<std::uint8_t>> read_chosen(const std::string& path) {
  ChosenFiles chosen;
  chosen.add(path);
  return read_file_bytes({path}, chosen);
}

TEST(ReadFileBytes, reads_whole_files) {
  // A zero-byte file is a success with an empty vector, not an error.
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
  // The folder case works because the fixture root itself is passed as the path, and opening a
  // folder must fail with the system's text and errno 21.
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
  // 300000 bytes with the pattern i*7 cut to a byte, so a chunk placed at the wrong offset shows
  // as a mismatch.
  std::vector<std::uint8_t> sent(300000);
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7);
  // The write end moves into the writer, so it closes when the writer ends; that close is the end
  // of file read_to_end waits for.
  std::thread writer([&, out = UniqueFd(ends[1])] {
    std::size_t done = 0;
    while (done < sent.size()) {
      ssize_t n = ::write(out.get(), sent.data() + done, sent.size() - done);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  });
  // Reads while the writer is still writing, so the reader drains the pipe as it fills.
  auto read = read_to_end(in.get());
  writer.join();
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), sent);
}

// Another path is chosen, so the refusal depends on this path's absence and not on an empty set.
TEST(ReadFileBytes, files_the_user_did_not_choose_are_refused_unread) {
  ChosenFiles chosen;
  chosen.add("/tmp/other.txt");
  auto result = read_file_bytes({"/etc/hostname"}, chosen);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().message().find("only files chosen"), std::string::npos);
}

// A temporary file of `size` bytes numbered 0, 1, 2... (mod 251), removed with the fixture.
class ReadFileRange : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkstemp writes the unique name back into this buffer, which is why path_ is copied from it
    // afterwards.
    char name[] = "/tmp/vantle-range-XXXXXX";
    UniqueFd fd(::mkstemp(name));
    ASSERT_TRUE(fd.valid());
    path_ = name;
    bytes_.resize(100000);
    // Values cycle 0 to 250, so a slice taken from a wrong offset differs from slice() for most
    // offsets.
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<std::uint8_t>(i % 251);
    ASSERT_TRUE(write_all(fd.get(), bytes_.data(), bytes_.size()).ok());
    chosen_.add(path_);
  }
  void TearDown() override { ::unlink(path_.c_str()); }

  Result<std::vector<std::uint8_t>> read(double offset, double length) {
    auto range = read_file_range({path_, offset, length}, chosen_);
    // Refusals pass through untouched, so the refusal test can read their message.
    if (!range.ok()) return range.error();
    EXPECT_TRUE(range->regular);
    // The range comes back open at its start, so reading to its end gives exactly the range.
    return read_to_end(range->fd.get());
  }
  std::vector<std::uint8_t> slice(std::size_t from, std::size_t to) {
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.begin() + static_cast<std::ptrdiff_t>(to)};
  }

  std::string path_;
  std::vector<std::uint8_t> bytes_;
  ChosenFiles chosen_;
};

TEST_F(ReadFileRange, answers_the_bytes_of_the_range_or_those_before_the_end) {
  struct Case {
    double offset, length;
    std::size_t from, to;
  };
  // For {99990, 100} the file ends at 100000, so only the 10 bytes 99990..99999 come back; offsets
  // at or past the end give an empty vector, compared with slice(0, 0).
  const Case cases[] = {
      {0, 10, 0, 10},               // the start
      {1234, 50000, 1234, 51234},   // inside
      {99990, 100, 99990, 100000},  // across the end: the bytes there are
      {100000, 10, 0, 0},           // at the end
      {500000, 10, 0, 0},           // past the end
      {5, 0, 0, 0},                 // nothing asked
  };
  for (const auto& c : cases) {
    auto read = this->read(c.offset, c.length);
    ASSERT_TRUE(read.ok()) << c.offset << " " << read.error().message();
    EXPECT_EQ(read.value(), slice(c.from, c.to)) << c.offset << "+" << c.length;
  }
}

TEST_F(ReadFileRange, refuses_bad_offsets_and_lengths_with_what_is_wrong) {
  struct Case {
    double offset, length;
    const char* says;
  };
  // 16777216 is kMaxRangeBytes (16 << 20): one byte more is refused, while exactly that length is
  // accepted, as the final check shows, even though the file has only 100000 bytes.
  const Case cases[] = {
      {-1, 10, "the offset must be a whole number"},    {0.5, 10, "the offset must be a whole number"},
      {0, -3, "the length must be a whole number"},     {0, 2.5, "the length must be a whole number"},
      {0, 16777216 + 1, "from 0 to 16777216 (16 MiB)"},
  };
  for (const auto& c : cases) {
    auto read = this->read(c.offset, c.length);
    ASSERT_FALSE(read.ok()) << c.offset << "+" << c.length;
    EXPECT_NE(read.error().message().find(c.says), std::string::npos) << read.error().message();
  }
  EXPECT_TRUE(this->read(0, 16777216).ok());
}

TEST_F(ReadFileRange, files_the_user_did_not_hand_over_are_refused) {
  // A separate, empty set: the file exists and is readable, but was never handed over.
  ChosenFiles other;
  auto read = read_file_range({path_, 0, 10}, other);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().message().find("only files chosen in the file dialog or dropped"), std::string::npos);
}

TEST(PickFiles, cancel_answers_an_empty_list_and_marks_nothing) {
  // With no answer set the dialog cancels, so the first call must answer an empty list.
  testing::FakeDialog dialog;
  ChosenFiles chosen;
  EXPECT_TRUE(pick_files(dialog, chosen).empty());
  // Once the dialog answers a path, pick_files returns it and records it in chosen.
  dialog.answer = {"/a/b.txt"};
  EXPECT_EQ(pick_files(dialog, chosen), std::vector<std::string>{"/a/b.txt"});
  EXPECT_TRUE(chosen.contains("/a/b.txt"));
}

}  // namespace
}  // namespace vantle
