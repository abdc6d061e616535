#include "core/upload/upload_file.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "core/base/unique_fd.h"
#include "core/bridge/command_table.h"
#include "core/bridge/events.h"
#include "core/bridge/file_commands.h"
#include "core/services/test_fakes.h"

namespace vantle {
namespace {

// A one-request HTTP server on 127.0.0.1 that keeps what it received.
class LoopbackServer {
 public:
  // kHeadersOnly answers right after the request head and never reads the body.
  enum class Reads { kWholeBody, kHeadersOnly };

  // Answers `status` with `body`; with kHeadersOnly before reading the body,
  // the way a server refuses an upload it need not read.
  LoopbackServer(int status, std::string body, Reads reads = Reads::kWholeBody)
      : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // A zero port lets the kernel pick a free one, which getsockname then reads back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 1) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "cannot listen on the loopback";
    port_ = ntohs(address.sin_port);
    // The body is moved into the thread's lambda so the server thread owns its copy.
    thread_ = std::thread([this, status, body = std::move(body), reads] { serve(status, body, reads); });
  }
  // Shutting the listener down wakes an accept4 still waiting when no client came, as in the
  // refusal tests, so join returns.
  ~LoopbackServer() {
    ::shutdown(listener_.get(), SHUT_RDWR);
    thread_.join();
  }

  // The path is arbitrary: serve never looks at the request line.
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/addFile"; }
  // What arrived; read after the upload has answered.
  const std::string& head() const { return head_; }
  const std::string& body() const { return body_; }
  bool connected() const { return connected_; }

  // Matches only after a line break and with the exact name spelling, so the request line never
  // counts as a header; a missing header gives "". "...\r\nAuthorization: Bearer tok-123\r\n"
  // gives "Bearer tok-123".
  std::string header(const std::string& name) const {
    const std::string key = "\r\n" + name + ": ";
    const auto at = head_.find(key);
    if (at == std::string::npos) return "";
    const auto start = at + key.size();
    return head_.substr(start, head_.find("\r\n", start) - start);
  }

 private:
  // head_ and body_ are written before the answer goes out, so a client holding its answer can
  // read them safely.
  void serve(int status, const std::string& answer, Reads reads) {
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.valid()) return;
    connected_ = true;
    std::string received;
    char chunk[65536];
    auto read_more = [&] {
      const ssize_t n = ::recv(client.get(), chunk, sizeof chunk, 0);
      if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
      return n > 0;
    };
    // Reads until the blank line that ends the head; if the client closes earlier, head_ stays
    // empty and nothing is sent.
    while (received.find("\r\n\r\n") == std::string::npos)
      if (!read_more()) return;
    // head_ keeps its final blank line, and bytes already read past it belong to the body.
    const auto head_end = received.find("\r\n\r\n") + 4;
    head_ = received.substr(0, head_end);
    received.erase(0, head_end);
    if (reads == Reads::kWholeBody) {
      // libcurl may send "Expect: 100-continue" and hold the body until this interim answer
      // arrives.
      if (header("Expect") == "100-continue") send_all(client.get(), "HTTP/1.1 100 Continue\r\n\r\n");
      // The file part has a known size here, so the request carries Content-Length; reading stops
      // at that many bytes or when the client closes.
      const std::size_t length = std::stoull(header("Content-Length"));
      while (received.size() < length)
        if (!read_more()) break;
      body_ = received;
    }
    // After the answer, the write side is shut and the client's remaining bytes are read and
    // discarded. Otherwise closing with unread data could reset the connection before the client
    // reads the answer.
    send_all(client.get(), "HTTP/1.1 " + std::to_string(status) + " Answer\r\nContent-Length: " +
                               std::to_string(answer.size()) + "\r\nConnection: close\r\n\r\n" + answer);
    ::shutdown(client.get(), SHUT_WR);
    while (read_more()) received.clear();
  }

  // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; on any error the
  // rest is dropped.
  static void send_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }

  UniqueFd listener_;
  int port_ = 0;
  std::thread thread_;
  std::string head_;
  std::string body_;
  bool connected_ = false;
};

// head holds a part's header lines with their final line end; content holds its bytes.
struct Part {
  std::string head;
  std::string content;
};

// The parts of a multipart body, in order.
std::vector<Part> parts_of(const std::string& body, const std::string& content_type) {
  // The boundary follows "boundary=" (9 characters) in the Content-Type value and appears in the
  // body after "--".
  const std::string boundary = "--" + content_type.substr(content_type.find("boundary=") + 9);
  std::vector<Part> parts;
  std::size_t at = body.find(boundary);
  // A boundary followed by "--" closes the body and ends the loop.
  while (at != std::string::npos && body.compare(at + boundary.size(), 2, "--") != 0) {
    // Content starts after the boundary's line end and stops before the line end that precedes the
    // next boundary.
    const std::size_t start = at + boundary.size() + 2;
    const std::size_t next = body.find("\r\n" + boundary, start);
    if (next == std::string::npos) break;
    const std::string part = body.substr(start, next - start);
    const std::size_t split = part.find("\r\n\r\n");
    parts.push_back({part.substr(0, split + 2), part.substr(split + 4)});
    // Skips that line end, so at lands on the next boundary.
    at = next + 2;
  }
  return parts;
}

// Bytes that look like a boundary, line ends and every byte value.
std::string awkward_bytes(std::size_t size) {
  std::string bytes;
  // Each round is "\r\n--" followed by byte values 0 to 255 until size is reached; size 6 gives
  // "\r\n--" followed by bytes 0 and 1.
  while (bytes.size() < size) {
    bytes += "\r\n--";
    for (int b = 0; b < 256 && bytes.size() < size; ++b) bytes += static_cast<char>(b);
  }
  bytes.resize(size);
  return bytes;
}

class UploadFileTest : public ::testing::Test {
 protected:
  // Written in binary mode and added to chosen, so upload_file accepts the path.
  std::string chosen_file(const std::string& name, const std::string& bytes) {
    const auto path = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(path, std::ios::binary) << bytes;
    chosen.add(path.string());
    return path.string();
  }

  UploadFileArgs args_for(const std::string& path, const std::string& url) {
    // Positional, in UploadFileArgs member order: path, url, token, fields, file_name,
    // content_type, upload_id.
    return {path,         url,
            "tok-123",    {{"folder_document_id", "d-9"}, {"folder_entity", "company"}},
            "scan 1.pdf", "application/pdf",
            "u-1"};
  }

  ChosenFiles chosen;
};

TEST_F(UploadFileTest, sends_the_token_the_fields_and_the_bytes_intact) {
  // 300000 bytes take many reads, so the file part is streamed in pieces.
  const std::string bytes = awkward_bytes(300000);
  const std::string path = chosen_file("intact.bin", bytes);
  LoopbackServer server(200, R"({"file_id":"f-1"})");
  std::vector<UploadProgress> seen;
  auto answer = upload_file(args_for(path, server.url()), chosen, [&](const UploadProgress& p) { seen.push_back(p); });
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"file_id":"f-1"})");

  EXPECT_EQ(server.header("Authorization"), "Bearer tok-123");
  const std::string type = server.header("Content-Type");
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u) << type;
  const auto parts = parts_of(server.body(), type);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_NE(parts[0].head.find("name=\"folder_document_id\""), std::string::npos);
  EXPECT_EQ(parts[0].content, "d-9");
  EXPECT_NE(parts[1].head.find("name=\"folder_entity\""), std::string::npos);
  EXPECT_EQ(parts[1].content, "company");
  EXPECT_NE(parts[2].head.find("name=\"file\"; filename=\"scan 1.pdf\""), std::string::npos) << parts[2].head;
  EXPECT_NE(parts[2].head.find("Content-Type: application/pdf"), std::string::npos) << parts[2].head;
  // EXPECT_TRUE with a message avoids printing two 300000-byte strings on failure.
  EXPECT_TRUE(parts[2].content == bytes) << "the file's bytes changed on the way";

  // Progress counts the whole request body and ends complete.
  ASSERT_FALSE(seen.empty());
  // total counts the whole multipart body, field parts and boundaries included, not just the
  // file's bytes.
  EXPECT_EQ(seen.back().total, server.body().size());
  EXPECT_EQ(seen.back().sent, seen.back().total);
  // sent never goes backwards between reports.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].sent, seen[i].sent);
}

TEST_F(UploadFileTest, an_empty_token_and_type_send_no_authorization_and_octet_stream) {
  const std::string path = chosen_file("plain.txt", "hello");
  LoopbackServer server(201, "made");
  UploadFileArgs args = args_for(path, server.url());
  args.token.clear();
  args.content_type.clear();
  args.fields.clear();
  // nullptr gives an empty progress function, which report_progress skips.
  auto answer = upload_file(args, chosen, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->status, 201);
  // An empty token sends no Authorization header at all.
  EXPECT_EQ(server.head().find("Authorization"), std::string::npos);
  const auto parts = parts_of(server.body(), server.header("Content-Type"));
  // With fields cleared, only the file part remains.
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_NE(parts[0].head.find("Content-Type: application/octet-stream"), std::string::npos);
  EXPECT_EQ(parts[0].content, "hello");
}

TEST_F(UploadFileTest, a_refusal_answered_before_the_body_is_read_is_an_answer) {
  // Large enough that the body waits for the server's go-ahead.
  const std::string path = chosen_file("large.bin", std::string(3 << 20, 'x'));
  const std::string refusal = R"({"error":"File too large: the limit is 1 MB"})";
  // The server answers 413 without reading the body, and the test expects this to arrive as an
  // answer rather than a transfer error.
  LoopbackServer server(413, refusal, LoopbackServer::Reads::kHeadersOnly);
  auto answer = upload_file(args_for(path, server.url()), chosen, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->status, 413);
  EXPECT_EQ(answer->body, refusal);
}

TEST_F(UploadFileTest, a_long_answer_is_cut_to_its_limit_at_a_character) {
  const std::string path = chosen_file("small.bin", "abc");
  // Two-byte characters that straddle the limit by one byte.
  std::string long_answer = "a";
  while (long_answer.size() < kUploadAnswerLimit + 100) long_answer += "\xc3\xa9";
  LoopbackServer server(500, long_answer);
  auto answer = upload_file(args_for(path, server.url()), chosen, nullptr);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->status, 500);
  // The answer is "a" followed by two-byte pairs, so the byte at index kUploadAnswerLimit - 1 is a
  // lead byte. keep_body keeps it alone, and whole_characters drops it, leaving kUploadAnswerLimit
  // - 1 bytes.
  EXPECT_EQ(answer->body, long_answer.substr(0, kUploadAnswerLimit - 1));
}

TEST_F(UploadFileTest, files_the_user_never_chose_are_refused_without_connecting) {
  const std::string path = chosen_file("chosen.bin", "x");
  // The server exists only to show that nothing connects to it.
  LoopbackServer server(200, "");
  // Neither path was added to chosen; the second is the chosen path with "/../chosen.bin"
  // appended.
  for (const std::string& other : {std::string("/etc/hostname"), path + "/../chosen.bin"}) {
    auto answer = upload_file(args_for(other, server.url()), chosen, nullptr);
    ASSERT_FALSE(answer.ok()) << other;
    EXPECT_NE(answer.error().message().find("only files chosen"), std::string::npos) << answer.error().message();
  }
  // No client ever arrived, so the server thread never set connected_.
  EXPECT_FALSE(server.connected());
}

TEST_F(UploadFileTest, addresses_other_than_http_and_unsafe_header_values_are_refused) {
  const std::string path = chosen_file("x.bin", "x");
  struct Case {
    std::string url;
    std::string token;
    std::string content_type;
    std::string expected;
  };
  // Port 1 appears only in cases that must fail before any connection is tried.
  const Case cases[] = {
      {"ftp://127.0.0.1/x", "t", "a/b", "the address must be http or https"},
      {"file:///etc/passwd", "t", "a/b", "the address must be http or https"},
      {"not an address", "t", "a/b", "the address must be http or https"},
      {"http://127.0.0.1:1/", "t\r\nX-Other: 1", "a/b", "the access token holds a control character"},
      {"http://127.0.0.1:1/", "t", "a/b\r\nX-Other: 1", "the content type holds a control character"},
  };
  for (const auto& c : cases) {
    UploadFileArgs args = args_for(path, c.url);
    args.token = c.token;
    args.content_type = c.content_type;
    auto answer = upload_file(args, chosen, nullptr);
    ASSERT_FALSE(answer.ok()) << c.url;
    EXPECT_NE(answer.error().message().find(c.expected), std::string::npos) << answer.error().message();
  }
}

TEST_F(UploadFileTest, files_that_cannot_be_read_answer_the_system_error) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / "upload-folder";
  std::filesystem::create_directories(folder);
  const std::string missing = (folder / "missing.bin").string();
  // Both paths are added to chosen, so the failure comes from opening the file, not from the
  // chosen check.
  chosen.add(folder.string());
  chosen.add(missing);
  // Each expected text is the system's wording followed by its errno in the "(os error N)" form.
  const std::pair<std::string, std::string> cases[] = {
      {missing, "No such file or directory (os error 2)"},
      {folder.string(), "Is a directory (os error 21)"},
  };
  for (const auto& [path, expected] : cases) {
    auto answer = upload_file(args_for(path, "http://127.0.0.1:1/"), chosen, nullptr);
    ASSERT_FALSE(answer.ok()) << path;
    EXPECT_EQ(answer.error().message(), expected);
  }
}

TEST_F(UploadFileTest, a_refused_connection_is_an_error_text) {
  const std::string path = chosen_file("refused.bin", "x");
  // A port that was free a moment ago and has no listener now.
  int port = 0;
  {
    // Bound to a kernel-chosen port, then closed at the end of the block, leaving that port with
    // no listener.
    UniqueFd probe(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &length), 0);
    port = ntohs(address.sin_port);
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/addFile";
  auto answer = upload_file(args_for(path, url), chosen, nullptr);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().message().rfind("cannot upload to " + url + ": ", 0), 0u) << answer.error().message();
  // "onnect" matches both "Connect" and "connect", whichever case the transfer's message uses.
  EXPECT_NE(answer.error().message().find("onnect"), std::string::npos) << answer.error().message();
}

// Keeps each delivered event name with its payload parsed as JSON.
class RecordingSink final : public EventSink {
 public:
  std::vector<std::pair<std::string, Json>> events;
  void deliver(std::uint64_t, const std::string& event, const std::string& payload) override {
    events.emplace_back(event, Json::parse(payload));
  }
};

TEST_F(UploadFileTest, the_command_answers_status_and_body_and_raises_progress_events) {
  const std::string path = chosen_file("command.bin", awkward_bytes(100000));
  LoopbackServer server(200, R"({"file_id":"f-2"})");
  testing::FakeMainThread main;
  EventHub events(main);
  RecordingSink sink;
  events.attach(&sink);
  events.listen("upload:progress");
  Services services;
  services.chosen = &chosen;
  services.events = &events;
  // Looking the command up by name in the full table also checks that it is registered.
  const auto commands = command_table();
  const auto command =
      std::find_if(commands.begin(), commands.end(), [](const Command& c) { return c.name == "upload_file"; });
  ASSERT_NE(command, commands.end());
  // An upload blocks for the whole transfer, so the command must run on a worker.
  EXPECT_EQ(command->runs_on, RunsOn::kWorker);

  // contentType is "", so the file part goes out as application/octet-stream.
  auto answer = command->run({{"path", path},
                              {"url", server.url()},
                              {"token", "t"},
                              {"fields", {{"folder_entity", "company"}}},
                              {"fileName", "c.bin"},
                              {"contentType", ""},
                              {"uploadId", "u-7"}},
                             services);
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(answer->value, (Json{{"status", 200}, {"body", R"({"file_id":"f-2"})"}}));
  // The fake main thread runs its queued work before the sink is inspected.
  main.run_all();
  ASSERT_FALSE(sink.events.empty());
  for (const auto& [name, payload] : sink.events) {
    EXPECT_EQ(name, "upload:progress");
    EXPECT_EQ(payload.at("uploadId"), "u-7");
    // Each event carries the call's uploadId and never reports more sent than total.
    EXPECT_LE(payload.at("sent").get<std::uint64_t>(), payload.at("total").get<std::uint64_t>());
  }

  // token is left out, and the test expects a failure naming that missing key.
  auto refused = command->run({{"path", path}, {"url", server.url()}}, services);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message().find("missing required key token"), std::string::npos)
      << refused.error().message();
}

}  // namespace
}  // namespace vantle
