/*
 * Tests unpack_update_archive on archives built in memory by make_tar, from good ones to each kind
 * of bad archive it refuses. Each test gets its own root folder under the system temp folder,
 * named by process id and test name. unpack writes the archive to a download file there, recreates
 * an empty release folder and unpacks into it. snapshot lists everything that ended up in the
 * release folder, so tests compare the whole tree, while the failure cases look for a fragment of
 * the error text.
 */
#include "core/update/update_archive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "core/base/unique_fd.h"
#include "core/update/update_archive_testing.h"

namespace vantle {
namespace {

namespace fs = std::filesystem;
using testing::Compression;
using testing::make_tar;
using testing::noise;
using testing::TarEntry;
using Kind = TarEntry::Kind;

const std::string kExtension(kArchiveExtension);
const std::string kExecutable(kArchiveExecutable);

// XOR with 0x20 changes one bit at `at`; the test expects this to be reported as damage.
std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  return bytes;
}

std::string gzip_of(const std::string& bytes) {
  // compressBound plus 64 leaves room for the gzip header and trailer, so one deflate call with
  // Z_FINISH completes the stream.
  std::string out(compressBound(bytes.size()) + 64, '\0');
  z_stream z{};
  // 16 + MAX_WBITS writes a gzip wrapper, so the result passes the magic-byte and stream checks
  // and fails later, at the tar header.
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Unpacking into a release folder of its own (install_layout_test.cc covers
// installing it).
class UpdateArchiveTest : public ::testing::Test {
 public:
  UpdateArchiveTest() {
    // The pid and test name keep parallel runs and separate tests apart; the constructor also
    // clears anything left over from an earlier run.
    root = fs::temp_directory_path() / ("vantle-archive-test-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    folder = root / "release";
    fs::remove_all(root);
    fs::create_directories(root);
  }
  // Removes the whole root, the download included.
  ~UpdateArchiveTest() override { fs::remove_all(root); }

  // Every file and folder under the release folder, with the files' bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = fs::relative(entry.path(), folder).string();
      // Folders map to "<folder>", so the shape of the tree is compared along with the file
      // contents.
      all[name] = entry.is_directory() ? "<folder>" : read(entry.path());
    }
    return all;
  }

  // Unpacks into a new, empty release folder.
  Result<Unit> unpack(const std::string& archive, std::uint64_t limit = kArchiveEntryLimit,
                      ReleaseModes modes = {0750, 0640}) {
    // The default modes 0750 and 0640 differ from ReleaseModes' 0755, so the tests can see that
    // the given modes were applied.
    const fs::path file = root / "download";
    std::ofstream(file, std::ios::binary) << archive;
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    // Recreated empty on each call, since write_entry refuses files that already exist and mkdir
    // refuses an existing web-extension folder.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return unpack_update_archive(fd.get(), folder.string(), modes, limit);
  }

  fs::path root;
  fs::path folder;
};

TEST_F(UpdateArchiveTest, a_good_archive_gives_both_files_in_any_order) {
  // A 70000-byte executable needs more than one 64 KiB read to copy.
  const std::string executable = noise(70000, 1), extension = noise(5000, 2);
  for (bool extension_first : {false, true}) {
    std::vector<TarEntry> entries = {{kExecutable, executable}, {kExtension, extension}};
    // The order of the two files in the archive makes no difference to the result.
    if (extension_first) std::swap(entries[0], entries[1]);
    auto done = unpack(make_tar(entries));
    ASSERT_TRUE(done.ok()) << done.error().message();
    const std::map<std::string, std::string> expected = {
        {kExecutable, executable}, {"web-extension", "<folder>"}, {kExtension, extension}};
    EXPECT_EQ(snapshot(), expected);
    // 0750 appears as owner_all plus group read and execute; 0640 below appears as owner read and
    // write plus group read.
    EXPECT_EQ(fs::status(folder / kExecutable).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(fs::status(folder / kExtension).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
}

TEST_F(UpdateArchiveTest, a_refused_archive_is_named_with_its_fault) {
  const TarEntry exe{kExecutable, noise(70000, 3)}, ext{kExtension, "new extension"};
  const std::string good = make_tar({exe, ext});
  struct Case {
    const char* name;
    std::string archive;
    const char* expected;
    // Most cases use the default limit; only the size case sets 1000, far below the 70000-byte
    // executable.
    std::uint64_t limit = kArchiveEntryLimit;
  };
  // Each expected fragment shows which check fires. "./vantle" passes the path checks and fails as
  // unknown. Gzip of non-tar bytes passes check_gzip_stream and fails at the first header. The
  // trailer cut keeps fewer bytes than the stream minus its 8-byte trailer, so zlib reaches end of
  // file before Z_STREAM_END. "tail" is nonzero data after the stream's end, and an empty file
  // fails the magic-byte check.
  const Case cases[] = {
      {"absolute path", make_tar({ext, {"/" + kExecutable, "x"}}), "is an absolute path"},
      {"parent step", make_tar({ext, {"../vantle", "x"}}), "leaves its folder"},
      {"inner parent step", make_tar({ext, {"web-extension/../vantle", "x"}}), "leaves its folder"},
      {"symbolic link", make_tar({ext, {kExecutable, "", Kind::kSymlink, "/bin/sh"}}), "is a link"},
      {"hard link", make_tar({exe, {kExtension, "", Kind::kHardlink, kExecutable}}), "is a link"},
      {"device", make_tar({ext, {kExecutable, "", Kind::kDevice}}), "is not a regular file"},
      {"folder", make_tar({{"web-extension", "", Kind::kFolder}, exe, ext}), "is not a regular file"},
      {"unknown name", make_tar({exe, ext, {"README", "x"}}), "is not part of vantle"},
      {"name with a dot step", make_tar({ext, {"./vantle", "x"}}), "is not part of vantle"},
      {"duplicate", make_tar({exe, ext, {kExecutable, "second"}}), "twice"},
      {"over the size limit", make_tar({exe, ext}), "larger than the limit of 1000 bytes", 1000},
      {"no extension", make_tar({exe}), "holds no \"web-extension/libvantle-web-extension.so\""},
      {"no executable", make_tar({ext}), "holds no \"vantle\""},
      {"empty archive", make_tar({}), "holds no"},
      {"truncated", good.substr(0, good.size() / 2), "damaged"},
      {"cut before the gzip trailer", good.substr(0, good.find_last_not_of('\0') - 8), "ends early"},
      {"uncompressed tar", make_tar({exe, ext}, Compression::kNone), "not compressed with gzip"},
      {"data after the end", good + "tail", "data follows its end"},
      {"a flipped byte", flipped(good, good.size() / 2), "damaged"},
      {"gzip of something else", gzip_of(noise(3000, 5)), "not a gzip-compressed tar archive"},
      {"not an archive", noise(3000, 4), "not compressed with gzip"},
      {"empty file", "", "not compressed with gzip"},
  };
  for (const auto& c : cases) {
    auto done = unpack(c.archive, c.limit);
    ASSERT_FALSE(done.ok()) << c.name;
    EXPECT_NE(done.error().message().find(c.expected), std::string::npos) << c.name << ": " << done.error().message();
    // Nothing is written outside the release folder (the download and the folder itself).
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2) << c.name;
  }
}

TEST_F(UpdateArchiveTest, names_in_error_texts_are_printable) {
  // The newline and the escape byte each show as '?', while printable bytes such as "[31m" stay.
  auto done = unpack(make_tar({{"bad\nname\x1b[31m", "x"}}));
  ASSERT_FALSE(done.ok());
  EXPECT_NE(done.error().message().find("\"bad?name?[31m\""), std::string::npos) << done.error().message();
}

}  // namespace
}  // namespace vantle
