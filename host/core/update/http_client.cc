/*
 * Fetches update files over HTTP(S) with libcurl, either whole into a capped string or streamed to
 * caller callbacks. Both public methods put pointers to their callbacks in a Transfer and pass it
 * to perform. perform checks the URL, sets up one easy handle and runs it. on_data then reports
 * the announced length once and forwards each chunk. An error from a callback, or an HTTP status
 * of 400 and above, is stored in the Transfer and reported instead of libcurl's own result code.
 */
#include "core/update/http_client.h"

#include <curl/curl.h>

#include <memory>

namespace vantle {

namespace {

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using CurlPtr = std::unique_ptr<CURL, CurlDeleter>;

// State of one transfer, reached from libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const HttpClient::OnStart* on_start = nullptr;
  const HttpClient::OnChunk* on_chunk = nullptr;
  bool started = false;
  // on_data sets this just before returning 0, so perform can report this text rather than
  // libcurl's generic write error.
  std::optional<Error> failure;  // from on_chunk, or an HTTP status
};

std::size_t on_data(char* data, std::size_t, std::size_t size, void* user) noexcept {
  auto* t = static_cast<Transfer*>(user);
  try {
    // Status and length are read at the first chunk, when the headers have arrived. A 404 page
    // with a body stops here: returning 0 makes libcurl abort.
    if (!t->started) {
      t->started = true;
      long status = 0;
      curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
      if (status >= 400) {
        t->failure = Error("the update server answered HTTP " + std::to_string(status));
        return 0;
      }
      curl_off_t length = -1;
      curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      (*t->on_start)(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
    }
    // A zero-size call returns 0, which equals size, so libcurl does not treat it as an abort.
    if (size == 0) return 0;
    auto done = (*t->on_chunk)(reinterpret_cast<const std::uint8_t*>(data), size);
    if (!done.ok()) {
      t->failure = done.error();
      return 0;
    }
    return size;
  } catch (const std::exception& e) {
    t->failure = Error(e.what());
    return 0;
  }
}

// transfer.on_start and transfer.on_chunk must be set; they are called through without a null
// check.
Result<Unit> perform(const std::string& url, Transfer& transfer) {
  if (!is_allowed_update_url(url))
    return Error("refusing to fetch " + url + ": updates come only over https (or http on this machine)");
  CurlPtr curl(curl_easy_init());
  if (!curl) return Error("cannot start a download");
  transfer.curl = curl.get();
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects may lead only to https, so a loopback http feed can never redirect to plain http
  // elsewhere.
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // Give up on a transfer that stalls below 1 byte/s for a minute.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "vantle-updater");
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
  CURLcode code = curl_easy_perform(curl.get());
  // Checked before code, because an abort from on_data makes libcurl report only a write error.
  if (transfer.failure) return *transfer.failure;
  if (code != CURLE_OK)
    return Error("the download from " + url + " failed: " + (message[0] ? message : curl_easy_strerror(code)));
  // With an empty body, for example Content-Length 0, on_data never runs. Checking status and
  // calling on_start here still gives every caller exactly one on_start.
  if (!transfer.started) {
    // An empty body: no data callback ran.
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) return Error("the update server answered HTTP " + std::to_string(status));
    curl_off_t length = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    (*transfer.on_start)(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
  }
  return Unit{};
}

}  // namespace

bool is_allowed_update_url(const std::string& url) {
  // Parsed the way the transfer will read it, so "http://127.0.0.1:1@elsewhere/" counts as elsewhere.
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  auto part = [&](CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(parsed.get(), which, &text, 0) != CURLUE_OK || !text) return std::string();
    std::string value(text);
    curl_free(text);
    return value;
  };
  const std::string scheme = part(CURLUPART_SCHEME), host = part(CURLUPART_HOST);
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

CurlHttpClient::CurlHttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
}

Result<std::string> CurlHttpClient::fetch_text(const std::string& url, std::size_t max_bytes) {
  std::string body;
  OnStart on_start = [](std::optional<std::uint64_t>) {};
  OnChunk on_chunk = [&](const std::uint8_t* data, std::size_t size) -> Result<Unit> {
    // Example: with max_bytes 1000 and 900 bytes held, a 200-byte chunk fails the whole fetch
    // instead of being cut short.
    if (body.size() + size > max_bytes) return Error("the answer from " + url + " is too long");
    body.append(reinterpret_cast<const char*>(data), size);
    return Unit{};
  };
  Transfer transfer;
  transfer.on_start = &on_start;
  transfer.on_chunk = &on_chunk;
  auto done = perform(url, transfer);
  if (!done.ok()) return done.error();
  return body;
}

Result<Unit> CurlHttpClient::download(const std::string& url, const OnStart& on_start, const OnChunk& on_chunk) {
  Transfer transfer;
  transfer.on_start = &on_start;
  transfer.on_chunk = &on_chunk;
  return perform(url, transfer);
}

}  // namespace vantle
