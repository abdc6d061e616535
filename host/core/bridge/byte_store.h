// Byte arrays on their way to the page when no byte channel is ready (see
// ByteChannel). A command that answers bytes parks them here under a random
// token; the page fetches them once, in binary, from the app scheme and gets
// a byte array. This spares the bridge from carrying bytes as JSON number text.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantle {

class ByteStore {
 public:
  // Path prefix under the app scheme at which parked bytes are served.
  static constexpr const char* kPathPrefix = "/.bytes/";

  // Parks `bytes` and returns the request path that fetches them once.
  // Entries not fetched within a minute are dropped. Thread-safe.
  std::string park(std::vector<std::uint8_t> bytes);

  // Takes the bytes parked under `path`; nullopt if unknown or already taken.
  std::optional<std::vector<std::uint8_t>> take(const std::string& path);

 private:
  struct Parked {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point parked_at;
  };
  std::mutex mutex_;
  std::map<std::string, Parked> parked_;
};

// A random token of 128 bits as 32 hex digits.
std::string random_token();

}  // namespace vantle
