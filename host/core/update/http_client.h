// Plain HTTP(S) GET for the updater. Addresses must be https, or http to a
// loopback host (a local test feed); redirects may only lead to https.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/result.h"

namespace vantle {

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // The whole body of `url`, at most `max_bytes` long. Fails on transport
  // errors, HTTP statuses of 400 and above and longer bodies. Blocks; any thread.
  virtual Result<std::string> fetch_text(const std::string& url, std::size_t max_bytes) = 0;

  // Streams `url`: `on_start` once with the announced length (none when the
  // server does not say), then `on_chunk` for each piece received. An error
  // from `on_chunk` ends the transfer with that error. Blocks; any thread.
  using OnStart = std::function<void(std::optional<std::uint64_t> content_length)>;
  using OnChunk = std::function<Result<Unit>(const std::uint8_t* data, std::size_t size)>;
  virtual Result<Unit> download(const std::string& url, const OnStart& on_start, const OnChunk& on_chunk) = 0;
};

// Whether `url` may be fetched: https, or http to 127.0.0.1, [::1] or localhost.
bool is_allowed_update_url(const std::string& url);

// The libcurl implementation.
class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient();
  Result<std::string> fetch_text(const std::string& url, std::size_t max_bytes) override;
  Result<Unit> download(const std::string& url, const OnStart& on_start, const OnChunk& on_chunk) override;
};

}  // namespace vantle
