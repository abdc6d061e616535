/*
 * Tests the updater end to end against a fake HTTP client that serves one manifest and one body in
 * fixed-size chunks. A temporary folder holds an old executable and extension as the install. Each
 * test builds a manifest and signs a tar archive with a fresh SigningKey or uses signatures made
 * by the minisign tool. It then makes an Updater trusting some key and runs check, followed by
 * download_and_install or save_package. Assertions cover error messages, progress events, the URLs
 * fetched and the folder's entry count, which exposes leftover temporary files.
 */
#include "core/update/updater.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/update/minisign.h"
#include "core/update/update_archive.h"
#include "core/update/update_archive_testing.h"

namespace vantle {
namespace {

namespace fs = std::filesystem;

// What the signature of the served release names (the fixtures' signatures carry it too).
constexpr const char* kReleaseComment = "vantle 0.1.31 linux-x86_64 vantle-0.1.31";
using testing::make_tar;
using testing::noise;
using testing::SigningKey;

// Reads a whole fixture file as bytes. A file that cannot be opened reads as an empty string, so a
// test then fails on its content.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(VANTLE_FIXTURES "/update/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& bytes) {
  return testing::base64_of(bytes);
}

// Serves one manifest and one archive, in chunks of a fixed size.
class FakeHttp final : public HttpClient {
 public:
  std::string manifest;
  std::string archive;
  // One Progress message is sent per chunk, so a body of 2,500 bytes gives three messages of 1000,
  // 1000 and 500.
  std::size_t chunk = 1000;
  // False makes on_start report no length, like a server that sends no content length.
  bool announce_length = true;
  std::size_t cut_after = std::string::npos;  // the connection drops after this many bytes
  // Every URL requested, in order. Tests use it to prove that only the manifest was fetched before
  // a refusal.
  std::vector<std::string> fetched;

  Result<std::string> fetch_text(const std::string& url, std::size_t) override {
    fetched.push_back(url);
    // An empty manifest is answered with an error, so clearing it makes check fail.
    if (manifest.empty()) return Error("the update server answered HTTP 404");
    return manifest;
  }
  Result<Unit> download(const std::string& url, const OnStart& on_start, const OnChunk& on_chunk) override {
    fetched.push_back(url);
    // Announces the full size even when cut_after truncates the body. This is how a download that
    // ends early is told apart from a short file.
    on_start(announce_length ? std::optional<std::uint64_t>(archive.size()) : std::nullopt);
    // Serving stops at cut_after bytes but still returns success, so only the updater's length
    // check notices the missing bytes.
    const std::size_t end = std::min(archive.size(), cut_after);
    for (std::size_t at = 0; at < end; at += chunk) {
      // A failing on_chunk, such as one after cancel, stops the loop and passes its error up.
      auto done = on_chunk(reinterpret_cast<const std::uint8_t*>(archive.data()) + at, std::min(chunk, end - at));
      if (!done.ok()) return done.error();
    }
    return Unit{};
  }
};

class UpdaterTest : public ::testing::Test {
 public:
  UpdaterTest() {
    // The process id and the test name keep separate tests and parallel runs in separate folders.
    folder = fs::temp_directory_path() / ("vantle-updater-test-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
    executable = (folder / "vantle").string();
    // Before an install, extension_text reads the extension from this path beside the executable.
    extension = (folder / kArchiveExtension).string();
    std::ofstream(executable) << "old executable";
    fs::permissions(executable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    fs::create_directories(folder / "web-extension");
    std::ofstream(extension) << "old extension";
    // By default the body is the fixture payload signed with the minisign tool. It verifies with
    // key_a but does not unpack as an archive.
    http.archive = fixture("payload.bin");
    set_manifest("0.1.31", fixture("payload.prehashed.minisig"));
  }

  // Serves a real archive of both files, signed with `key` for release 0.1.31 of this target.
  void serve_signed_archive(const SigningKey& key) {
    // Both files in a real tar, signed with kReleaseComment. That comment matches version 0.1.31,
    // this target and the default URL's file name.
    http.archive =
        make_tar({{std::string(kArchiveExecutable), new_executable}, {std::string(kArchiveExtension), new_extension}});
    set_signed_manifest("0.1.31", key.sign_base64(http.archive, kReleaseComment));
  }
  ~UpdaterTest() override { fs::remove_all(folder); }

  void set_manifest(const std::string& version, const std::string& signature_file) {
    // Signature fixtures are raw signature files; the manifest carries them Base64-encoded.
    set_signed_manifest(version, base64(signature_file));
  }
  void set_signed_manifest(const std::string& version, const std::string& signature_base64,
                           const std::string& url = "http://127.0.0.1:9/vantle-0.1.31") {
    // check reports notes as body and pub_date as date. The platform entry is looked up under the
    // Updater's target.
    http.manifest = nlohmann::json{{"version", version},
                                   {"notes", "Better things"},
                                   {"pub_date", "2026-12-01T10:00:00Z"},
                                   {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature_base64}}}}}}
                        .dump();
  }

  // Fixture public-key files are encoded to Base64, the same form as the configured key.
  Updater make(const std::string& key_file = "key_a.pub") { return make_trusting(base64(fixture(key_file))); }
  Updater make_trusting(const std::string& pubkey_base64) {
    // The current version is 0.1.30, so a 0.1.31 feed entry is newer. The target selects the
    // linux-x86_64 platform entry.
    return Updater({"http://127.0.0.1:9/vantle-updates/latest.json", pubkey_base64}, "0.1.30", "linux-x86_64",
                   executable, http);
  }

  static std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string executable_text() { return text_of(executable); }
  // The extension beside the executable that the launcher starts.
  std::string extension_text() {
    // Follows the executable's link. After an install this reads the extension inside the new
    // release folder, and before one it reads the extension beside the old executable.
    return text_of((fs::canonical(executable).parent_path() / kArchiveExtension).string());
  }
  // Files and folders under the installed folder (a temporary file left behind would count).
  std::size_t files_in_folder() {
    // Directories count as entries too. The untouched layout counts three, and the package marker
    // makes four.
    return static_cast<std::size_t>(
        std::distance(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator()));
  }

  // Checks, then installs what the check offered; answers the install's outcome.
  Result<Unit> check_and_install(Updater& updater, std::vector<nlohmann::json>* messages = nullptr) {
    auto found = updater.check();
    if (!found.ok()) return found.error();
    // Turning "no update" into an error means a test expecting a refusal cannot pass merely
    // because nothing was offered.
    if (!found.value()) return Error("no update offered");
    // The rid comes from the check's answer; download_and_install refuses any rid a check did not
    // register.
    return updater.download_and_install(found.value().value()["rid"].get<std::uint64_t>(),
                                        [&](const nlohmann::json& m) {
                                          if (messages) messages->push_back(m);
                                        });
  }

  fs::path folder;
  std::string executable;
  std::string extension;
  const std::string new_executable = noise(2500, 7);
  const std::string new_extension = noise(900, 8);
  FakeHttp http;
};

TEST_F(UpdaterTest, a_newer_version_is_offered_with_its_details) {
  Updater updater = make();
  auto found = updater.check();
  ASSERT_TRUE(found.ok()) << found.error().message();
  ASSERT_TRUE(found->has_value());
  const auto& update = found.value().value();
  EXPECT_EQ(update["currentVersion"], "0.1.30");
  EXPECT_EQ(update["version"], "0.1.31");
  EXPECT_EQ(update["date"], "2026-12-01T10:00:00Z");
  EXPECT_EQ(update["body"], "Better things");
  // rawJson is the whole manifest as parsed, not just the chosen platform entry.
  EXPECT_EQ(update["rawJson"], nlohmann::json::parse(http.manifest));
  EXPECT_TRUE(update["rid"].is_number_unsigned());
  // A check fetches only the manifest, never the archive.
  EXPECT_EQ(http.fetched, std::vector<std::string>{"http://127.0.0.1:9/vantle-updates/latest.json"});
}

TEST_F(UpdaterTest, the_same_or_an_older_version_is_no_update) {
  // Prerelease and build-metadata forms of the current version count as not newer either.
  for (const char* version : {"0.1.30", "0.1.29", "0.0.99", "0.1.30-rc.1", "0.1.30+rebuilt"}) {
    set_manifest(version, fixture("payload.prehashed.minisig"));
    Updater updater = make();
    auto found = updater.check();
    ASSERT_TRUE(found.ok()) << version;
    EXPECT_FALSE(found->has_value()) << version;
  }
}

TEST_F(UpdaterTest, an_unreadable_feed_fails_the_check) {
  // With no manifest, FakeHttp answers an HTTP 404 error.
  http.manifest.clear();
  Updater updater = make();
  EXPECT_FALSE(updater.check().ok());
}

TEST_F(UpdaterTest, a_signed_archive_replaces_the_executable_and_extension_with_progress_messages) {
  SigningKey key;
  serve_signed_archive(key);
  Updater updater = make_trusting(key.public_key_base64());
  std::vector<nlohmann::json> messages;
  auto done = check_and_install(updater, &messages);
  ASSERT_TRUE(done.ok()) << done.error().message();
  EXPECT_EQ(executable_text(), new_executable);
  EXPECT_EQ(extension_text(), new_extension);
  // status follows the link, so this checks that the new release's executable is executable.
  EXPECT_TRUE((fs::status(executable).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // The link, the old extension until the new release starts, and the new
  // release folder: no temporary file left behind.
  EXPECT_EQ(files_in_folder(), 8u);
  // The executable path becomes a relative link into a release folder named after the version.
  EXPECT_EQ(fs::read_symlink(executable), "releases/0.1.31/vantle");
  // Started carries contentLength, then comes one Progress per served chunk with that chunk's
  // length, then Finished with no data.
  std::vector<nlohmann::json> expected = {{{"event", "Started"}, {"data", {{"contentLength", http.archive.size()}}}}};
  for (std::size_t at = 0; at < http.archive.size(); at += http.chunk)
    expected.push_back(
        {{"event", "Progress"}, {"data", {{"chunkLength", std::min(http.chunk, http.archive.size() - at)}}}});
  expected.push_back({{"event", "Finished"}});
  EXPECT_EQ(messages, expected);
}

TEST_F(UpdaterTest, quitting_stops_a_download_and_installs_nothing) {
  SigningKey key;
  serve_signed_archive(key);
  Updater updater = make_trusting(key.public_key_base64());
  const std::string before = executable_text();
  int progress = 0;
  auto found = updater.check();
  ASSERT_TRUE(found.ok() && found.value());
  auto done =
      updater.download_and_install(found.value().value()["rid"].get<std::uint64_t>(), [&](const nlohmann::json& m) {
        // The application quits after the first chunk.
        if (m["event"] == "Progress" && ++progress == 1) updater.cancel();
      });
  ASSERT_FALSE(done.ok());
  // Cancellation surfaces as an error whose message mentions quitting.
  EXPECT_NE(done.error().message().find("quitting"), std::string::npos) << done.error().message();
  // The count stays at one: the chunk after cancel is refused before another Progress is sent.
  EXPECT_EQ(progress, 1);
  EXPECT_EQ(executable_text(), before);
  EXPECT_EQ(files_in_folder(), 3u);  // no temporary file left behind
}

TEST_F(UpdaterTest, without_a_content_length_started_carries_none) {
  SigningKey key;
  serve_signed_archive(key);
  http.announce_length = false;
  Updater updater = make_trusting(key.public_key_base64());
  std::vector<nlohmann::json> messages;
  ASSERT_TRUE(check_and_install(updater, &messages).ok());
  // Without an announced length, Started's data is an empty object, not a null length.
  EXPECT_EQ(messages.front(), (nlohmann::json{{"event", "Started"}, {"data", nlohmann::json::object()}}));
}

// The fixture payload is signed with the minisign tool but is no archive: its
// signatures verify, and only the unpacking refuses it.
TEST_F(UpdaterTest, signatures_made_by_the_minisign_tool_verify_in_both_forms) {
  // Both the prehashed and the legacy signature forms verify with key_a. The failure then comes
  // from unpacking, which follows verification.
  for (const char* signature : {"payload.prehashed.minisig", "payload.legacy.minisig"}) {
    set_manifest("0.1.31", fixture(signature));
    Updater updater = make();
    auto done = check_and_install(updater);
    ASSERT_FALSE(done.ok()) << signature;
    EXPECT_NE(done.error().message().find("not a gzip-compressed tar archive"), std::string::npos)
        << signature << ": " << done.error().message();
    EXPECT_EQ(executable_text(), "old executable");
    EXPECT_EQ(files_in_folder(), 3u);
  }
}

TEST_F(UpdaterTest, a_signed_archive_with_a_refused_entry_installs_nothing) {
  SigningKey key;
  // A symlink entry under the executable's name is refused while unpacking, even though the
  // archive's signature is valid.
  http.archive = make_tar({{std::string(kArchiveExtension), new_extension},
                           {std::string(kArchiveExecutable), "", testing::TarEntry::Kind::kSymlink, "/bin/sh"}});
  set_signed_manifest("0.1.31", key.sign_base64(http.archive, kReleaseComment));
  Updater updater = make_trusting(key.public_key_base64());
  auto done = check_and_install(updater);
  ASSERT_FALSE(done.ok());
  // The unpacking fault is reported under the same prefix as the other install failures.
  EXPECT_EQ(done.error().message(), "The update was not installed: the update archive's entry \"vantle\" is a link");
  EXPECT_EQ(executable_text(), "old executable");
  EXPECT_EQ(extension_text(), "old extension");
  EXPECT_EQ(files_in_folder(), 3u);
}

TEST_F(UpdaterTest, nothing_is_installed_when_the_archive_or_signature_is_wrong) {
  struct Case {
    const char* name;
    std::function<void(UpdaterTest&)> spoil;
    const char* key_file;
    const char* expected;
  };
  // A flipped byte changes the content. A cut download falls short of its announced length, while
  // a short file with no announced length is caught only by the signature. A key_b signature or a
  // configured key_b gives "another key", and junk is not parsed as a signature.
  const Case cases[] = {
      {"flipped byte", [](UpdaterTest& t) { t.http.archive[10] ^= 0x40; }, "key_a.pub", "does not match"},
      {"truncated download", [](UpdaterTest& t) { t.http.cut_after = 2000; }, "key_a.pub", "ended early"},
      {"truncated file, no length",
       [](UpdaterTest& t) {
         // With no announced length the short body looks complete, so the verifier reports the
         // mismatch.
         t.http.archive.resize(2000);
         t.http.announce_length = false;
       },
       "key_a.pub", "does not match"},
      {"other key's signature", [](UpdaterTest& t) { t.set_manifest("0.1.31", fixture("payload.key_b.minisig")); },
       "key_a.pub", "another key"},
      {"other configured key", [](UpdaterTest&) {}, "key_b.pub", "another key"},
      {"garbage signature", [](UpdaterTest& t) { t.set_manifest("0.1.31", "not a signature"); }, "key_a.pub",
       "not a minisign signature"},
  };
  // Each case first resets the shared FakeHttp state, because the previous case's spoil changed
  // it.
  for (const auto& c : cases) {
    UpdaterTest& t = *this;
    http.archive = fixture("payload.bin");
    http.cut_after = std::string::npos;
    http.announce_length = true;
    set_manifest("0.1.31", fixture("payload.prehashed.minisig"));
    c.spoil(t);
    Updater updater = make(c.key_file);
    auto done = check_and_install(updater);
    ASSERT_FALSE(done.ok()) << c.name;
    // rfind at position 0 is a prefix test: every install failure starts with this text.
    EXPECT_EQ(done.error().message().rfind("The update was not installed: ", 0), 0u) << done.error().message();
    EXPECT_NE(done.error().message().find(c.expected), std::string::npos) << c.name << ": " << done.error().message();
    EXPECT_EQ(executable_text(), "old executable") << c.name;
    EXPECT_EQ(extension_text(), "old extension") << c.name;
    EXPECT_EQ(files_in_folder(), 3u) << c.name;
  }
}

// The signed trusted comment must name the manifest's version, this target
// and the archive's file name: an old signed release served as a new one, a
// release for another machine or an edited comment installs nothing.
TEST_F(UpdaterTest, an_archive_signed_for_another_release_is_refused) {
  struct Case {
    const char* name;
    const char* manifest_version;
    const char* url;
    const char* comment;
    bool tamper = false;  // the comment is edited after signing
  };
  const Case cases[] = {
      {"rolled-back version", "0.1.99", "http://127.0.0.1:9/vantle-0.1.29", "vantle 0.1.29 linux-x86_64 vantle-0.1.29"},
      {"rolled back under the manifest's name", "0.1.99", "http://127.0.0.1:9/vantle-0.1.31", kReleaseComment},
      {"other target", "0.1.31", "http://127.0.0.1:9/vantle-0.1.31", "vantle 0.1.31 linux-aarch64 vantle-0.1.31"},
      {"other archive name", "0.1.31", "http://127.0.0.1:9/vantle-0.1.31",
       "vantle 0.1.31 linux-x86_64 vantle-0.1.31-debug"},
      {"comment without the archive", "0.1.31", "http://127.0.0.1:9/vantle-0.1.31", "vantle 0.1.31 linux-x86_64"},
      {"free-form comment", "0.1.31", "http://127.0.0.1:9/vantle-0.1.31", "vantle test"},
      {"tampered comment", "0.1.31", "http://127.0.0.1:9/vantle-0.1.31", "vantle 9.9.9 linux-x86_64 vantle-0.1.31",
       true},
  };
  for (const auto& c : cases) {
    // A fresh key per case, so no signature from an earlier case can verify.
    SigningKey key;
    http.archive =
        make_tar({{std::string(kArchiveExecutable), new_executable}, {std::string(kArchiveExtension), new_extension}});
    std::string signature = key.sign_base64(http.archive, c.comment);
    if (c.tamper) {
      // The signature file with its comment line rewritten to the release offered.
      std::string file = minisign::base64_decode(signature).value();
      file.replace(file.find(c.comment), std::string(c.comment).size(), kReleaseComment);
      signature = base64(file);
    }
    set_signed_manifest(c.manifest_version, signature, c.url);
    // Cleared per case so that the count below covers only this case's requests.
    http.fetched.clear();
    Updater updater = make_trusting(key.public_key_base64());
    auto done = check_and_install(updater);
    ASSERT_FALSE(done.ok()) << c.name;
    EXPECT_EQ(done.error().message(), "Update refused: the signature does not match this release") << c.name;
    // The refusal comes before the archive is requested, so only the manifest URL was fetched.
    EXPECT_EQ(http.fetched.size(), 1u) << c.name << ": only the manifest is fetched";
    EXPECT_EQ(executable_text(), "old executable") << c.name;
    EXPECT_EQ(extension_text(), "old extension") << c.name;
    EXPECT_EQ(files_in_folder(), 3u) << c.name;
  }
  // The same archive, signed for the release it is offered as, installs.
  SigningKey key;
  serve_signed_archive(key);
  Updater updater = make_trusting(key.public_key_base64());
  auto done = check_and_install(updater);
  ASSERT_TRUE(done.ok()) << done.error().message();
  EXPECT_EQ(executable_text(), new_executable);
}

TEST_F(UpdaterTest, an_unknown_update_is_refused) {
  Updater updater = make();
  // No check has run, so no rid was handed out and 42 names nothing.
  auto done = updater.download_and_install(42, [](const nlohmann::json&) {});
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(executable_text(), "old executable");
}

TEST_F(UpdaterTest, a_build_without_a_key_never_updates) {
  // An empty key makes check fail before anything is fetched, not even the manifest.
  Updater updater({"http://127.0.0.1:9/vantle-updates/latest.json", ""}, "0.1.30", "linux-x86_64", executable, http);
  EXPECT_FALSE(updater.check().ok());
  EXPECT_TRUE(http.fetched.empty());
}

// A feed entry that also offers the release as a system package.
class PackagedUpdaterTest : public UpdaterTest {
 public:
  // The package file name, the URL's last segment, is what the package's signed comment must name.
  static constexpr const char* kPackageUrl = "http://127.0.0.1:9/vantle_0.1.31_amd64.deb";
  // FakeHttp serves one body for every download, so after the manifest is built the body is
  // switched to the package.
  void serve_package(const SigningKey& key, const std::string& comment) {
    serve_signed_archive(key);
    auto manifest = nlohmann::json::parse(http.manifest);
    manifest["platforms"]["linux-x86_64"]["package"] = {{"url", kPackageUrl},
                                                        {"signature", key.sign_base64(deb, comment)}};
    http.manifest = manifest.dump();
    http.archive = deb;
  }
  // The marker beside the executable makes install_is_managed answer true.
  void mark_as_packaged() { std::ofstream(folder / kPackageMarker) << ""; }
  const std::string deb = noise(3000, 9);
};

TEST_F(PackagedUpdaterTest, an_install_the_package_manager_owns_is_never_replaced) {
  SigningKey key;
  serve_package(key, "vantle 0.1.31 linux-x86_64 vantle_0.1.31_amd64.deb");
  mark_as_packaged();
  Updater updater = make_trusting(key.public_key_base64());
  EXPECT_TRUE(updater.managed());
  auto found = updater.check();
  ASSERT_TRUE(found.ok() && found.value());
  EXPECT_EQ((*found.value())["installKind"], "package");
  EXPECT_EQ((*found.value())["package"], true);
  auto done = updater.download_and_install((*found.value())["rid"].get<std::uint64_t>(), [](const nlohmann::json&) {});
  ASSERT_FALSE(done.ok());
  // A managed install is refused before any download, with this exact message.
  EXPECT_EQ(done.error().message(), "Updates come from your system's package manager");
  EXPECT_EQ(executable_text(), "old executable");
  // Only the executable, its extension folder and the marker: nothing was downloaded beside them.
  EXPECT_EQ(files_in_folder(), 4u);
}

TEST_F(PackagedUpdaterTest, a_folder_of_the_users_own_installs_itself_and_says_so) {
  SigningKey key;
  serve_package(key, "vantle 0.1.31 linux-x86_64 vantle_0.1.31_amd64.deb");
  Updater updater = make_trusting(key.public_key_base64());
  auto found = updater.check();
  ASSERT_TRUE(found.ok() && found.value());
  // A package is offered, but with no marker and a writable folder the install remains "self".
  EXPECT_EQ((*found.value())["installKind"], "self");
}

TEST_F(PackagedUpdaterTest, the_signed_package_is_saved_under_its_own_name) {
  SigningKey key;
  serve_package(key, "vantle 0.1.31 linux-x86_64 vantle_0.1.31_amd64.deb");
  mark_as_packaged();
  const fs::path downloads = folder / "downloads";
  fs::create_directories(downloads);
  Updater updater = make_trusting(key.public_key_base64());
  auto found = updater.check();
  ASSERT_TRUE(found.ok() && found.value());
  auto saved = updater.save_package((*found.value())["rid"].get<std::uint64_t>(), downloads.string());
  ASSERT_TRUE(saved.ok()) << saved.error().message();
  // The file is saved under the package URL's last segment.
  EXPECT_EQ(saved.value(), (downloads / "vantle_0.1.31_amd64.deb").string());
  EXPECT_EQ(text_of(saved.value()), deb);
  // The last request is the package URL, so the package was downloaded and not the archive.
  EXPECT_EQ(http.fetched.back(), kPackageUrl);
}

TEST_F(PackagedUpdaterTest, a_package_signed_for_another_release_or_tampered_with_is_not_saved) {
  struct Case {
    const char* comment;
    bool tamper;
    const char* error;
  };
  // The archive's comment on a package and a wrong version are refused before download. A body
  // altered after signing fails only after the download, under a different prefix.
  for (const Case& c : {Case{"vantle 0.1.31 linux-x86_64 vantle-0.1.31", false, "Update refused"},
                        Case{"vantle 0.1.29 linux-x86_64 vantle_0.1.31_amd64.deb", false, "Update refused"},
                        Case{"vantle 0.1.31 linux-x86_64 vantle_0.1.31_amd64.deb", true, "The package was not saved"}}) {
    SigningKey key;
    serve_package(key, c.comment);
    // Altering a body byte after signing keeps the comment valid, so only the downloaded bytes
    // fail verification.
    if (c.tamper) http.archive[100] ^= 1;
    const fs::path downloads = folder / "downloads";
    // Recreated per case, so the emptiness check below sees only this case's result.
    fs::remove_all(downloads);
    fs::create_directories(downloads);
    Updater updater = make_trusting(key.public_key_base64());
    auto found = updater.check();
    ASSERT_TRUE(found.ok() && found.value());
    auto saved = updater.save_package((*found.value())["rid"].get<std::uint64_t>(), downloads.string());
    ASSERT_FALSE(saved.ok()) << c.comment;
    EXPECT_EQ(saved.error().message().rfind(c.error, 0), 0u) << saved.error().message();
    // Even a package that failed verification after download leaves nothing in the folder.
    EXPECT_TRUE(fs::is_empty(downloads)) << c.comment;
  }
}

TEST_F(UpdaterTest, an_update_without_a_package_has_none_to_save) {
  Updater updater = make();
  auto found = updater.check();
  ASSERT_TRUE(found.ok() && found.value());
  // A feed entry without a package object reports package false.
  EXPECT_EQ((*found.value())["package"], false);
  auto saved = updater.save_package((*found.value())["rid"].get<std::uint64_t>(), folder.string());
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message(), "This update comes without a system package");
}

// Allowed: https to any host, and http only to loopback by name or address, including bracketed
// IPv6. Refused: http to other hosts, a user-info prefix before another host, a loopback-like
// prefix of another host name, other schemes, an empty address, and https with no host.
TEST(UpdateUrls, only_https_or_loopback_http_is_fetched) {
  for (const char* url : {"https://updates.example.org/vantle-updates/latest.json", "http://127.0.0.1:8787/a",
                          "http://localhost/a", "http://[::1]:9/a"})
    EXPECT_TRUE(is_allowed_update_url(url)) << url;
  for (const char* url : {"http://updates.example.org/a", "http://127.0.0.1:80@evil.test/a", "file:///etc/passwd",
                          "ftp://127.0.0.1/a", "http://127.0.0.1.evil.test/a", "", "https://"})
    EXPECT_FALSE(is_allowed_update_url(url)) << url;
}

}  // namespace
}  // namespace vantle
