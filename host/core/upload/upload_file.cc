/*
 * Sends one user-chosen file to an http or https address as a multipart form, read from its open
 * descriptor while libcurl sends. upload_file first refuses unchosen files, other schemes, and
 * header values with control characters. It then builds the form (the text fields, then a "file"
 * part fed by read_file and seek_file) and sets the transfer's options. The callbacks share one
 * Transfer through libcurl's user pointer and must not throw, so they record a read errno, a
 * progress failure or a cut answer there. After curl_easy_perform returns, upload_file inspects
 * those records before libcurl's own result code.
 */
#include "core/upload/upload_file.h"

#include <curl/curl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "core/base/os_error.h"
#include "core/bridge/file_commands.h"

namespace vantle {

namespace {

// These deleters let unique_ptr release libcurl objects on every early return.
struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MimeDeleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// Any C0 control byte or DEL counts, tab included; "t\r\nX" is refused at its carriage return.
bool has_control_character(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Whether `url` is http or https, parsed the way the transfer will read it.
bool is_http_url(const std::string& url) {
  // libcurl's own URL parser is used, so the scheme checked is the one the transfer will see; text
  // it cannot parse, such as "not an address", is refused.
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme) return false;
  const std::string value(scheme);
  // The scheme string is allocated by libcurl and released with curl_free once copied.
  curl_free(scheme);
  return value == "http" || value == "https";
}

// The length of `text` without a last character cut short.
std::size_t whole_characters(const std::string& text) {
  const std::size_t end = text.size();
  // The last character starts at most 3 bytes before the end.
  for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
    const auto byte = static_cast<unsigned char>(text[end - back]);
    if ((byte & 0xc0) == 0x80) continue;  // a continuation byte
    // A lead byte's high bits give its character's length; if fewer bytes follow, the character is
    // dropped. Ending in 0xc3: back is 1, need is 2, so end - 1 is returned. Ending in 0xc3 0xa9:
    // the walk reaches the lead at back 2, need is 2, and the full length stays.
    const std::size_t need = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
    return back < need ? end - back : end;
  }
  return end;
}

// State of one upload, reached from libcurl's callbacks on the uploading thread.
struct Transfer {
  // Borrowed from the opened file, which owns and closes it.
  int fd = -1;
  // Set only by read_file, and checked before every other outcome.
  std::optional<int> read_errno;
  std::string body;
  bool body_cut = false;
  const OnUploadProgress* on_progress = nullptr;
  std::optional<Error> callback_failure;
};

// Fills libcurl's buffer of size * count bytes; 0 at end of file ends the part. A read error is
// remembered before aborting, because libcurl's result would only report an abort.
std::size_t read_file(char* into, std::size_t size, std::size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  while (true) {
    const ssize_t n = ::read(t->fd, into, size * count);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    t->read_errno = errno;
    return CURL_READFUNC_ABORT;
  }
}

// libcurl rewinds the file part when it must send the body again.
int seek_file(void* user, curl_off_t offset, int origin) noexcept {
  auto* t = static_cast<Transfer*>(user);
  // origin goes straight to lseek; a descriptor that cannot seek reports failure, so libcurl
  // cannot resend the part.
  return ::lseek(t->fd, static_cast<off_t>(offset), origin) < 0 ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // body never exceeds kUploadAnswerLimit, since each append stops at room, so this cannot wrap.
  const std::size_t room = kUploadAnswerLimit - t->body.size();
  // With 65000 bytes kept and a 1000-byte chunk, room is 536: 536 bytes are appended and 0
  // returned. libcurl then ends with CURLE_WRITE_ERROR, which upload_file accepts because body_cut
  // is set.
  if (n > room) {
    // Enough is kept: stop reading rather than take in an answer of any length.
    t->body.append(data, room);
    t->body_cut = true;
    return 0;
  }
  t->body.append(data, n);
  return n;
}

// The download counts are ignored; sent and total describe the request body.
int report_progress(void* user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) noexcept {
  auto* t = static_cast<Transfer*>(user);
  try {
    // An empty function, as when nullptr is passed, is skipped.
    if (*t->on_progress) (*t->on_progress)({static_cast<std::uint64_t>(sent), static_cast<std::uint64_t>(total)});
    return 0;
  } catch (const std::exception& e) {
    t->callback_failure = Error(e.what());
  } catch (...) {
    t->callback_failure = Error("the upload's progress report failed");
  }
  // A nonzero return makes libcurl abort; the stored error is returned in place of libcurl's text.
  return 1;
}

}  // namespace

Result<UploadAnswer> upload_file(const UploadFileArgs& args, const ChosenFiles& chosen,
                                 const OnUploadProgress& on_progress) {
  // Checked first, so an unchosen file is never opened and nothing connects.
  if (!chosen.contains(args.path))
    return Error("cannot upload " + args.path +
                 ": only files chosen in the file dialog or dropped on the window can be uploaded");
  if (!is_http_url(args.url)) return Error("cannot upload to " + args.url + ": the address must be http or https");
  // Both end up in header lines, where a line break would start another header.
  if (has_control_character(args.token)) return Error("cannot upload: the access token holds a control character");
  if (has_control_character(args.content_type))
    return Error("cannot upload: the content type holds a control character");

  auto file = open_chosen_file({args.path}, chosen);
  if (!file.ok()) return file.error();
  struct stat info {};
  if (::fstat(file->fd.get(), &info) != 0) return os_error(errno);
  // A pipe or device has no length up front: its part goes out chunked.
  const curl_off_t size = file->regular ? static_cast<curl_off_t>(info.st_size) : -1;

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Error("cannot start an upload");
  std::unique_ptr<curl_mime, MimeDeleter> form(curl_mime_init(curl.get()));
  if (!form) return Error("cannot start an upload");
  // Must outlive curl_easy_perform, since every callback holds its address.
  Transfer transfer;
  transfer.fd = file->fd.get();
  transfer.on_progress = &on_progress;

  // Text parts go in args.fields order, each with its exact byte length.
  for (const auto& [name, value] : args.fields) {
    curl_mimepart* part = curl_mime_addpart(form.get());
    curl_mime_name(part, name.c_str());
    curl_mime_data(part, value.data(), value.size());
  }
  curl_mimepart* part = curl_mime_addpart(form.get());
  curl_mime_name(part, "file");
  if (!args.file_name.empty()) curl_mime_filename(part, args.file_name.c_str());
  curl_mime_type(part, args.content_type.empty() ? "application/octet-stream" : args.content_type.c_str());
  // No free function is given, so libcurl never closes fd; seek_file lets it rewind when the body
  // must be resent.
  curl_mime_data_cb(part, size, read_file, seek_file, nullptr, &transfer);

  std::unique_ptr<curl_slist, ListDeleter> headers;
  if (!args.token.empty()) {
    const std::string line = "Authorization: Bearer " + args.token;
    headers.reset(curl_slist_append(nullptr, line.c_str()));
    if (!headers) return Error("cannot start an upload");
  }

  // libcurl writes a detailed message here on failure; an empty first byte means it wrote none.
  char message[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, args.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is answered as it is, never followed with the file and token.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from relying on signals, which matters when the transfer runs on a worker
  // thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // Give up on a transfer that stalls below 1 byte/s for a minute.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "vantle");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, report_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(c);
  // Order of precedence: a read errno, then a failed progress report, then libcurl's code.
  if (transfer.read_errno) return os_error(*transfer.read_errno);
  if (transfer.callback_failure) return *transfer.callback_failure;
  // A write error caused by keep_body's cut is an intended stop, so the partial answer is
  // returned.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.body_cut))
    return Error("cannot upload to " + args.url + ": " + (message[0] ? message : curl_easy_strerror(code)));

  UploadAnswer answer;
  // Read whatever the status; a 4xx or 5xx is an answer, not an error.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  // Only a cut body can end mid-character; a whole answer is kept exactly as sent.
  transfer.body.resize(transfer.body_cut ? whole_characters(transfer.body) : transfer.body.size());
  answer.body = std::move(transfer.body);
  return answer;
}

}  // namespace vantle
